#include "dataset/changewatch.h"

#include "platform/core/exception.h"

#include <QSocketNotifier>

std::unique_ptr<TChangeWatch> TChangeWatch::over(storage::Table& table, Follow follow)
{
    const int descriptor = table.watchChanges();
    if (descriptor < 0)
        return nullptr;
    return std::unique_ptr<TChangeWatch>(new TChangeWatch(table, descriptor, std::move(follow)));
}

TChangeWatch::TChangeWatch(storage::Table& table, int descriptor, Follow follow)
    : m_table(table), m_follow(std::move(follow))
{
    m_notifier = new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { noticed(); });
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelay);
    connect(&m_timer, &QTimer::timeout, this, [this] { due(); });
}

// The notifier goes before the table closes its descriptor.
TChangeWatch::~TChangeWatch() { delete m_notifier; }

void TChangeWatch::noticed()
{
    // takeChanges() raises nothing, and reads what waits, so that the
    // descriptor is quiet again until the next notice.
    if (m_table.takeChanges())
        m_pending = true;
    if (m_pending)
        arm();
}

void TChangeWatch::arm()
{
    // A follow already due takes the writes told since: the timer is not
    // started again, so a steady stream of writes still shows every kDelay.
    if (m_pending && !m_timer.isActive())
        m_timer.start();
}

void TChangeWatch::due()
{
    // Taken from here on: a write told while following is followed again.
    m_pending = false;
    try {
        if (!m_follow()) {
            m_pending = true;
            arm();
        }
    } catch (const Exception&) {
        // The person did not ask for this, so no error box: the rows stay
        // as they were shown, and the same error comes at their next action
        // on the table. The change is followed again at the next notice.
        m_pending = true;
    }
}
