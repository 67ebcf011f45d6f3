// Start-up: the application object, its title, the main window, the loop.
#include "app/menuprincipal.h"
#include "library/wwrecorddialogs.h"
#include "platform/richedit/objectfolder.h"
#include "platform/ui/application.h"
#include "resources/resources.h"

#include <QIcon>

int main(int argc, char** argv)
{
    Application app(argc, argv);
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
