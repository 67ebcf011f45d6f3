#include "platform/storage/postgres/pgconnection.h"

#include "platform/storage/postgres/pgresult.h"

#include <cstring>
#include <libpq-fe.h>

namespace storage {

namespace {

// libpq's message, without the line break it ends with.
std::string connectionMessage(const PGconn* conn)
{
    std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

bool startsWith(const char* text, const char* prefix) { return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Tells a notice nowhere: libpq would print it on standard error.
void quietNotice(void*, const PGresult*) {}

const char* const kConnectionLost =
    "The connection to the database server was lost; what was not confirmed was not stored";
// The server may have made a transaction durable before the connection
// broke, without a word of it reaching this side.
const char* const kCommitUnknown =
    "The connection to the database server was lost while the change was being stored, so it may or may not have "
    "been stored; read the table again to see which";

}  // namespace

PgConnection::PgConnection(std::string uri, std::vector<std::string> context, const std::vector<std::string>* passwords)
    : m_uri(std::move(uri)), m_context(std::move(context)), m_passwords(passwords)
{
    connect();
}

PgConnection::~PgConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

void PgConnection::raise(std::uint16_t code, const std::string& text, const std::vector<std::string>& more) const
{
    std::vector<std::string> context = m_context;
    context.insert(context.end(), more.begin(), more.end());
    throw EngineError(code, text, std::move(context));
}

void PgConnection::connect()
{
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    // The URI first, so that what follows it overrides its parameters.
    const auto attempt = [&](const char* password) {
        const char* keywords[] = {"dbname", "client_encoding", "fallback_application_name", "password", nullptr};
        const char* values[] = {m_uri.c_str(), "UTF8", "tessalind", password, nullptr};
        if (!password)
            keywords[3] = nullptr;
        return PQconnectdbParams(keywords, values, 1);
    };
    PGconn* conn = attempt(nullptr);
    if (conn && PQstatus(conn) != CONNECTION_OK && PQconnectionNeedsPassword(conn) && m_passwords) {
        for (const std::string& password : *m_passwords) {
            PQfinish(conn);
            conn = attempt(password.c_str());
            // A wrong password is told as a password used; try the next one.
            if (!conn || PQstatus(conn) == CONNECTION_OK || !PQconnectionUsedPassword(conn))
                break;
        }
    }
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        const bool needsPassword = conn && PQconnectionNeedsPassword(conn);
        const bool refusedPassword = conn && PQconnectionUsedPassword(conn);
        const std::string detail = connectionMessage(conn);
        if (conn)
            PQfinish(conn);
        if (needsPassword || refusedPassword)
            raise(code::InsufficientRights, "Insufficient rights: the server asks for a password",
                  {"Detail: " + detail});
        raise(code::ServerUnreachable, "Cannot connect to the database server", {"Detail: " + detail});
    }
    PQsetNoticeReceiver(conn, quietNotice, nullptr);
    m_conn = conn;
    ++m_generation;
    // Values of bytea come as hex, whatever the server's default.
    PGresult* r = PQexec(m_conn, "SET bytea_output = 'hex'");
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    if (r)
        PQclear(r);
    if (!ok)
        raise(code::ServerError, "The database server refused the statement", {"Detail: " + connectionMessage(m_conn)});
}

void PgConnection::drop()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
}

void PgConnection::ensureConnected()
{
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return;
    connect();
    if (m_onReconnect)
        m_onReconnect();
}

bool PgConnection::inTransaction() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE;
}

bool PgConnection::transactionFailed() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) == PQTRANS_INERROR;
}

int PgConnection::backendPid() const { return m_conn ? PQbackendPID(m_conn) : 0; }

int PgConnection::socket() const { return m_conn ? PQsocket(m_conn) : -1; }

