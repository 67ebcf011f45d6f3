#pragma once
// The layout of a table file: one SQLite database per table.
//
//   tess_table(key PRIMARY KEY, value)   format = "tessalind-table", version,
//                                        rows = the number of rows (kept by
//                                        every write, so counting costs nothing),
//                                        version 3: collation = the locale whose
//                                        order the keys follow, collator = the
//                                        version of ICU's collator that made them
//   tess_fields(number, name, type, size, required)   number from 1, field order
//   tess_indexes(number, name, fields, case_insensitive, is_unique)
//                                        fields: field numbers, comma-separated
//   tess_pictures(field, picture)        field: a field number
//   tess_rows(id, pos, vN.., kN.., cN..) the rows
//   tess_memoN(id, bytes)                version 2: memo field N of each row
//   tess_blocks(first, rows)             version 2: row numbers (RowBlocks)
//   tess_orderN(key, pos, rows)          row numbers in the order of index N
//                                        (OrderBlocks), with their triggers;
//                                        made by a read-write opening where
//                                        missing, so not tied to a version
//
// Rows: `id` names a row for its life (AUTOINCREMENT: never reused); `pos`
// orders the table (unique; stored order, with gaps so that a row inserted
// before another takes a place between its neighbours). Column vN holds field
// N: strings as TEXT (UTF-8), integers as INTEGER; a blank field, and an
// empty string, is NULL. A field that some case-insensitive index covers has
// a column kN with its sort key at the secondary strength (Collation), one
// that a case-sensitive index covers a column cN with its key at the
// tertiary strength; each index is a SQLite index over those columns (then
// `pos`, so that the first match in table order is found without a scan),
// and the keys, BLOBs, compare as bytes. Versions 1 and 2 had no collation:
// kN held the text lower-cased by a fold of their own, and a case-sensitive
// index ordered by vN itself; such keys are made again (Keys::Collated) by
// the upgrade, or, where the file cannot be written, in a copy of the rows
// the opening keeps to itself.
//
// Memos: in version 2 each memo field has a table of its own, keyed by the
// row's id, holding the bytes as they are; a blank memo has no entry. So the
// rows stay small, and a search through a string field reads the strings and
// never a memo. Version 1 kept memos in tess_rows as BLOB column vN and had
// no row blocks. A read-write opening that has a file of an older version to
// itself upgrades it in place, in one transaction.
#include "platform/storage/common/collation.h"
#include "platform/storage/common/storage.h"

#include <optional>
#include <string>
#include <vector>

namespace storage {

class SqliteDb;

class TableLayout {
public:
    static constexpr int kCurrentVersion = 3;
    // How the key columns order the rows: by the collation (version 3), or
    // by the older versions' folded text and values.
    enum class Keys { Folded, Collated };

    explicit TableLayout(TableSchema schema, int version = kCurrentVersion);

    const TableSchema& schema() const { return m_schema; }
    int version() const { return m_version; }
    Keys keys() const { return m_keys; }
    // The same file's layout with keys made by the collation: what a copy of
    // an older file's rows with its keys made again looks like.
    TableLayout withCollatedKeys() const;
    // Memos kept in tables of their own, and row blocks kept for row numbers.
    bool memosApart() const { return m_version >= 2; }
    bool hasRowBlocks() const { return m_version >= 2; }
    std::size_t fieldCount() const { return m_schema.fields.size(); }
    int fieldIndex(const std::string& name) const;  // -1 when absent; names compare ignoring ASCII case
    static bool sameName(const std::string& a, const std::string& b);  // ignoring ASCII case

    bool isMemo(std::size_t field) const { return m_schema.fields[field].type == FieldType::Memo; }
    // Whether the field's value is a column of tess_rows.
    bool inRow(std::size_t field) const { return !(memosApart() && isMemo(field)); }
    static std::string valueColumn(std::size_t field) { return "v" + std::to_string(field + 1); }
    static std::string memoTable(std::size_t field) { return "tess_memo" + std::to_string(field + 1); }
    // What reads the field's value in a statement over tess_rows.
    std::string valueExpression(std::size_t field) const;
    // Whether the field has a key column for indexes of that case rule.
    bool hasKeyColumn(std::size_t field, bool caseInsensitive) const;
    // The key column of a field: kN (case-insensitive: its key, or folded
    // text) or cN (case-sensitive; Keys::Collated only).
    static std::string keyColumn(std::size_t field, bool caseInsensitive)
    {
        return (caseInsensitive ? "k" : "c") + std::to_string(field + 1);
    }
    // The strength a key column of that case rule is made at.
    static Collation::Strength keyStrength(bool caseInsensitive)
    {
        return caseInsensitive ? Collation::Strength::Secondary : Collation::Strength::Tertiary;
    }
    // The column of tess_rows that orders the table by `index`: the field's
    // key column for its case rule (with Keys::Folded, its value for a
    // case-sensitive index); nullopt for an index that cannot order the
    // table (only one of one string field can).
    std::optional<std::string> orderColumn(const IndexDef& index) const;
    // The columns of tess_rows after id and pos, in the order create() makes
    // them: each field's value when it is kept in the row, then its key columns.
    std::vector<std::string> rowColumns() const;
    // The key columns of rowColumns(), each with the field and case rule it is made for.
    struct KeyColumn {
        std::string name;
        std::size_t field = 0;
        bool caseInsensitive = true;
    };
    std::vector<KeyColumn> keyColumns() const;

    // "id, pos, <each field's value>" with NULL in place of memos when they
    // are skipped.
    std::string selectList(Memos memos) const;

    // Checks a schema before a table is made of it (InvalidSchema).
    static void validate(const TableSchema& schema);
    // Creates the tables of an empty file and records the schema, with the
    // version of the collator that will make its keys.
    void create(SqliteDb& db, const std::string& collatorVersion) const;
    // The SQLite index of each of the schema's indexes, over its key columns.
    void createIndexes(SqliteDb& db) const;
    // What the file records of its keys: the collator's version (empty for
    // a file of an older version, whose keys no collator made).
    static std::string collatorVersion(SqliteDb& db);
    // The layout a file records, its tables checked against it (BadFile, with
    // the detail of what does not fit, when it is not a table file).
    static TableLayout read(SqliteDb& db);
    // The layout a file records, its tables not yet looked at (BadFile when
    // the file records none).
    static TableLayout recorded(SqliteDb& db);
    // What differs between the file's tables and what this layout needs, one
    // line each; empty when nothing does.
    std::vector<std::string> structureProblems(SqliteDb& db) const;
    // Brings a file of an older version to the current one, its keys made
    // again by `keys` (through the connection's tess_key function, which
    // must be the collator whose version is `collatorVersion`). Runs inside
    // the caller's write transaction on a connection nobody else shares.
    void upgrade(SqliteDb& db, const std::string& collatorVersion) const;
    // Makes every key column again from the values, and records
    // `collatorVersion`; the order blocks are the caller's. Inside the
    // caller's write transaction.
    void remakeKeys(SqliteDb& db, const std::string& collatorVersion) const;
    // The call of the SQL function that makes a key column's keys from
    // an expression giving the field's value.
    static std::string keyExpression(const KeyColumn& key, const std::string& value);

private:
    // Makes tess_rows again without the given column definitions (", vN TYPE").
    static void rebuildRowsWithout(SqliteDb& db, const std::vector<std::string>& columns, const TableLayout& target);

    TableSchema m_schema;
    int m_version;
    Keys m_keys;
};

}  // namespace storage
