/*
 * Supplies repeat timers through create, which uses the factory installed by setFactory when one
 * is set and otherwise a QtRepeatTimer wrapping a QTimer. The factory lives in a function-local
 * static, so it is built on first use and shared by every call.
 */
#include "dbcontrols/common/wwrepeattimer.h"

#include "platform/ui/guard.h"

#include <QTimer>

namespace {

class QtRepeatTimer : public TwwRepeatTimer {
public:
    QtRepeatTimer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            guarded([this] {
                // An empty onTick is skipped, so a timer that ticks before its callback is set
                // does nothing.
                if (onTick)
                    onTick();
            });
        });
    }
    void start(int milliseconds) override { m_timer.start(milliseconds); }
    void setInterval(int milliseconds) override { m_timer.setInterval(milliseconds); }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

TwwRepeatTimer::Factory& currentFactory()
{
    static TwwRepeatTimer::Factory factory;
    return factory;
}

}  // namespace

std::unique_ptr<TwwRepeatTimer> TwwRepeatTimer::create()
{
    if (currentFactory())
        return currentFactory()();
    return std::make_unique<QtRepeatTimer>();
}

TwwRepeatTimer::Factory TwwRepeatTimer::setFactory(Factory factory)
{
    // The static is moved out and then overwritten, so the caller receives the old factory and can
    // put it back later.
    Factory previous = std::move(currentFactory());
    currentFactory() = std::move(factory);
    return previous;
}
