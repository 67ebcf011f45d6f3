/*
 * Keeps one epoll set that holds an eventfd and, while a connection listens, that connection's
 * socket. descriptor() starts listening the first time it is called, take() empties the eventfd
 * and the connection's notices, and resume() listens again after a loss. A write to the eventfd
 * stands for notices that may have been missed or that libpq already read, so a caller's wait
 * wakes even when the socket shows nothing. The socket leaves the set when its connection fails.
 */
#include "platform/storage/postgres/pglistener.h"

#include "platform/storage/postgres/pgconnection.h"
#include "platform/storage/postgres/pglayout.h"
#include "platform/storage/postgres/pgresult.h"

#include <cstdint>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace storage {

PgListener::PgListener(std::string table, Connect connect)
    : m_table(std::move(table)), m_connect(std::move(connect))
{
    // When either call fails, listen() refuses and take() never reports a change.
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll >= 0 && m_wake >= 0) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = m_wake;
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event);
    }
}

PgListener::~PgListener()
{
    unwatch();
    m_db.reset();
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

int PgListener::descriptor()
{
    // Only the first call listens; after that, reconnecting is left to take() and resume().
    if (!m_started) {
        m_started = true;
        listen();
    }
    return m_epoll;
}

bool PgListener::listen()
{
    if (m_epoll < 0 || m_wake < 0)
        return false;
    try {
        if (!m_db)
            m_db = m_connect();
        // A lost connection is made again by the statement.
        m_db->exec("LISTEN " + PgLayout::quoted(PgLayout::kChannel));
        watch(m_db->socket());
        // A notice read together with the answer waits in libpq, where the
        // socket does not show it.
        if (!m_db->takeNotices().empty())
            wake();
    } catch (const EngineError&) {
        unwatch();
        return false;
    }
    return true;
}

void PgListener::watch(int socket)
{
    // At most one socket is in the set, so the old one goes before a new one, which can be another
    // descriptor after reconnecting.
    unwatch();
    if (socket < 0)
        return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = socket;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, socket, &event) == 0)
        m_watched = socket;
}

void PgListener::unwatch()
{
    // A socket already closed left the set by itself.
    if (m_watched >= 0)
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_watched, nullptr);
    m_watched = -1;
}

void PgListener::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

bool PgListener::woken()
{
    std::uint64_t count = 0;
    // The eventfd is non-blocking, so with nothing written the read fails and this gives false at
    // once; a read resets the count, so several wakes give one true.
    return m_wake >= 0 && ::read(m_wake, &count, sizeof count) == ssize_t(sizeof count) && count > 0;
}

bool PgListener::take(int ownPid)
{
    bool changed = woken();
    if (!m_db || m_watched < 0)
        return changed;
    try {
        for (const PgConnection::Notice& notice : m_db->takeNotices()) {
            if (notice.channel == PgLayout::kChannel && notice.payload == m_table && notice.pid != ownPid)
                changed = true;
        }
    } catch (const EngineError&) {
        // The connection closed its socket as it went.
        m_watched = -1;
        // What came while it was down was not heard.
        if (listen())
            changed = true;
    }
    return changed;
}

void PgListener::resume()
{
    if (m_started && m_watched < 0 && listen())
        wake();
}

}  // namespace storage
