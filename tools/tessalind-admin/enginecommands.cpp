// The storage engine's own commands: its aliases, and tables as files.
#include "tools/tessalind-admin/command.h"

#include "platform/core/exception.h"
#include "platform/storage/common/secret.h"
#include "platform/storage/common/serveraddress.h"
#include "platform/storage/common/storage.h"
#include "tools/tessalind-admin/passwordprompt.h"

#include <iostream>

namespace {

using storage::Engine;
using storage::ServerAddress;

const AdminCommand aliasList{
    "alias list", "",
    "the engine's aliases, a line each: name, driver (local or postgresql) and place (directory or server), "
    "tab-separated",
    [](const std::vector<std::string>& args) {
        // A count of 0 rejects any word at all, and any "--" option, before the engine is touched.
        expectArgs(args, 0, aliasList);
        Engine& engine = Engine::instance();
        // This note goes to standard error, so standard output holds only the tab-separated alias
        // lines a script reads.
        if (engine.usingDefaultConfiguration())
            std::cerr << "(no configuration file: the built-in default)\n";
        for (const auto& [name, place] : engine.aliases())
            std::cout << name << '\t' << ServerAddress::driverName(ServerAddress::driverOf(place)) << '\t'
                      << ServerAddress::shown(place) << '\n';
        return 0;
    }};

const AdminCommand aliasSet{"alias set", "NAME DIRECTORY|postgresql://SERVER/DATABASE",
                            "define an alias over a directory or a database on a PostgreSQL server (a libpq "
                            "connection URI, without a password), or move it elsewhere",
                            [](const std::vector<std::string>& args) {
                                // Exactly a name and a place. The same call defines a new alias or
                                // moves an existing one.
                                expectArgs(args, 2, aliasSet);
                                Engine::instance().setAlias(args[0], args[1]);
                                return 0;
                            }};

const AdminCommand aliasRemove{"alias remove", "NAME", "remove an alias (its directory and tables stay)",
                               [](const std::vector<std::string>& args) {
                                   expectArgs(args, 1, aliasRemove);
                                   Engine::instance().removeAlias(args[0]);
                                   return 0;
                               }};

// The password of a protected table is given to the engine before it is opened. The table is
// opened read-only, since this command only looks at it.
const AdminCommand tableInfo{
    "table info", "ALIAS TABLE", "the table's place (its file, or its server and name), row count, collation, fields, indexes and pictures",
    [](const std::vector<std::string>& args) {
        expectArgs(args, 2, tableInfo);
        givePasswordIfProtected(args[0], args[1]);
        const auto table = Engine::instance().openTable(args[0], args[1], storage::OpenMode::ReadOnly);
        const storage::TableSchema& schema = table->schema();
        for (const std::string& line : table->place())
            std::cout << line << '\n';
        std::cout << "Rows: " << table->rowCount() << '\n'
                  << "Collation: " << schema.collation << '\n' << "Fields:\n";
        // Fields are numbered from 1 for the reader, so the schema's field at index 2 prints as
        // "3".
        for (std::size_t i = 0; i < schema.fields.size(); ++i) {
            const storage::FieldDef& f = schema.fields[i];
            std::cout << "  " << i + 1 << '\t' << f.name << '\t' << storage::fieldTypeName(f.type) << '\t' << f.size
                      << (f.required ? "\trequired" : "") << '\n';
        }
        std::cout << "Indexes:" << (schema.indexes.empty() ? " none" : "") << '\n';
        for (const storage::IndexDef& index : schema.indexes) {
            std::cout << "  " << index.name << '\t';
            // No comma before the first field. An index over fields a and b prints "a,b".
            for (std::size_t i = 0; i < index.fields.size(); ++i)
                std::cout << (i ? "," : "") << index.fields[i];
            std::cout << (index.caseInsensitive ? "\tcase-insensitive" : "\tcase-sensitive")
                      << (index.unique ? "\tunique" : "") << '\n';
        }
        std::cout << "Pictures:" << (schema.pictures.empty() ? " none" : "") << '\n';
        for (const storage::PictureDef& p : schema.pictures)
            std::cout << "  " << p.field << '\t' << p.picture << '\n';
        return 0;
    }};

const AdminCommand tableCheck{"table check", "ALIAS TABLE",
                              "check the table file's integrity; exit status 1 naming each problem",
                              [](const std::vector<std::string>& args) {
                                  expectArgs(args, 2, tableCheck);
                                  givePasswordIfProtected(args[0], args[1]);
                                  const std::vector<std::string> problems =
                                      Engine::instance().checkTable(args[0], args[1]);
                                  // A problem-free table prints "ok" on standard output. Problems
                                  // go to standard error, a line each, and the command returns 1
                                  // instead of throwing, so every problem is listed without main's
                                  // prefix.
                                  if (problems.empty()) {
                                      std::cout << "ok\n";
                                      return 0;
                                  }
                                  for (const std::string& problem : problems)
                                      std::cerr << problem << '\n';
                                  return 1;
                              }};

const AdminCommand tableSetPicture{
    "table set-picture", "ALIAS TABLE FIELD PICTURE",
    "store a picture validity check for a field (an empty PICTURE removes it)",
    [](const std::vector<std::string>& args) {
        // An empty fourth word is still a word here, so `expectArgs` counts it, and it removes the
        // field's picture.
        expectArgs(args, 4, tableSetPicture);
        givePasswordIfProtected(args[0], args[1]);
        Engine::instance().setPicture(args[0], args[1], args[2], args[3]);
        return 0;
    }};

// Each password typed is wiped as soon as the engine has its own copy.
struct TypedPassword {
    explicit TypedPassword(const std::string& prompt) : text(readPassword(prompt)) {}
    // The destructor wipes the text even when a later step throws, such as the mismatch check
    // below, because destructors run during unwinding.
    ~TypedPassword() { storage::Secret::wipe(text.data(), text.size()); }
    // Copying is deleted, so a typed password exists only in the one string this destructor wipes.
    TypedPassword(const TypedPassword&) = delete;
    TypedPassword& operator=(const TypedPassword&) = delete;
    std::string text;
};

const AdminCommand tableProtect{
    "table protect", "ALIAS TABLE",
    "encrypt the table with a password, asked twice (or give a protected table a new one)",
    [](const std::vector<std::string>& args) {
        expectArgs(args, 2, tableProtect);
        // The current password is given first, so an already protected table can take a new one.
        // An empty new password is refused before the second prompt.
        givePasswordIfProtected(args[0], args[1]);
        const TypedPassword password("New password for " + args[1] + ": ");
        if (password.text.empty())
            throw Exception("the password is empty; the table was left as it was");
        const TypedPassword again("The new password again: ");
        if (again.text != password.text)
            throw Exception("the two passwords differ; the table was left as it was");
        // Both typed passwords are still alive here. They are wiped when the lambda returns or
        // throws.
        Engine::instance().protectTable(args[0], args[1], password.text);
        return 0;
    }};

const AdminCommand tableUnprotect{"table unprotect", "ALIAS TABLE",
                                  "decrypt a protected table, asking its password",
                                  [](const std::vector<std::string>& args) {
                                      expectArgs(args, 2, tableUnprotect);
                                      givePasswordIfProtected(args[0], args[1]);
                                      // The password given to the engine is the table's current
                                      // one, which `unprotectTable` needs to decrypt it.
                                      Engine::instance().unprotectTable(args[0], args[1]);
                                      return 0;
                                  }};

}  // namespace
