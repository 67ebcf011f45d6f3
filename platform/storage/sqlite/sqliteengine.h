#pragma once
// The engine inside its library: aliases from the configuration file, one
// SQLite file per table in the directory of an alias.
//
// The configuration is read again at every call that needs an alias, so an
// alias set by the administrator tool while the program runs is seen at the
// next opening.
#include "platform/storage/common/configuredengine.h"

#include <string>
#include <vector>

namespace storage {

class SqliteEngine : public ConfiguredEngine {
public:
    SqliteEngine();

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
    // The file of a table, with the context lines that name it in errors.
    struct Place {
        std::string path;
        std::vector<std::string> context;
    };
    Place place(const std::string& databaseName, const std::string& tableName) const;
    Place existingTable(const std::string& databaseName, const std::string& tableName) const;
    // Writes the table again, encrypted with `password`, or plain when it is empty.
    static void recode(const Place& p, const std::string& password);
    // Moves a whole table file to p's name, refusing to replace a table there.
    static void putInPlace(const std::string& file, const Place& p);
};

}  // namespace storage
