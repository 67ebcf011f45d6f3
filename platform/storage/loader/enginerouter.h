#pragma once
// The engine as the program gets it: the engine library of plain tables,
// beside it the same engine built on SQLCipher, which serves protected ones,
// and the engine of libraries on a PostgreSQL server.
//
// Each call about a table goes by the driver of its database: a server's
// connection URI, or an alias leading to one, goes to the server engine,
// loaded at its first call; anything else to the local engines. SQLCipher's
// SQLite is older than the system's, so plain tables keep the system's; the
// cipher library is loaded at the first protected table or the first
// password, and a call about a table goes to it when the plain library
// answers that the table is protected (InsufficientRights). Passwords are
// known to the cipher library, and to the server engine once it is loaded
// (a server that asks for a password answers InsufficientRights too).
#include "platform/storage/common/storage.h"

#include <string>
#include <utility>

namespace storage {

class EngineRouter : public Engine {
public:
    // `cipherLibrary`, `serverLibrary`: the paths of the cipher and server
    // engines' libraries.
    EngineRouter(Engine& plain, std::string cipherLibrary, std::string serverLibrary);

    std::map<std::string, std::string> aliases() const override;
    bool usingDefaultConfiguration() const override;
    void setAlias(const std::string& name, const std::string& place) override;
    void removeAlias(const std::string& name) override;
    std::string resolveDatabase(const std::string& databaseName) const override;

    bool tableExists(const std::string& databaseName, const std::string& tableName) const override;
    void createTable(const std::string& databaseName, const std::string& tableName,
                     const TableSchema& schema) override;
    void renameTable(const std::string& databaseName, const std::string& from, const std::string& to) override;
    void dropTable(const std::string& databaseName, const std::string& tableName) override;
    std::unique_ptr<Table> openTable(const std::string& databaseName, const std::string& tableName,
                                     OpenMode mode) override;
    void setPicture(const std::string& databaseName, const std::string& tableName, const std::string& field,
                    const std::string& picture) override;
    std::vector<std::string> checkTable(const std::string& databaseName, const std::string& tableName) override;

    void addPassword(const std::string& password) override;
    void removePassword(const std::string& password) override;
    void removeAllPasswords() override;
    bool tableProtected(const std::string& databaseName, const std::string& tableName) const override;
    void protectTable(const std::string& databaseName, const std::string& tableName,
                      const std::string& password) override;
    void unprotectTable(const std::string& databaseName, const std::string& tableName) override;
    void protectTableLike(const std::string& databaseName, const std::string& tableName,
                          const std::string& keyDatabase, const std::string& keyTable) override;

private:
    Engine& cipher();  // loads it at the first call (EngineInitError)
    Engine& server();  // as cipher()
    // Whether `databaseName` reaches a server: a connection URI, or an alias
    // of the configuration that leads to one.
    static bool onServer(const std::string& databaseName);
    // `call` on the plain engine, and on the cipher engine when the plain one
    // finds the table protected.
    template <class Call>
    auto either(Call call) -> decltype(call(std::declval<Engine&>()));

    Engine& m_plain;
    std::string m_cipherLibrary;
    Engine* m_cipher = nullptr;
    std::string m_serverLibrary;
    Engine* m_server = nullptr;
};

}  // namespace storage
