#pragma once
// The storage engine as the program sees it.
//
// The engine itself is a shared library (libtessalind-engine.so) loaded at the
// first call of Engine::instance(); this header is the program's side of it and
// hides the library's C interface. Nothing here knows of the program's tables:
// a table is a file of typed fields, stored rows in table order, secondary
// indexes and picture masks.
//
// Contract shared by every call:
//  - Errors are raised as EngineError (engine code, text, context lines), or as
//    EngineInitError when the library cannot be loaded or started.
//  - A row is named by its RowId: stable for the row's life, never reused in a
//    table, and usable as a bookmark across processes.
//  - Table order is stored order: a row inserted before another stays there, an
//    appended row goes to the end. Nothing here loads a whole table. Going to
//    the first or last row, moving, counting, row numbers, going to a row
//    number, and locate on a field an index covers cost about the same on
//    1,000 rows as on 100,000: bench/bench_table measures each, and none
//    costs twice as much on the larger table. Locate on a string field no
//    index covers reads that field of every row up to the match, and never a
//    memo: its cost grows with the rows, not with the texts' length (100,000
//    texts of 5 KB cost what 100,000 of one line do). A table of the older
//    layout (tablelayout.h) counts the rows before a row for its number, and
//    keeps its memos in the rows, until a read-write opening that has it
//    alone upgrades it.
//  - Every write (insert, update, remove) is one durable transaction: once the
//    call returns, the row survives the death of the process.
//  - Every read sees the latest committed state of the file, including changes
//    made by other processes, read-only openings included.
//  - Every EngineError about a table names it in its context lines: the alias
//    ("Alias: ...") or the directory ("Directory: ...") it was reached by, then
//    what the driver has: the file ("File: ...") of a table in a directory,
//    the server ("Server: ...", never with a password) and the table
//    ("Table: ...") of one on a server; then any detail.
//  - An alias leads to a directory (the local engine) or to a server
//    (ServerAddress); the program's side routes each call by it. What only
//    a file has (protection by a password, a file to check) is refused for
//    a server's table with NotOnServer.

#include "platform/core/exception.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace storage {

// Engine error codes the program reacts to. Others may be raised; their code
// and text are shown as they are.
namespace code {
constexpr std::uint16_t AliasNotFound = 0x2501;
constexpr std::uint16_t TableNotFound = 0x2502;
constexpr std::uint16_t TableReadOnly = 0x2604;   // open again read-only
constexpr std::uint16_t RowLocked = 0x2901;       // another process holds the row
constexpr std::uint16_t InsufficientRights = 0x2902;
constexpr std::uint16_t RowDeleted = 0x2205;      // another process deleted the row
constexpr std::uint16_t ValueTooLong = 0x2E01;    // a string longer than its field
constexpr std::uint16_t BadFile = 0x2102;         // not a table file, or damaged
// Further codes of the engine, for callers that want to tell them apart.
constexpr std::uint16_t FileError = 0x2101;       // a file could not be read or written
constexpr std::uint16_t ParadoxTable = 0x2103;    // a table in the Paradox format, to be brought over first
constexpr std::uint16_t TableExists = 0x2503;
constexpr std::uint16_t FieldNotFound = 0x2504;
constexpr std::uint16_t IndexNotFound = 0x2505;
constexpr std::uint16_t KeyViolation = 0x2601;    // a unique index refused the row
constexpr std::uint16_t TableBusy = 0x2903;       // another process kept the file busy too long
constexpr std::uint16_t InvalidValue = 0x2E02;    // not UTF-8, not an integer, wrong field count
constexpr std::uint16_t InvalidSchema = 0x2E03;   // a field, index or picture definition
constexpr std::uint16_t InvalidPicture = 0x2E04;
constexpr std::uint16_t InvalidConfiguration = 0x2E05;
constexpr std::uint16_t NotOnServer = 0x2E06;     // what only a table in a directory has
// A library on a server.
constexpr std::uint16_t ServerUnreachable = 0x2D01;  // no connection could be made
constexpr std::uint16_t ConnectionLost = 0x2D02;     // the connection broke during a call
constexpr std::uint16_t ServerError = 0x2D03;        // the server refused a statement
}  // namespace code

// Codes of EngineInitError: why the library could not be used.
namespace initcode {
constexpr std::uint16_t LibraryNotFound = 0x3E01;
constexpr std::uint16_t LibraryNotLoadable = 0x3E02;  // found, but the loader refused it
constexpr std::uint16_t NoEntryPoint = 0x3E03;
constexpr std::uint16_t WrongVersion = 0x3E04;
}  // namespace initcode

