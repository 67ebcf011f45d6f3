#pragma once
// Listens for the writes other programs commit to one table on a server.
//
// Every write to a table is told on PgLayout's channel, with the table's
// name, once its transaction commits (the server gives notices out only
// then, and one for a transaction however many rows it wrote). The notices
// come on a connection of the listener's own, so that a table's statements
// never find a notice in their way, nor wait behind one.
//
// What a caller watches is an epoll descriptor of the listener's: it stays
// the same while the connection under it is lost and made again, turns
// readable when a notice waits on the connection or when notices may have
// been missed, and never turns readable for a connection that is gone
// (which a socket closed by the server would do without end).
#include <functional>
#include <memory>
#include <string>

namespace storage {

class PgConnection;

class PgListener {
public:
    // `connect` makes a connection to the table's server (it raises
    // EngineError when it cannot).
    using Connect = std::function<std::unique_ptr<PgConnection>()>;
    PgListener(std::string table, Connect connect);
    ~PgListener();
    PgListener(const PgListener&) = delete;
    PgListener& operator=(const PgListener&) = delete;

    // The descriptor to watch; the first call starts listening.
    int descriptor();
    // Reads what waits, without waiting: whether a process other than
    // `ownPid` committed a write to the table since the last call, or
    // notices may have been missed meanwhile. A connection found lost is
    // made again at once; when that fails, nothing is told until resume().
    bool take(int ownPid);
    // Listens again when the connection was lost (the table's own
    // connection has just been made again, so the server is back), and
    // then tells that notices may have been missed.
    void resume();

private:
    // Connects when needed and listens; false when the server cannot be
    // reached or refuses.
    bool listen();
    void watch(int socket);
    void unwatch();
    // Makes the descriptor readable until the next take(), which then
    // says the table may have changed.
    void wake();
    bool woken();

    std::string m_table;
    Connect m_connect;
    std::unique_ptr<PgConnection> m_db;
    int m_epoll = -1;
    int m_wake = -1;     // an eventfd in the epoll set
    int m_watched = -1;  // the connection's socket in the epoll set
    bool m_started = false;
};

}  // namespace storage
