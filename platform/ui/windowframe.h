#pragma once
// What the program's windows ask of their frame, each the same way: where a
// window first shows, the frame of a fixed dialog, and the keys of a dialog
// that has no cancel button.

#include <QMargins>
#include <QRect>
#include <QSize>

class QDialog;
class QWidget;

// Places the window in the middle of the work area of the screen it belongs
// to (its owner's, else the primary one), first fitting it in that area as
// fitWithinArea does. Its frame's top left corner stays in the area, so its
// title bar can always be reached.
void centreOnScreen(QWidget* window);

// A window larger than `area` with its `frame` (title bar and borders) is
// made to open within it: a window that resizes (its layout follows) takes
// the room there is, down to its minimum size; a window of fixed size whose
// controls are placed by hand keeps them at their designed places in a
// scrolled area, which follows the keyboard focus, and takes the room there
// is. A window that fits is left as it is, at its designed size.
void fitWithinArea(QWidget* window, const QRect& area, const QMargins& frame);

// A fixed dialog frame: title bar and close box only, no minimize or
// maximize box, and a client area of `clientSize` the user cannot resize.
void setFixedDialogFrame(QDialog* dialog, QSize clientSize);

// The keys of a dialog without a cancel button. Escape closes nothing: it
// would end the dialog through its reject and drop whatever the user was in
// the middle of. Enter that no control took presses the button that has the
// focus, as Space does, without making that button the dialog's default
// (a default button would also answer an Enter that some other control
// leaves alone).
void setDialogKeys(QDialog* dialog);
