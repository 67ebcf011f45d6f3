#pragma once
// The one application object a fuzz target that lays out text needs, made on
// the first input and kept for the rest of the run; without a display it
// draws off screen.
#include <QGuiApplication>

inline void ensureGuiApplication(const char* targetName)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(targetName), nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}
