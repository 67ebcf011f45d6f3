// Start-up: the application object, its title, the main window, the loop.
#include "app/commandline.h"
#include "app/menuprincipal.h"
#include "dbcontrols/wwrecorddialogs.h"
#include "platform/richedit/objectfolder.h"
#include "platform/ui/application.h"
#include "platform/ui/displayguard.h"
#include "resources/resources.h"

#include <QIcon>

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    // --help and --version are answered without a display.
    if (const auto status = answerCommandLine({argv + 1, argv + argc}, std::cout))
        return *status;
    if (const std::string missing = DisplayGuard::missingDisplay(); !missing.empty()) {
        std::cerr << "tessalind: " << missing << "\n";
        return 1;
    }
    auto displayGuard = std::make_unique<DisplayGuard>("tessalind");
    Application app(argc, argv);
    displayGuard.reset();

    Application::setTitle(QStringLiteral("Tessalind de Textos"));
    initTessResources();
    // The light bulb: the same picture the icon theme installs as "tessalind".
    Application::setWindowIcon(QIcon(QStringLiteral(":/pictures/bulb.svg")));
    // The navigator finds its record dialogs by class name.
    registerRecordDialogs();
    // Ties the windows to tessalind.desktop, so that a desktop's task bar
    // shows the menu entry's name and icon for them.
    Application::setDesktopFileName(QStringLiteral("tessalind"));
    // Files of embedded objects that an earlier run, killed, left behind.
    ObjectFolder::removeStale();

    // The texts table is not opened here: the register window opens it.
    TMenuPrincipal mainWindow;
    mainWindow.show();
    app.exec();
    return 0;
}