class EngineError : public Exception {
public:
    // message() is the text followed by each context line on a line of its own;
    // when text is empty the text is "Database engine error $XXXX".
    EngineError(std::uint16_t code, std::string text, std::vector<std::string> context = {});
    std::uint16_t code() const { return m_code; }
    const std::string& text() const { return m_text; }
    const std::vector<std::string>& context() const { return m_context; }

private:
    std::uint16_t m_code;
    std::string m_text;
    std::vector<std::string> m_context;
};

// "An error occurred while attempting to initialize the database engine (error $XXXX)"
class EngineInitError : public Exception {
public:
    explicit EngineInitError(std::uint16_t code);
    std::uint16_t code() const { return m_code; }

private:
    std::uint16_t m_code;
};

enum class FieldType { String, Memo, Integer };
// The type's name in messages: "String", "Memo", "Integer".
const char* fieldTypeName(FieldType type);

struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    int size = 0;          // characters for String; bytes kept in the row for Memo
    bool required = false;
};

struct IndexDef {
    std::string name;
    std::vector<std::string> fields;
    bool caseInsensitive = true;
    bool unique = false;
};

// A stored picture validity check: the field's value as text must match
// `picture` (the Paradox picture language).
struct PictureDef {
    std::string field;
    std::string picture;
};

struct TableSchema {
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
    std::vector<PictureDef> pictures;
    // The locale whose dictionary order the indexes follow ("pt_BR", "sv",
    // "el"): the Unicode Collation Algorithm with its tailoring, by ICU. A
    // table records it at its creation, where an empty name stands for the
    // root order (no language's tailoring); a table of an older version,
    // which recorded none, reads as "root".
    std::string collation;
};

// A field's value: nullopt is "no value" (a blank field). Strings are UTF-8;
// a memo is its stored bytes as they are; an integer is its decimal text.
using Value = std::optional<std::string>;

// The most bytes a value holds: SQLite stores no row longer than
// 1,000,000,000 bytes, and this leaves room for the rest of the row. A
// longer value is refused (ValueTooLong) before anything is written; a
// caller reading a value from elsewhere can refuse it before reading it whole.
constexpr std::int64_t kMaxValueBytes = 999'000'000;
using RowId = std::int64_t;

struct Row {
    RowId id = 0;
    std::vector<Value> values;  // one per field, in field order
};

// Whether rows read for navigation carry their memo values. A grid showing a
// window of rows does not need them; the current row of a cursor does.
enum class Memos { Load, Skip };

enum class OpenMode { ReadWrite, ReadOnly };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // a value matches when the field's value begins with it
};

class Table {
public:
    virtual ~Table() = default;

    virtual const std::string& name() const = 0;      // as opened: "Memorizar.DB"
    // Where the table lives, as lines a listing shows: "File: /home/ana/textos/Memorizar.DB",
    // or "Server: postgresql://escola.example/poemas" and "Table: tessalind.\"Memorizar.DB\"".
    virtual std::vector<std::string> place() const = 0;
    virtual bool readOnly() const = 0;
    virtual const TableSchema& schema() const = 0;

    virtual std::int64_t rowCount() const = 0;
    // A number that changes whenever the rows may have changed since it was
    // last asked: a write through this opening, or one another process
    // committed. What a caller derived from the rows stays good while it
    // stays the same.
    virtual std::uint64_t dataVersion() const = 0;