std::vector<PgConnection::Notice> PgConnection::takeNotices()
{
    std::vector<Notice> notices;
    if (!m_conn)
        return notices;
    if (!PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK) {
        const std::string detail = connectionMessage(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        raise(code::ConnectionLost, "The connection to the database server was lost", {"Detail: " + detail});
    }
    while (PGnotify* notice = PQnotifies(m_conn)) {
        notices.push_back({notice->relname, notice->extra ? notice->extra : "", notice->be_pid});
        PQfreemem(notice);
    }
    return notices;
}

PgResult PgConnection::exec(const std::string& sql, const std::vector<Param>& params)
{
    ensureConnected();
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    values.reserve(params.size());
    for (const Param& p : params) {
        values.push_back(p.value ? p.value->c_str() : nullptr);
        lengths.push_back(p.value ? int(p.value->size()) : 0);
        formats.push_back(p.binary ? 1 : 0);
    }
    PGresult* result = PQexecParams(m_conn, sql.c_str(), int(params.size()), nullptr, values.data(), lengths.data(),
                                    formats.data(), 0);
    PgResult owned(result);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    const bool failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
    // An error the server did not send (no SQLSTATE) is libpq's own: the
    // connection broke, even when libpq has not marked it bad yet, as after
    // a server stopped at once.
    const bool fromServer = result && PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (PQstatus(m_conn) != CONNECTION_OK || (failed && !fromServer)) {
        const std::string detail = connectionMessage(m_conn);
        drop();
        raise(code::ConnectionLost, kConnectionLost, {"Detail: " + detail});
    }
    if (failed)
        raiseFor(result);
    return owned;
}

PgResult PgConnection::read(const std::string& sql, const std::vector<Param>& params)
{
    // The state before the statement: a transaction the lost connection
    // took with it must be told, not read past.
    const bool alone = !inTransaction();
    try {
        return exec(sql, params);
    } catch (const EngineError& e) {
        if (e.code() != code::ConnectionLost || !alone)
            throw;
    }
    drop();
    return exec(sql, params);
}

void PgConnection::commit()
{
    // A transaction gone with a connection lost earlier: a COMMIT on the
    // connection made since would report a success for nothing.
    if (!inTransaction())
        raise(code::ConnectionLost, kConnectionLost);
    try {
        exec("COMMIT");
    } catch (const EngineError& e) {
        if (e.code() != code::ConnectionLost)
            throw;
        throw EngineError(code::ConnectionLost, kCommitUnknown, e.context());
    }
}

void PgConnection::raiseFor(const pg_result* result) const
{
    if (!result)
        raise(code::ServerError, "The database server refused the statement",
              {"Detail: " + connectionMessage(m_conn)});
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    const std::vector<std::string> detail{"Detail: " + std::string(primary ? primary : connectionMessage(m_conn))};
    const std::string sqlstate = state ? state : "";
    if (sqlstate == "42P01")
        raise(code::TableNotFound, "Table does not exist", detail);
    if (sqlstate == "42P07")
        raise(code::TableExists, "The table already exists", detail);
    if (sqlstate == "22001")
        raise(code::ValueTooLong, "Value too long for its field", detail);
    if (sqlstate == "23505")
        raise(code::KeyViolation, "Key violation", detail);
    if (sqlstate == "23502" || sqlstate == "23514" || sqlstate == "22021" || sqlstate == "22P05")
        raise(code::InvalidValue, "The server refused a value", detail);
    if (sqlstate == "55P03" || sqlstate == "40001" || sqlstate == "40P01")
        raise(code::TableBusy, "The table is busy in another program; try again", detail);
    if (sqlstate == "42501")
        raise(code::ServerError, "The server does not allow this to the person connected", detail);
    if (startsWith(state, "08") || startsWith(state, "57P"))
        raise(code::ConnectionLost, kConnectionLost, detail);
    raise(code::ServerError, "The database server refused the statement", detail);
}

PgConnection::Transaction::Transaction(PgConnection& connection)
    : m_connection(connection), m_nested(connection.inTransaction()), m_generation(0)
{
    m_connection.exec(m_nested ? "SAVEPOINT tess_write" : "BEGIN");
    m_generation = m_connection.generation();
}

PgConnection::Transaction::~Transaction()
{
    if (m_done || m_connection.generation() != m_generation || !m_connection.m_conn)
        return;
    // What failed is undone; a failure to undo it leaves the connection to
    // be made again, which undoes it as well.
    PGresult* r = PQexec(m_connection.m_conn, m_nested ? "ROLLBACK TO SAVEPOINT tess_write; RELEASE SAVEPOINT tess_write"
                                                       : "ROLLBACK");
    if (r)
        PQclear(r);
}

void PgConnection::Transaction::commit()
{
    if (m_connection.generation() != m_generation)
        m_connection.raise(code::ConnectionLost, kConnectionLost);
    if (m_connection.transactionFailed())
        m_connection.raise(code::ServerError, "The database server refused the statement");
    // A savepoint lost with its connection is lost with the whole
    // transaction around it: only a COMMIT leaves its fate unknown.
    if (m_nested)
        m_connection.exec("RELEASE SAVEPOINT tess_write");
    else
        m_connection.commit();
    m_done = true;
}

}  // namespace storage
