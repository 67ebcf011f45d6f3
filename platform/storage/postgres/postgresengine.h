#pragma once
// The engine of libraries on a PostgreSQL server, in its own library.
//
// A database name is an alias leading to a connection URI, or such a URI
// itself; each call connects for its length, and an open table keeps a
// connection of its own. Errors name the alias, the server (without a
// password) and the table. What only a table in a directory has (a
// directory, protection by a password) is refused with NotOnServer.
//
// Passwords given during the run are kept in memory only, tried in turn
// when a server asks for one, and wiped when removed and at the end.
#include "platform/storage/common/configuredengine.h"

#include <string>
#include <vector>

namespace storage {

class PgConnection;

class PostgresEngine : public ConfiguredEngine {
public:
    ~PostgresEngine() override;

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
    // A database name's server, with the context lines that name it in
    // errors (and the table, when one is named).
    struct Place {
        std::string uri;
        std::vector<std::string> context;
    };
    static Place place(const std::string& databaseName);
    Place tablePlace(const std::string& databaseName, const std::string& tableName) const;
    std::unique_ptr<PgConnection> connect(const Place& p) const;
    [[noreturn]] static void notOnServer(const Place& p, const std::string& what);

    std::vector<std::string> m_passwords;
};

}  // namespace storage
