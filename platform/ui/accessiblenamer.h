#pragma once
// Names, as they are first shown, the parts of the toolkit's controls that
// it leaves without a name for a screen reader: the edit of an editable
// combo box takes the box's name, and the lists and edits of the toolkit's
// font chooser take the labels of their columns (Font, Font style, Size, in
// the toolkit's language). Installed once on the application object.

#include <QObject>

class AccessibleNamer : public QObject {
public:
    // Watches every widget of the application from now on.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
