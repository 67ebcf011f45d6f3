#pragma once
// A picture of a widget as it shows now, written to a file: PNG or SVG by
// the file's suffix. The file is replaced whole or not at all; every failure
// (an unknown suffix, a folder that is not there or not writable) raises
// Exception naming the file.

#include <QString>

class QWidget;

class ChartPicture {
public:
    // `title`: the picture's title inside an SVG file.
    static void save(QWidget& widget, const QString& path, const QString& title);
};