    virtual std::optional<Row> first(Memos memos = Memos::Load) const = 0;
    virtual std::optional<Row> last(Memos memos = Memos::Load) const = 0;
    virtual std::optional<Row> read(RowId id, Memos memos = Memos::Load) const = 0;  // nullopt: gone
    // The rows of `ids` that still exist, in the order of `ids`: one read for
    // rows that lie apart in the table.
    virtual std::vector<Row> readRows(const std::vector<RowId>& ids, Memos memos = Memos::Skip) const = 0;
    // As read(), but a row that is gone raises RowDeleted.
    virtual Row require(RowId id, Memos memos = Memos::Load) const = 0;
    // Up to `count` rows after (or before) `id` in table order, nearest first.
    // `id` itself need not exist any more: its place in the order is kept.
    virtual std::vector<Row> after(RowId id, int count, Memos memos = Memos::Skip) const = 0;
    virtual std::vector<Row> before(RowId id, int count, Memos memos = Memos::Skip) const = 0;
    // The row `n` places away from `id` (n may be negative), or the last (first)
    // row when the table ends first; `moved` gets the places actually moved.
    virtual std::optional<Row> skip(RowId id, std::int64_t n, std::int64_t* moved,
                                    Memos memos = Memos::Load) const = 0;
    // The length in bytes of a row's value of field `field` (an index), found
    // without reading the value: a listing of memos need not load them. 0
    // for a blank value; nullopt when the row is gone.
    virtual std::optional<std::int64_t> valueSize(RowId id, int field) const = 0;
    // The same for the rows of `ids`, in their order, found in one read: a
    // listing asks a batch of rows at a time.
    virtual std::vector<std::optional<std::int64_t>> valueSizes(const std::vector<RowId>& ids, int field) const = 0;
    // 1-based sequence number of a row in table order, and its inverse.
    virtual std::int64_t rowNumber(RowId id) const = 0;
    virtual std::optional<Row> rowAt(std::int64_t number, Memos memos = Memos::Load) const = 0;

    // The order every read above follows: the index named (case-insensitive),
    // or stored order for an empty name. In an index's order rows sort by its
    // key in the table's collation, at the secondary strength for a
    // case-insensitive index (case aside, accents kept) and the tertiary for
    // a case-sensitive one; rows without a key first, equal keys in stored
    // order; a written row takes its key's place. Only an index of one
    // string field orders (InvalidSchema); an unknown name raises
    // IndexNotFound. Each opening starts in stored order.
    //
    // Keys made by another version of ICU's collator are made again by a
    // read-write opening, in one transaction; a read-only opening (or one
    // that cannot write them now) orders a copy of the rows of its own,
    // kept in memory and made again when another program writes.
    virtual void setOrder(const std::string& indexName) = 0;
    virtual const std::string& order() const = 0;  // the index's name as defined, or empty
    // In an index's order: the first row whose key is at or after `key` by
    // the index's collation; nullopt when every key sorts before it. In
    // stored order: InvalidValue.
    virtual std::optional<Row> seek(const std::string& key, Memos memos = Memos::Load) const = 0;

    // The first row in table order (after `after` when given) whose fields
    // match; in an index's order, the first in that order.
    // `fields` are field indexes; `values` the values sought, one per field.
    // Strings compare by the table's collation, at the secondary strength
    // with caseInsensitive and at the tertiary without; partialKey asks for
    // the values that begin with the one sought at that strength ("águ"
    // begins "Água viva" without regard to case, not "aguardente"). Memos
    // and integers compare as their bytes, letters' case folded with
    // caseInsensitive.
    virtual std::optional<RowId> locate(const std::vector<int>& fields,
                                        const std::vector<std::string>& values,
                                        LocateOptions options,
                                        std::optional<RowId> after = std::nullopt) const = 0;

    // Writes. A string longer than its field raises ValueTooLong; a string
    // that is not UTF-8 or holds a line break, an integer that is not a
    // whole number, InvalidValue (RowValues). A required field without a
    // value is the cursor's business, which checks it first; a table on a
    // server refuses it too (InvalidValue), as its columns say, so that no
    // other client of the server stores such a row either.
    // `before` nullopt appends at the end.
    virtual RowId insert(std::optional<RowId> before, const std::vector<Value>& values) = 0;
    virtual void update(RowId id, const std::vector<Value>& values) = 0;  // RowDeleted, RowLocked
    virtual void remove(RowId id) = 0;                                    // RowDeleted, RowLocked

    // Row locks between processes; a lock another process holds raises
    // RowLocked. Locks go when unlocked, when the table is closed, or when the
    // process dies. An update or remove of a row this table has not locked
    // takes the row's lock for its length, so no other process can start to
    // edit a row while it changes or goes; remove releases the row's lock.
    virtual void lock(RowId id) = 0;
    virtual void unlock(RowId id) = 0;

    // Groups the writes that follow into one transaction, so that they land
    // together: nothing of them is seen by another opening, or survives the
    // death of the process, until commitWrites() returns; rollbackWrites()
    // (or closing the table first) drops them all. A write that fails
    // inside the group leaves nothing of itself and the group goes on.
    // Meanwhile other programs read the table as it was, and their writes
    // wait for the group (TableBusy when it lasts too long). Not nested
    // (InvalidValue); a read-only table refuses (TableReadOnly).
    virtual void beginWrites() = 0;
    virtual void commitWrites() = 0;
    virtual void rollbackWrites() = 0;

