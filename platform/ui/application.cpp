#include "platform/ui/application.h"

#include "platform/ui/accessiblecombobox.h"
#include "platform/ui/accessiblecontainer.h"
#include "platform/ui/accessiblenamer.h"
#include "platform/ui/fonts.h"
#include "platform/ui/guard.h"
#include "platform/ui/textkeys.h"

#include <QKeyEvent>

#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <utility>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    installFontSubstitutions();
    loadToolkitTranslations(QLocale::system());
    // Screen readers meet the controls by the names they are given and not
    // the decorations.
    AccessibleContainer::install();
    AccessibleComboBox::install();
    AccessibleNamer::install();
}

namespace {
// Kept apart from Qt's applicationDisplayName, which the X11 platform would
// append to every window caption.
QString g_title;
QString g_helpFile;
}

void Application::setTitle(const QString& title)
{
    g_title = title;
}

QString Application::title()
{
    return g_title;
}

void Application::setHelpFile(const QString& path)
{
    g_helpFile = path;
}

QString Application::helpFile()
{
    return g_helpFile;
}

bool Application::loadToolkitTranslations(const QLocale& locale)
{
    static QTranslator* loaded = nullptr;
    if (loaded) {
        removeTranslator(loaded);
        delete std::exchange(loaded, nullptr);
    }
    // "qt" gathers the catalogues of every module of the toolkit (Debian's
    // qt6-translations-l10n installs them).
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    loaded = translator.release();
    installTranslator(loaded);
    return true;
}

void Application::terminate()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // A chord that no shortcut took types nothing, in the program's own edits
    // and in the desktop's dialogs alike.
    if (event->type() == QEvent::KeyPress && isStrayChord(*static_cast<QKeyEvent*>(event)) &&
        takesTypedText(receiver)) {
        event->accept();
        return true;
    }
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}
