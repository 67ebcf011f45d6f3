#include "platform/ui/displayguard.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

struct Held {
    QtMsgType type;
    QString category;
    QString message;
};

std::string g_program;
QtMessageHandler g_previous = nullptr;
QList<Held>* g_held = nullptr;

std::string environment(const char* name)
{
    return qEnvironmentVariable(name).toStdString();
}

void guardMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        // Nothing has started yet: there is nothing to save or close.
        const std::string line = g_program + ": " + DisplayGuard::unreachableDisplay() + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    if (category.startsWith(QLatin1String("qt.qpa."))) {
        g_held->append({type, category, message});
        return;
    }
    if (g_previous)
        g_previous(type, context, message);
}

}  // namespace

DisplayGuard::DisplayGuard(std::string program)
{
    g_program = std::move(program);
    g_held = new QList<Held>;
    m_previous = qInstallMessageHandler(guardMessages);
    g_previous = m_previous;
}

DisplayGuard::~DisplayGuard()
{
    qInstallMessageHandler(m_previous);
    const QList<Held> held = std::exchange(*g_held, {});
    delete std::exchange(g_held, nullptr);
    for (const Held& h : held) {
        const QByteArray category = h.category.toLatin1();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        qt_message_output(h.type, context, h.message);
    }
}

std::string DisplayGuard::missingDisplay()
{
    if (!environment("QT_QPA_PLATFORM").empty() || !environment("DISPLAY").empty() ||
        !environment("WAYLAND_DISPLAY").empty())
        return {};
    return "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a "
           "graphical desktop";
}

std::string DisplayGuard::unreachableDisplay()
{
    const std::string platform = environment("QT_QPA_PLATFORM");
    const std::string wayland = environment("WAYLAND_DISPLAY");
    const std::string x11 = environment("DISPLAY");
    std::string display;
    if (platform.rfind("wayland", 0) == 0 && !wayland.empty())
        display = "the Wayland display " + wayland;
    else if (!x11.empty())
        display = "the display " + x11;
    else if (!wayland.empty())
        display = "the Wayland display " + wayland;
    else if (!platform.empty())
        display = "a display with the platform " + platform;
    else
        display = "a display";
    return "cannot open a window on " + display;
}
