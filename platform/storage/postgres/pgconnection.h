#pragma once
// One connection to a PostgreSQL server, through libpq.
//
// Statements run with their values as parameters, never spliced into the
// text. A connection that is lost raises ConnectionLost for the statement
// that found it so, and the next statement connects again (and calls the
// handler given to onReconnect first, so that an open table takes its row
// locks again): nothing the server acknowledged is lost, and nothing of a
// transaction the server did not acknowledge is taken as done. A read
// alone (outside any transaction) that finds the connection lost connects
// again and runs once more instead, since reading twice changes nothing.
// A connection lost during COMMIT leaves the commit's fate unknown, and
// its error says so.
//
// Errors name the place in their context lines as the caller gives them
// ("Alias: ...", "Server: ..." without a password), then the server's own
// words as "Detail: ...".
#include "platform/storage/common/storage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace storage {

class PgResult;

class PgConnection {
public:
    // A statement's parameter: a value (nullopt is NULL), sent as text, or
    // as its bytes for a bytea.
    struct Param {
        Value value;
        bool binary = false;
        Param(Value v = std::nullopt, bool b = false) : value(std::move(v)), binary(b) {}
        Param(const char* v) : value(std::string(v)) {}
        Param(std::string v) : value(std::move(v)) {}
        Param(std::int64_t v) : value(std::to_string(v)) {}
    };

    // `passwords` (may be null): the passwords given during this run, tried
    // in turn when the server asks for one. Connects at once (so that a
    // server that cannot be reached is told at the opening).
    PgConnection(std::string uri, std::vector<std::string> context,
                 const std::vector<std::string>* passwords = nullptr);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PgResult exec(const std::string& sql, const std::vector<Param>& params = {});
    // A statement that changes nothing: outside a transaction, a connection
    // found lost by it (as after the server was restarted) is made again
    // and the statement run once more. Inside one, as exec.
    PgResult read(const std::string& sql, const std::vector<Param>& params = {});
    // Ends the open transaction with COMMIT. When the connection is lost
    // during it, the server may have committed or not: ConnectionLost, with
    // a text that says so.
    void commit();

    // Called after connecting again, before the statement that needed it.
    void onReconnect(std::function<void()> handler) { m_onReconnect = std::move(handler); }
    // Counts the connections made: a transaction begun on one is gone with it.
    std::uint64_t generation() const { return m_generation; }
    bool inTransaction() const;
    // Whether a statement of the open transaction failed: it can only be
    // rolled back (a COMMIT would roll it back too, and report success).
    bool transactionFailed() const;
    // The server's process serving this connection, 0 while there is
    // none: a notice names its writer by it.
    int backendPid() const;

    // For a connection that listens (LISTEN): its socket, -1 while there
    // is none, and the notices that came, read without waiting. A broken
    // connection raises ConnectionLost, and the next statement connects
    // again, as exec does.
    struct Notice {
        std::string channel;
        std::string payload;
        int pid = 0;  // the writer's backendPid()
    };
    int socket() const;
    std::vector<Notice> takeNotices();

    // The role the server knows this connection by.
    const std::vector<std::string>& context() const { return m_context; }
    [[noreturn]] void raise(std::uint16_t code, const std::string& text,
                            const std::vector<std::string>& more = {}) const;

    // A write: one transaction, or a savepoint inside the grouped writes
    // of an open transaction, so that a write that fails leaves nothing of
    // itself either way. Rolled back unless committed.
    class Transaction {
    public:
        explicit Transaction(PgConnection& connection);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        PgConnection& m_connection;
        bool m_nested;
        std::uint64_t m_generation;
        bool m_done = false;
    };

private:
    void connect();
    void ensureConnected();
    // Closes a connection found broken, so that the next statement connects again.
    void drop();
    // Raises the error a failed result stands for.
    [[noreturn]] void raiseFor(const ::pg_result* result) const;

    std::string m_uri;
    std::vector<std::string> m_context;
    const std::vector<std::string>* m_passwords;
    pg_conn* m_conn = nullptr;
    std::uint64_t m_generation = 0;
    std::function<void()> m_onReconnect;
};

}  // namespace storage
