#pragma once
// Starting without a display. The toolkit ends a program whose display it
// cannot reach with a page of diagnostics and an abort; a shell user expects
// one line saying why and exit status 1. While a DisplayGuard lives (around
// the making of the application object) the toolkit's failure to open the
// display ends the program that way, and the platform plugin's warnings are
// held back: they are passed on when the display opened after all.

#include <QtGlobal>

#include <string>

class DisplayGuard {
public:
    explicit DisplayGuard(std::string program);
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

    // Why no window can open, known without trying: no platform chosen and
    // no display named in the environment. Empty when there may be one.
    static std::string missingDisplay();
    // The one line said when the display named cannot be reached.
    static std::string unreachableDisplay();

private:
    QtMessageHandler m_previous;
};
