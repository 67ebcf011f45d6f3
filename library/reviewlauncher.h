#pragma once
// The day's review from the main window: the window on the library's
// texts, and the quiet count of what is due that the main window shows at
// start.

#include <QObject>

class QWidget;

class ReviewLauncher {
public:
    // Opens the library's texts table (converting or installing it, and
    // asking for its password, as the register window does) and shows the
    // day's review on it, modally; the table closes with the window.
    static void Open(QWidget* owner);
    // The cards due today in the person's practice with the library, read
    // without asking anything: 0 when there is no practice yet, or it cannot
    // be read without a password this run does not know.
    static int dueToday();
};
