/*
 * Carries out the server engine's table operations, each on a connection of its own made by
 * connect() from a Place that place() or tablePlace() builds from the database name, so every
 * error carries the alias, server and table lines. Operations that change a table run inside a
 * PgConnection::Transaction and commit only at the end, so an error raised midway leaves the
 * server as it was. Rename and drop first take the table alone, which fails while any opening
 * holds its mark. Passwords live in m_passwords, are passed to each connection by address, and are
 * wiped before they are removed.
 */
#include "platform/storage/postgres/postgresengine.h"

#include "platform/storage/common/engineplugin.h"
#include "platform/storage/common/picture.h"
#include "platform/storage/common/schemarules.h"
#include "platform/storage/common/secret.h"
#include "platform/storage/common/serveraddress.h"
#include "platform/storage/postgres/pgconnection.h"
#include "platform/storage/postgres/pglayout.h"
#include "platform/storage/postgres/pgorderblocks.h"
#include "platform/storage/postgres/pgresult.h"
#include "platform/storage/postgres/postgrestable.h"

#include <algorithm>
#include <libpq-fe.h>

namespace storage {

namespace {

// The table's object id on the server, taken for the length of the
// caller's transaction alone: TableBusy while a program has it open.
std::uint32_t takeAlone(PgConnection& db, const std::string& table)
{
    // to_regclass gives NULL rather than an error for a missing table, so its absence can be
    // raised as TableNotFound.
    const PgResult found = db.exec("SELECT to_regclass($1)::oid", {PgLayout::qualified(table)});
    if (found.isNull(0, 0))
        db.raise(code::TableNotFound, "Table does not exist");
    const auto oid = std::uint32_t(std::stoull(found.text(0, 0)));
    // An open table holds this mark shared while it is open; trying it exclusively fails while any
    // opening holds it. The transaction lock is released at commit or rollback, so the rename or
    // drop that follows has no opening in its way.
    const PgLayout::LockKey key = PgLayout::lockKey(oid, PgLayout::kOpenMark);
    const PgResult taken = db.exec("SELECT pg_try_advisory_xact_lock($1::int4, $2::int4)",
                                   {std::int64_t(key.table), std::int64_t(key.row)});
    if (!taken.boolean(0, 0))
        db.raise(code::TableBusy, "The table is open in a program; close it there first");
    return oid;
}

}  // namespace

PostgresEngine::~PostgresEngine() { removeAllPasswords(); }

PostgresEngine::Place PostgresEngine::place(const std::string& databaseName)
{
    Place p;
    // A URI is used as it stands; anything else is an alias, which must lead to a server and not
    // to a directory.
    if (ServerAddress::isServer(databaseName)) {
        p.uri = databaseName;
        p.context.push_back("Server: " + ServerAddress::shown(databaseName));
        return p;
    }
    p.uri = aliasPlace(databaseName);
    if (!ServerAddress::isServer(p.uri))
        throw EngineError(code::InvalidConfiguration, "The alias leads to a directory, not to a server",
                          {"Alias: " + databaseName});
    p.context.push_back("Alias: " + databaseName);
    p.context.push_back("Server: " + ServerAddress::shown(p.uri));
    return p;
}

PostgresEngine::Place PostgresEngine::tablePlace(const std::string& databaseName, const std::string& tableName) const
{
    Place p = place(databaseName);
    p.context.push_back("Table: " + tableName);
    // An empty name or one holding a NUL is refused before validateName runs; its errors are
    // thrown again with the place's context lines.
    if (tableName.empty() || tableName.find('\0') != std::string::npos)
        throw EngineError(code::InvalidValue, "Invalid table name", p.context);
    try {
        PgLayout::validateName(tableName);
    } catch (const EngineError& e) {
        throw EngineError(code::InvalidValue, e.text(), p.context);
    }
    return p;
}

std::unique_ptr<PgConnection> PostgresEngine::connect(const Place& p) const
{
    return std::make_unique<PgConnection>(p.uri, p.context, &m_passwords);
}

void PostgresEngine::notOnServer(const Place& p, const std::string& what)
{
    throw EngineError(code::NotOnServer, what, p.context);
}

std::string PostgresEngine::resolveDatabase(const std::string& databaseName) const
{
    // notOnServer never returns, which is why no value is returned; place() still throws first for
    // a bad alias.
    notOnServer(place(databaseName), "The alias leads to a server, not to a directory");
}

bool PostgresEngine::tableExists(const std::string& databaseName, const std::string& tableName) const
{
    const Place p = tablePlace(databaseName, tableName);
    return PgLayout::read(*connect(p), tableName).has_value();
}

void PostgresEngine::createTable(const std::string& databaseName, const std::string& tableName,
                                 const TableSchema& schema)
{
    const Place p = tablePlace(databaseName, tableName);
    try {
        // The schema is checked before any connection is made; a newline in a field name is
        // refused as well, and every error is given the place's context.
        SchemaRules::validate(schema);
        for (const FieldDef& f : schema.fields)
            if (f.name.find('\n') != std::string::npos)
                throw EngineError(code::InvalidSchema, "A field name cannot hold control characters");
    } catch (const EngineError& e) {
        throw EngineError(e.code(), e.text(), p.context);
    }
    const auto db = connect(p);
    PgConnection::Transaction transaction(*db);
    // Serialises the makers of schema objects, so two creates of one name cannot both pass the
    // existence check before either commits.
    PgLayout::lockSchemaObjects(*db);
    if (PgLayout::read(*db, tableName))
        db->raise(code::TableExists, "The table already exists");
    PgLayout::create(*db, tableName, schema);
    transaction.commit();
}

void PostgresEngine::renameTable(const std::string& databaseName, const std::string& from, const std::string& to)
{
    const Place source = tablePlace(databaseName, from);
    const Place target = tablePlace(databaseName, to);
    const auto db = connect(source);
    PgConnection::Transaction transaction(*db);
    // Taking the source alone also raises TableNotFound when it is missing; the target's error
    // names the target's place.
    takeAlone(*db, from);
    if (PgLayout::read(*db, to))
        throw EngineError(code::TableExists, "The table already exists", target.context);
    // The server table and its tess_tables row are renamed in the same transaction, so the
    // description always names the table that is there.
    db->exec("ALTER TABLE " + PgLayout::qualified(from) + " RENAME TO " + PgLayout::quoted(to));
    db->exec("UPDATE " + std::string(PgLayout::kSchema) + ".tess_tables SET name = $1 WHERE name = $2", {to, from});
    transaction.commit();
}

void PostgresEngine::dropTable(const std::string& databaseName, const std::string& tableName)
{
    const Place p = tablePlace(databaseName, tableName);
    const auto db = connect(p);
    PgConnection::Transaction transaction(*db);
    takeAlone(*db, tableName);
    // The blocks' tables are dropped before the table itself, then its row in tess_tables, all in
    // one transaction.
    PgOrderBlocks::drop(*db, tableName);
    db->exec("DROP TABLE " + PgLayout::qualified(tableName));
    db->exec("DELETE FROM " + std::string(PgLayout::kSchema) + ".tess_tables WHERE name = $1", {tableName});
    transaction.commit();
}

std::unique_ptr<Table> PostgresEngine::openTable(const std::string& databaseName, const std::string& tableName,
                                                 OpenMode mode)
{
    const Place p = tablePlace(databaseName, tableName);
    // The table keeps its own connection while it is open; the listener's lambda holds a copy of
    // the Place, so it can connect again after this call has returned.
    auto table = std::make_unique<PostgresTable>(tableName, connect(p), ServerAddress::shown(p.uri), mode);
    // The engine lives until the process ends, so the listener may keep it.
    table->listenWith([this, p] { return connect(p); });
    return table;
}

void PostgresEngine::setPicture(const std::string& databaseName, const std::string& tableName,
                                const std::string& field, const std::string& picture)
{
    const Place p = tablePlace(databaseName, tableName);
    const auto db = connect(p);
    const std::optional<TableSchema> schema = PgLayout::read(*db, tableName);
    if (!schema)
        db->raise(code::TableNotFound, "Table does not exist");
    // The schema's own spelling of the field name, taken below, is the key tess_pictures is
    // written with.
    const int index = SchemaRules::fieldIndex(*schema, field);
    if (index < 0)
        db->raise(code::FieldNotFound, "The table has no such field", {"Field: " + field});
    if (!picture.empty()) {
        try {
            // Building a Picture only checks the text; an invalid one is raised with the
            // connection's context.
            Picture{picture};
        } catch (const EngineError& e) {
            db->raise(e.code(), e.text(), e.context());
        }
    }
    const std::string name = schema->fields[std::size_t(index)].name;
    // Deleting before inserting replaces any earlier picture, and an empty picture leaves the
    // field with none.
    PgConnection::Transaction transaction(*db);
    db->exec("DELETE FROM " + std::string(PgLayout::kSchema) + ".tess_pictures WHERE table_name = $1 AND field = $2",
             {tableName, name});
    if (!picture.empty())
        db->exec("INSERT INTO " + std::string(PgLayout::kSchema) + ".tess_pictures VALUES ($1, $2, $3)",
                 {tableName, name, picture});
    transaction.commit();
}

std::vector<std::string> PostgresEngine::checkTable(const std::string& databaseName, const std::string& tableName)
{
    const Place p = tablePlace(databaseName, tableName);
    const auto db = connect(p);
    const std::optional<TableSchema> schema = PgLayout::read(*db, tableName);
    if (!schema)
        db->raise(code::TableNotFound, "Table does not exist");
    std::vector<std::string> problems;
    const PgResult columns = db->exec(
        "SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute"
        " WHERE attrelid = to_regclass($1) AND attnum > 0 AND NOT attisdropped",
        {PgLayout::qualified(tableName)});
    // No columns at all means the description in tess_tables has outlived the server table.
    if (columns.rows() == 0)
        return {"The table's description is there, but not the table"};
    for (const FieldDef& f : schema->fields) {
        // A string of size 40 expects character varying(40), a memo bytea, and any other type
        // bigint; a missing column or one of another type adds a problem line.
        const std::string expected = f.type == FieldType::String ? "character varying(" + std::to_string(f.size) + ")"
                                     : f.type == FieldType::Memo ? "bytea"
                                                                 : "bigint";
        bool found = false;
        for (int r = 0; r < columns.rows(); ++r) {
            if (columns.text(r, 0) != f.name)
                continue;
            found = true;
            if (columns.text(r, 1) != expected)
                problems.push_back("Field '" + f.name + "' is " + columns.text(r, 1) + " on the server, not " +
                                   expected);
        }
        if (!found)
            problems.push_back("Field '" + f.name + "' has no column on the server");
    }
    // Compares a real count with the count kept in tess_tables in one statement; a missing
    // description row reads as empty text, which differs from any count.
    const PgResult counts = db->exec("SELECT (SELECT count(*) FROM " + PgLayout::qualified(tableName) +
                                         "), (SELECT rows FROM " + PgLayout::kSchema +
                                         ".tess_tables WHERE name = $1)",
                                     {tableName});
    if (counts.text(0, 0) != counts.text(0, 1))
        problems.push_back("The table holds " + counts.text(0, 0) + " rows, and its count says " + counts.text(0, 1));
    for (std::string& problem : PgOrderBlocks::problems(*db, tableName, *schema))
        problems.push_back(std::move(problem));
    return problems;
}

void PostgresEngine::addPassword(const std::string& password)
{
    // A password is kept only once, so the single erase in removePassword takes it away entirely.
    if (std::find(m_passwords.begin(), m_passwords.end(), password) == m_passwords.end())
        m_passwords.push_back(password);
}

void PostgresEngine::removePassword(const std::string& password)
{
    const auto it = std::find(m_passwords.begin(), m_passwords.end(), password);
    if (it == m_passwords.end())
        return;
    // The characters are overwritten before the string is erased, so the released buffer does not
    // still hold the password.
    Secret::wipe(it->data(), it->size());
    m_passwords.erase(it);
}

void PostgresEngine::removeAllPasswords()
{
    for (std::string& password : m_passwords)
        Secret::wipe(password.data(), password.size());
    m_passwords.clear();
}

bool PostgresEngine::tableProtected(const std::string&, const std::string&) const
{
    // A server's table is never a file encrypted with a password.
    return false;
}

void PostgresEngine::protectTable(const std::string& databaseName, const std::string& tableName, const std::string&)
{
    // tablePlace runs first, so an invalid alias or table name is reported before the refusal
    // itself.
    notOnServer(tablePlace(databaseName, tableName),
                "A table on a server is not protected by a password: the server's roles decide who may read and "
                "change it");
}

void PostgresEngine::unprotectTable(const std::string& databaseName, const std::string& tableName)
{
    notOnServer(tablePlace(databaseName, tableName), "A table on a server is not protected by a password");
}

void PostgresEngine::protectTableLike(const std::string& databaseName, const std::string& tableName,
                                      const std::string&, const std::string&)
{
    notOnServer(tablePlace(databaseName, tableName), "A table on a server is not protected by a password");
}

}  // namespace storage

extern "C" __attribute__((visibility("default"))) std::uint32_t tessalind_engine_interface_version()
{
    // The version of the engine interface this library was built against.
    return storage::kEngineInterfaceVersion;
}

extern "C" __attribute__((visibility("default"))) storage::Engine* tessalind_engine_start()
{
    // Made once and never destroyed: tables may close after static destruction.
    static storage::Engine* const engine = new storage::PostgresEngine;
    // Every call returns the same engine, made on the first call.
    return engine;
}
