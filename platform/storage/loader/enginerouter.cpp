#include "platform/storage/loader/enginerouter.h"

#include "platform/storage/loader/engineloader.h"

namespace storage {

EngineRouter::EngineRouter(Engine& plain, std::string cipherLibrary)
    : m_plain(plain), m_cipherLibrary(std::move(cipherLibrary))
{
}

Engine& EngineRouter::cipher()
{
    if (!m_cipher)
        m_cipher = EngineLoader::load({m_cipherLibrary});
    return *m_cipher;
}

template <class Call>
auto EngineRouter::either(Call call) -> decltype(call(std::declval<Engine&>()))
{
    try {
        return call(m_plain);
    } catch (const EngineError& e) {
        if (e.code() != code::InsufficientRights)
            throw;
    }
    return call(cipher());
}

std::map<std::string, std::string> EngineRouter::aliases() const { return m_plain.aliases(); }

bool EngineRouter::usingDefaultConfiguration() const { return m_plain.usingDefaultConfiguration(); }

void EngineRouter::setAlias(const std::string& name, const std::string& directory)
{
    m_plain.setAlias(name, directory);
}

void EngineRouter::removeAlias(const std::string& name) { m_plain.removeAlias(name); }

std::string EngineRouter::resolveDatabase(const std::string& databaseName) const
{
    return m_plain.resolveDatabase(databaseName);
}

bool EngineRouter::tableExists(const std::string& databaseName, const std::string& tableName) const
{
    return m_plain.tableExists(databaseName, tableName);
}

void EngineRouter::createTable(const std::string& databaseName, const std::string& tableName,
                               const TableSchema& schema)
{
    m_plain.createTable(databaseName, tableName, schema);
}

void EngineRouter::renameTable(const std::string& databaseName, const std::string& from, const std::string& to)
{
    either([&](Engine& e) { e.renameTable(databaseName, from, to); });
}

void EngineRouter::dropTable(const std::string& databaseName, const std::string& tableName)
{
    either([&](Engine& e) { e.dropTable(databaseName, tableName); });
}

std::unique_ptr<Table> EngineRouter::openTable(const std::string& databaseName, const std::string& tableName,
                                               OpenMode mode)
{
    return either([&](Engine& e) { return e.openTable(databaseName, tableName, mode); });
}

void EngineRouter::setPicture(const std::string& databaseName, const std::string& tableName,
                              const std::string& field, const std::string& picture)
{
    either([&](Engine& e) { e.setPicture(databaseName, tableName, field, picture); });
}

std::vector<std::string> EngineRouter::checkTable(const std::string& databaseName, const std::string& tableName)
{
    return either([&](Engine& e) { return e.checkTable(databaseName, tableName); });
}

void EngineRouter::addPassword(const std::string& password) { cipher().addPassword(password); }

void EngineRouter::removePassword(const std::string& password)
{
    if (m_cipher)
        m_cipher->removePassword(password);
}

void EngineRouter::removeAllPasswords()
{
    if (m_cipher)
        m_cipher->removeAllPasswords();
}

bool EngineRouter::tableProtected(const std::string& databaseName, const std::string& tableName) const
{
    return m_plain.tableProtected(databaseName, tableName);
}

void EngineRouter::protectTable(const std::string& databaseName, const std::string& tableName,
                                const std::string& password)
{
    cipher().protectTable(databaseName, tableName, password);
}

void EngineRouter::unprotectTable(const std::string& databaseName, const std::string& tableName)
{
    cipher().unprotectTable(databaseName, tableName);
}

void EngineRouter::protectTableLike(const std::string& databaseName, const std::string& tableName,
                                    const std::string& keyDatabase, const std::string& keyTable)
{
    cipher().protectTableLike(databaseName, tableName, keyDatabase, keyTable);
}

}  // namespace storage
