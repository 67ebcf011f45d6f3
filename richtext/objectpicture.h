#pragma once
// What an embedded object shows when it is shown as its content: a picture
// file as its picture (no larger than a third of a page), the first lines
// of a plain text, and for any other kind a null image (the caller then
// shows the desktop's icon for the file).

#include <QByteArray>
#include <QImage>
#include <QString>

QImage ObjectContentPicture(const QString& fileName, const QByteArray& data);