    // Other programs' writes, told as they come, so that a cursor can
    // follow them without reading the table to find out. A table that can
    // tell them (one on a server) starts listening at the first call and
    // gives a descriptor, the same for the table's life, that turns
    // readable when something waits for takeChanges(); -1 for a table that
    // tells none (one in a directory: its cursor sees other programs'
    // writes at the next read, and dataVersion() says when there were some).
    virtual int watchChanges() = 0;
    // Reads what waits, without blocking, and says whether another program
    // committed a write to this table since the last call: this opening's
    // own writes are not told. Also true when notices may have been missed
    // (the listening connection was made again), never raises: a listening
    // connection lost is made again when it can be, here or at the table's
    // next call, and meanwhile nothing is told.
    virtual bool takeChanges() = 0;
};

class Engine {
public:
    // Loads and starts the engine library at the first call (EngineInitError).
    static Engine& instance();
    virtual ~Engine() = default;

    // Aliases of the configuration: name -> place, a directory or a server's
    // connection URI (ServerAddress). With no configuration file the built-in
    // default holds "Tessalind" over the XDG data directory.
    virtual std::map<std::string, std::string> aliases() const = 0;
    virtual bool usingDefaultConfiguration() const = 0;
    virtual void setAlias(const std::string& name, const std::string& place) = 0;
    virtual void removeAlias(const std::string& name) = 0;
    // The directory of a database name: an alias, or itself when it has ':'
    // or '/'. NotOnServer for a server's alias or URI, which has none.
    virtual std::string resolveDatabase(const std::string& databaseName) const = 0;

    virtual bool tableExists(const std::string& databaseName, const std::string& tableName) const = 0;
    virtual void createTable(const std::string& databaseName, const std::string& tableName,
                             const TableSchema& schema) = 0;
    // Gives a table another name in its directory, in one step: a reader sees
    // either no table `to` or the whole of it. Refuses (TableExists) when `to`
    // exists, and (TableBusy) when the table is open anywhere.
    virtual void renameTable(const std::string& databaseName, const std::string& from, const std::string& to) = 0;
    // Deletes a table with its side files; TableBusy when it is open anywhere.
    virtual void dropTable(const std::string& databaseName, const std::string& tableName) = 0;
    virtual std::unique_ptr<Table> openTable(const std::string& databaseName,
                                             const std::string& tableName, OpenMode mode) = 0;
    virtual void setPicture(const std::string& databaseName, const std::string& tableName,
                            const std::string& field, const std::string& picture) = 0;
    // Integrity problems of a table file, one line each; empty when sound.
    virtual std::vector<std::string> checkTable(const std::string& databaseName,
                                                const std::string& tableName) = 0;

    // Protected tables. A protected table's file is encrypted with a key
    // derived from its password; opening it tries the passwords given during
    // this run, and raises InsufficientRights when none fits. Passwords are
    // kept in memory only and wiped when removed and when the process ends.
    virtual void addPassword(const std::string& password) = 0;
    virtual void removePassword(const std::string& password) = 0;
    virtual void removeAllPasswords() = 0;
    // Whether the table's file is encrypted (no password needed to tell).
    virtual bool tableProtected(const std::string& databaseName, const std::string& tableName) const = 0;
    // Encrypts the table with `password` (not empty: InvalidValue), or gives
    // a protected table a new password; unprotectTable writes it back plain.
    // Both write the whole table apart, where no other program can open it,
    // and rename it over the table only when complete, so that an
    // interruption leaves the old one whole and no copy behind. TableBusy when the table is open anywhere; a protected
    // table needs one of this run's passwords (InsufficientRights).
    virtual void protectTable(const std::string& databaseName, const std::string& tableName,
                              const std::string& password) = 0;
    virtual void unprotectTable(const std::string& databaseName, const std::string& tableName) = 0;
    // Encrypts the table as protectTable does, with the password of this run
    // that opens the protected table keyTable (or gives it that password):
    // what a program keeps about a protected table can be kept as safe as
    // the table itself, and the password never leaves the engine.
    // InvalidValue when keyTable is not protected; InsufficientRights when
    // no password of this run opens it.
    virtual void protectTableLike(const std::string& databaseName, const std::string& tableName,
                                  const std::string& keyDatabase, const std::string& keyTable) = 0;
};

}  // namespace storage
