// The main of every test program: a headless application object, so widget
// tests and plain ones share one runner.
#include "platform/ui/application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A screen of 1280 x 1024, where every window opens at its designed
    // size (the toolkit's headless screen is 800 x 600, where the largest
    // windows would open within it, scrolled).
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TESS_SOURCE_DIR "/tests/support/offscreen.json");
    ::testing::InitGoogleMock(&argc, argv);
    Application app(argc, argv);
    Application::setTitle(QStringLiteral("Tessalind de Textos"));
    return RUN_ALL_TESTS();
}
