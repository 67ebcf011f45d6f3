#include "platform/ui/keyboardlocks.h"

#include <QGuiApplication>

#if TESS_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>

namespace {

bool indicator(Display* display, const char* name)
{
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return false;
    return on;
}

}  // namespace
#endif

KeyboardLocks KeyboardLocks::current()
{
    KeyboardLocks locks;
#if TESS_HAVE_X11
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (Display* display = x11->display()) {
            locks.capsLock = indicator(display, "Caps Lock");
            locks.numLock = indicator(display, "Num Lock");
        }
    }
#endif
    return locks;
}
