/*
 * Routes each Engine call to one of three engines: the plain engine passed by reference, and a
 * cipher engine and a server engine that are loaded from their libraries at first use and then
 * kept in m_cipher and m_server. Every table call first asks onServer whether the database name
 * reaches a server. If it does, the call goes to the server engine. Otherwise it goes to the plain
 * engine, usually through either(), which retries on the cipher engine when the plain one throws
 * InsufficientRights. Alias and configuration calls go only to the plain engine, and password
 * calls reach only the other two.
 */
#include "platform/storage/loader/enginerouter.h"

#include "platform/storage/common/engineconfig.h"
#include "platform/storage/common/serveraddress.h"
#include "platform/storage/loader/engineloader.h"

namespace storage {

// `plain` is held by reference, so it must outlive the router; each library path is read every
// time a load of its engine is tried.
EngineRouter::EngineRouter(Engine& plain, std::string cipherLibrary, std::string serverLibrary)
    : m_plain(plain), m_cipherLibrary(std::move(cipherLibrary)), m_serverLibrary(std::move(serverLibrary))
{
}

Engine& EngineRouter::cipher()
{
    // Loads on the first call only; if EngineLoader::load throws, m_cipher stays null and the next
    // call tries the load again.
    if (!m_cipher)
        m_cipher = EngineLoader::load({m_cipherLibrary});
    return *m_cipher;
}

Engine& EngineRouter::server()
{
    // Same lazy load as cipher(): a program that never names a server database and never adds a
    // password never loads the server library.
    if (!m_server)
        m_server = EngineLoader::load({m_serverLibrary});
    return *m_server;
}

bool EngineRouter::onServer(const std::string& databaseName)
{
    // A connection URI is decided here, without reading the configuration.
    if (ServerAddress::isServer(databaseName))
        return true;
    // A name with ':' or '/' is a directory; an unknown alias is the local
    // engine's to refuse, as it always was.
    if (databaseName.find_first_of(":/") != std::string::npos)
        return false;
    // Only a bare name can be an alias. "sales" mapped in the current configuration to a server
    // URI gives true; an unknown "sales" gives nullopt, so false, and the plain engine reports it.
    const std::optional<std::string> place = EngineConfig::current()->alias(databaseName);
    return place && ServerAddress::isServer(*place);
}

template <class Call>
auto EngineRouter::either(Call call) -> decltype(call(std::declval<Engine&>()))
{
    // Only InsufficientRights falls through to the cipher engine; every other EngineError, and any
    // other exception, leaves here unchanged, so the cipher library is loaded only for a table the
    // plain engine finds protected.
    try {
        return call(m_plain);
    } catch (const EngineError& e) {
        if (e.code() != code::InsufficientRights)
            throw;
    }
    // The whole call runs again on the cipher engine; with a void Call, returning the void
    // expression is still allowed.
    return call(cipher());
}

// Alias and configuration calls go to the plain engine alone and never load the cipher or server
// library; onServer reads aliases through EngineConfig::current().
std::map<std::string, std::string> EngineRouter::aliases() const { return m_plain.aliases(); }

bool EngineRouter::usingDefaultConfiguration() const { return m_plain.usingDefaultConfiguration(); }

void EngineRouter::setAlias(const std::string& name, const std::string& place) { m_plain.setAlias(name, place); }

void EngineRouter::removeAlias(const std::string& name) { m_plain.removeAlias(name); }

std::string EngineRouter::resolveDatabase(const std::string& databaseName) const
{
    // The const_cast lets a const query load the server engine lazily, since server() writes
    // m_server.
    if (onServer(databaseName))
        return const_cast<EngineRouter*>(this)->server().resolveDatabase(databaseName);
    return m_plain.resolveDatabase(databaseName);
}

bool EngineRouter::tableExists(const std::string& databaseName, const std::string& tableName) const
{
    if (onServer(databaseName))
        return const_cast<EngineRouter*>(this)->server().tableExists(databaseName, tableName);
    // A local query goes to the plain engine alone, without either()'s cipher fallback.
    return m_plain.tableExists(databaseName, tableName);
}

void EngineRouter::createTable(const std::string& databaseName, const std::string& tableName,
                               const TableSchema& schema)
{
    if (onServer(databaseName))
        return server().createTable(databaseName, tableName, schema);
    // A new local table is always created by the plain engine; protecting it is a separate
    // protectTable call, which goes to the cipher engine.
    m_plain.createTable(databaseName, tableName, schema);
}

void EngineRouter::renameTable(const std::string& databaseName, const std::string& from, const std::string& to)
{
    if (onServer(databaseName))
        return server().renameTable(databaseName, from, to);
    // Local calls on an existing table go through either(), so a protected table is reached
    // through the cipher engine and the passwords it holds.
    either([&](Engine& e) { e.renameTable(databaseName, from, to); });
}

void EngineRouter::dropTable(const std::string& databaseName, const std::string& tableName)
{
    if (onServer(databaseName))
        return server().dropTable(databaseName, tableName);
    either([&](Engine& e) { e.dropTable(databaseName, tableName); });
}

std::unique_ptr<Table> EngineRouter::openTable(const std::string& databaseName, const std::string& tableName,
                                               OpenMode mode)
{
    if (onServer(databaseName))
        return server().openTable(databaseName, tableName, mode);
    // The Table comes from whichever engine answered, the plain one or the cipher one.
    return either([&](Engine& e) { return e.openTable(databaseName, tableName, mode); });
}

void EngineRouter::setPicture(const std::string& databaseName, const std::string& tableName,
                              const std::string& field, const std::string& picture)
{
    if (onServer(databaseName))
        return server().setPicture(databaseName, tableName, field, picture);
    either([&](Engine& e) { e.setPicture(databaseName, tableName, field, picture); });
}

std::vector<std::string> EngineRouter::checkTable(const std::string& databaseName, const std::string& tableName)
{
    if (onServer(databaseName))
        return server().checkTable(databaseName, tableName);
    return either([&](Engine& e) { return e.checkTable(databaseName, tableName); });
}

// A password given during the run may be a protected table's or a
// server's. Both engines learn it now: a password given before any server
// was reached is kept for the first server the program reaches.
void EngineRouter::addPassword(const std::string& password)
{
    // The cipher engine is told first; if the server library then fails to load, the cipher engine
    // already holds the password when the error leaves here.
    cipher().addPassword(password);
    server().addPassword(password);
}

void EngineRouter::removePassword(const std::string& password)
{
    // Only an engine already loaded is told: one not yet loaded was never given a password, and
    // this call must not load it.
    if (m_cipher)
        m_cipher->removePassword(password);
    if (m_server)
        m_server->removePassword(password);
}

void EngineRouter::removeAllPasswords()
{
    if (m_cipher)
        m_cipher->removeAllPasswords();
    if (m_server)
        m_server->removeAllPasswords();
}

bool EngineRouter::tableProtected(const std::string& databaseName, const std::string& tableName) const
{
    if (onServer(databaseName))
        return const_cast<EngineRouter*>(this)->server().tableProtected(databaseName, tableName);
    // As in tableExists, the plain engine alone answers for a local table.
    return m_plain.tableProtected(databaseName, tableName);
}

void EngineRouter::protectTable(const std::string& databaseName, const std::string& tableName,
                                const std::string& password)
{
    if (onServer(databaseName))
        return server().protectTable(databaseName, tableName, password);
    // Local protection goes straight to the cipher engine, loading it; the plain engine is never
    // asked.
    cipher().protectTable(databaseName, tableName, password);
}

void EngineRouter::unprotectTable(const std::string& databaseName, const std::string& tableName)
{
    if (onServer(databaseName))
        return server().unprotectTable(databaseName, tableName);
    cipher().unprotectTable(databaseName, tableName);
}

void EngineRouter::protectTableLike(const std::string& databaseName, const std::string& tableName,
                                    const std::string& keyDatabase, const std::string& keyTable)
{
    // A record kept beside a server's library is a local file; the server's
    // table has no password to lend it.
    if (onServer(databaseName))
        return server().protectTableLike(databaseName, tableName, keyDatabase, keyTable);
    // Lending a server table's password to a local table is refused before any local engine is
    // loaded; the key table's name goes into the error's details.
    if (onServer(keyDatabase))
        throw EngineError(code::NotOnServer, "A table on a server has no password to lend", {"Table: " + keyTable});
    // Both tables are local here, so the cipher engine handles the pair.
    cipher().protectTableLike(databaseName, tableName, keyDatabase, keyTable);
}

}  // namespace storage
