/*
 * Records a table's fields, indexes, pictures and collation in tables of the SQLite file, and lays
 * its rows out as columns of tess_rows: a value column per in-row field, key columns for indexed
 * text, and a table of its own per out-of-row field. create() writes a new file; recorded() reads
 * the record back and checks it, and structureProblems() compares the actual columns and tables
 * against what that record implies (read() does both). upgrade() brings an older version to
 * kCurrentVersion in place, moving columns out with rebuildRowsWithout() and rebuilding every key,
 * index and order block. The key mode, Folded below version 3 and Collated from it, decides which
 * key columns exist and which column orders each index.
 */
#include "platform/storage/sqlite/tablelayout.h"

#include "platform/storage/sqlite/orderblocks.h"
#include "platform/storage/common/picture.h"
#include "platform/storage/common/schemarules.h"
#include "platform/storage/sqlite/rowblocks.h"
#include "platform/storage/sqlite/sqlitedb.h"

#include <algorithm>
#include <set>

namespace storage {

namespace {

// Stored under the 'format' key by create(); recorded() rejects any file whose mark differs.
constexpr const char* kFormat = "tessalind-table";
// recorded() accepts versions from this one up to kCurrentVersion inclusive.
constexpr int kOldestVersion = 1;

// ASCII-only: bytes outside A-Z stay as they are, so two names differing only in non-ASCII case do
// not match.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

// The SQL type of a field's in-row value column; the empty string only for a value outside the
// three cases.
std::string sqlType(FieldType type)
{
    switch (type) {
    case FieldType::String: return "TEXT";
    case FieldType::Memo: return "BLOB";
    case FieldType::Integer: return "INTEGER";
    }
    return "";
}

// Never returns, so each caller's checks stop at the first failure.
[[noreturn]] void badFile(SqliteDb& db, const std::string& what)
{
    db.raise(code::BadFile, "The file is not a table or it is damaged", {"Detail: " + what});
}

// Exact name, tables only: an index of that name does not count.
bool tableExists(SqliteDb& db, const std::string& name)
{
    Statement st = db.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    st.bindText(1, name);
    return st.step() && st.integer(0) == 1;
}

}  // namespace

// Files before version 3 keep folded keys. For example, version 2 gives Folded, so a
// case-sensitive index sorts the value column itself.
TableLayout::TableLayout(TableSchema schema, int version)
    : m_schema(std::move(schema)), m_version(version), m_keys(version >= 3 ? Keys::Collated : Keys::Folded)
{
}

// Only the key mode changes; the version stays, so what gets recorded is unchanged.
TableLayout TableLayout::withCollatedKeys() const
{
    TableLayout out(*this);
    out.m_keys = Keys::Collated;
    return out;
}

bool TableLayout::sameName(const std::string& a, const std::string& b) { return SchemaRules::sameName(a, b); }

// First field whose name matches ignoring ASCII case, or -1 when none does.
int TableLayout::fieldIndex(const std::string& name) const
{
    const std::string wanted = lower(name);
    for (std::size_t i = 0; i < m_schema.fields.size(); ++i)
        if (lower(m_schema.fields[i].name) == wanted)
            return int(i);
    return -1;
}

// A case-insensitive index always gets a key column for each of its fields; a case-sensitive one
// gets them only under collated keys. The index names its fields as written, so the match ignores
// ASCII case.
bool TableLayout::hasKeyColumn(std::size_t field, bool caseInsensitive) const
{
    if (!caseInsensitive && m_keys == Keys::Folded)
        return false;
    const std::string name = lower(m_schema.fields[field].name);
    for (const IndexDef& index : m_schema.indexes)
        if (index.caseInsensitive == caseInsensitive)
            for (const std::string& f : index.fields)
                if (lower(f) == name)
                    return true;
    return false;
}

// For an out-of-row field, a correlated subquery on the row id, so the expression is valid only in
// a query over tess_rows; a row without a memo gives NULL.
std::string TableLayout::valueExpression(std::size_t field) const
{
    if (inRow(field))
        return valueColumn(field);
    return "(SELECT bytes FROM " + memoTable(field) + " WHERE id = tess_rows.id)";
}

// Only a one-field index over a String field gets an order column: a case-sensitive index under
// folded keys orders the value column itself, any other the field's key column.
std::optional<std::string> TableLayout::orderColumn(const IndexDef& index) const
{
    const int field = index.fields.size() == 1 ? fieldIndex(index.fields.front()) : -1;
    if (field < 0 || m_schema.fields[std::size_t(field)].type != FieldType::String)
        return std::nullopt;
    if (!index.caseInsensitive && m_keys == Keys::Folded)
        return valueColumn(std::size_t(field));
    return keyColumn(std::size_t(field), index.caseInsensitive);
}

// Per field, the case-insensitive key first, the same order rowColumns() and create() use.
std::vector<TableLayout::KeyColumn> TableLayout::keyColumns() const
{
    std::vector<KeyColumn> out;
    for (std::size_t i = 0; i < m_schema.fields.size(); ++i)
        for (const bool caseInsensitive : {true, false})
            if (hasKeyColumn(i, caseInsensitive))
                out.push_back(KeyColumn{keyColumn(i, caseInsensitive), i, caseInsensitive});
    return out;
}

// Everything in tess_rows except id and pos, in the order create() adds the columns;
// structureProblems() and rebuildRowsWithout() both rely on this list.
std::vector<std::string> TableLayout::rowColumns() const
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < m_schema.fields.size(); ++i) {
        if (inRow(i))
            out.push_back(valueColumn(i));
        for (const bool caseInsensitive : {true, false})
            if (hasKeyColumn(i, caseInsensitive))
                out.push_back(keyColumn(i, caseInsensitive));
    }
    return out;
}

// `value` is spliced in as SQL text, so it must be a column name or an expression, not a literal
// value.
std::string TableLayout::keyExpression(const KeyColumn& key, const std::string& value)
{
    return "tess_key(" + value + ", " + (key.caseInsensitive ? "1" : "0") + ")";
}

// Field i is always result column i + 2, whether or not memos are skipped: a skipped memo becomes
// NULL so later positions do not shift.
std::string TableLayout::selectList(Memos memos) const
{
    std::string out = "id, pos";
    for (std::size_t i = 0; i < m_schema.fields.size(); ++i) {
        const bool skip = memos == Memos::Skip && isMemo(i);
        out += ", " + (skip ? std::string("NULL") : valueExpression(i));
    }
    return out;
}

void TableLayout::validate(const TableSchema& schema) { SchemaRules::validate(schema); }

// Order matters: the metadata tables and their rows first, then tess_rows with all its columns in
// one statement, then the SQL indexes, and the order blocks only after those indexes exist.
void TableLayout::create(SqliteDb& db, const std::string& collatorVersion) const
{
    validate(m_schema);
    db.exec("CREATE TABLE tess_table(key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
            "CREATE TABLE tess_fields(number INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL,"
            " size INTEGER NOT NULL, required INTEGER NOT NULL);"
            "CREATE TABLE tess_indexes(number INTEGER PRIMARY KEY, name TEXT NOT NULL, fields TEXT NOT NULL,"
            " case_insensitive INTEGER NOT NULL, is_unique INTEGER NOT NULL);"
            "CREATE TABLE tess_pictures(field INTEGER PRIMARY KEY, picture TEXT NOT NULL);");
    {
        Statement st = db.prepare("INSERT INTO tess_table(key, value) VALUES (?, ?)");
        st.bindText(1, "format").bindText(2, kFormat);
        st.step();
    }
    {
        Statement st = db.prepare("INSERT INTO tess_table(key, value) VALUES (?, ?)");
        st.bindText(1, "version").bind(2, m_version);
        st.step();
    }
    {
        Statement st = db.prepare("INSERT INTO tess_table(key, value) VALUES (?, ?)");
        st.bindText(1, "rows").bind(2, 0);
        st.step();
    }
    {
        // An empty collation is recorded as the root one; any other in its canonical form.
        Statement st = db.prepare("INSERT INTO tess_table(key, value) VALUES ('collation', ?), ('collator', ?)");
        st.bindText(1, m_schema.collation.empty() ? Collation::kRoot : Collation::canonical(m_schema.collation));
        st.bindText(2, collatorVersion);
        st.step();
    }
    // AUTOINCREMENT keeps ids from being reused, and keeps their counter in sqlite_sequence, which
    // rebuildRowsWithout() carries over.
    std::string columns = "id INTEGER PRIMARY KEY AUTOINCREMENT, pos INTEGER NOT NULL UNIQUE";
    for (std::size_t i = 0; i < m_schema.fields.size(); ++i) {
        const FieldDef& f = m_schema.fields[i];
        Statement st = db.prepare("INSERT INTO tess_fields(number, name, type, size, required) VALUES (?, ?, ?, ?, ?)");
        st.bind(1, std::int64_t(i + 1)).bindText(2, f.name).bindText(3, SchemaRules::typeWord(f.type)).bind(4, f.size).bind(5, f.required);
        st.step();
        if (inRow(i))
            columns += ", " + valueColumn(i) + " " + sqlType(f.type);
        else
            db.exec("CREATE TABLE " + memoTable(i) + "(id INTEGER PRIMARY KEY, bytes BLOB NOT NULL)");
        for (const bool caseInsensitive : {true, false})
            if (hasKeyColumn(i, caseInsensitive))
                columns += ", " + keyColumn(i, caseInsensitive) + " BLOB";
    }
    db.exec("CREATE TABLE tess_rows(" + columns + ")");
    if (hasRowBlocks())
        RowBlocks::create(db);
    for (std::size_t n = 0; n < m_schema.indexes.size(); ++n) {
        const IndexDef& index = m_schema.indexes[n];
        std::string fieldNumbers;
        for (const std::string& name : index.fields)
            fieldNumbers += (fieldNumbers.empty() ? "" : ",") + std::to_string(fieldIndex(name) + 1);
        Statement st = db.prepare(
            "INSERT INTO tess_indexes(number, name, fields, case_insensitive, is_unique) VALUES (?, ?, ?, ?, ?)");
        st.bind(1, std::int64_t(n + 1)).bindText(2, index.name).bindText(3, fieldNumbers)
            .bind(4, index.caseInsensitive).bind(5, index.unique);
        st.step();
    }
    createIndexes(db);
    for (std::size_t n = 0; n < m_schema.indexes.size(); ++n)
        if (const std::optional<std::string> column = orderColumn(m_schema.indexes[n]))
            OrderBlocks(db, int(n + 1), *column).create();
    for (const PictureDef& p : m_schema.pictures) {
        Statement st = db.prepare("INSERT INTO tess_pictures(field, picture) VALUES (?, ?)");
        st.bind(1, fieldIndex(p.field) + 1).bindText(2, p.picture);
        st.step();
    }
}

// Index n (0-based) becomes tess_index_<n+1>, the name upgrade() drops. Each field is indexed by
// its key column where it has one, else by its value column.
void TableLayout::createIndexes(SqliteDb& db) const
{
    for (std::size_t n = 0; n < m_schema.indexes.size(); ++n) {
        const IndexDef& index = m_schema.indexes[n];
        std::string keys;
        for (const std::string& name : index.fields) {
            const auto i = std::size_t(fieldIndex(name));
            keys += (keys.empty() ? "" : ", ") +
                    (hasKeyColumn(i, index.caseInsensitive) ? keyColumn(i, index.caseInsensitive) : valueColumn(i));
        }
        const std::string sqlName = "tess_index_" + std::to_string(n + 1);
        // A unique index covers the keys alone, so two rows with equal keys are refused; a plain
        // one adds pos so that equal keys keep their row order.
        if (index.unique)
            db.exec("CREATE UNIQUE INDEX " + sqlName + " ON tess_rows(" + keys + ")");
        else
            db.exec("CREATE INDEX " + sqlName + " ON tess_rows(" + keys + ", pos)");
    }
}

// Empty when no collator is recorded or its value is NULL.
std::string TableLayout::collatorVersion(SqliteDb& db)
{
    Statement st = db.prepare("SELECT value FROM tess_table WHERE key = 'collator'");
    return st.step() && !st.isNull(0) ? st.text(0) : std::string();
}

TableLayout TableLayout::read(SqliteDb& db)
{
    // Only the first structural problem is reported; TableLayout's own structureProblems() returns
    // them all.
    TableLayout layout = recorded(db);
    if (const std::vector<std::string> problems = layout.structureProblems(db); !problems.empty())
        badFile(db, problems.front());
    return layout;
}

TableLayout TableLayout::recorded(SqliteDb& db)
{
    {
        Statement st = db.prepare("SELECT count(*) FROM sqlite_master WHERE name IN "
                                  "('tess_table', 'tess_fields', 'tess_indexes', 'tess_pictures', 'tess_rows')");
        // Counts names, not types, so all five must exist.
        if (!st.step() || st.integer(0) != 5)
            badFile(db, "the tables of a table file are missing");
    }
    {
        Statement st = db.prepare("SELECT value FROM tess_table WHERE key = 'format'");
        if (!st.step() || st.text(0) != kFormat)
            badFile(db, "no table format mark");
    }
    int version = 0;
    {
        Statement st = db.prepare("SELECT value FROM tess_table WHERE key = 'version'");
        if (!st.step() || st.integer(0) < kOldestVersion || st.integer(0) > kCurrentVersion)
            badFile(db, "a table format of another version");
        version = int(st.integer(0));
    }
    TableSchema schema;
    {
        Statement st = db.prepare("SELECT number, name, type, size, required FROM tess_fields ORDER BY number");
        while (st.step()) {
            // Numbers must run 1, 2, 3… without gaps, since field numbers elsewhere are positions
            // in this list.
            if (st.integer(0) != std::int64_t(schema.fields.size() + 1))
                badFile(db, "the fields are not numbered in order");
            const auto type = SchemaRules::typeOfWord(st.text(2));
            if (!type)
                badFile(db, "field '" + st.text(1) + "' has an unknown type");
            schema.fields.push_back(FieldDef{st.text(1), *type, int(st.integer(3)), st.integer(4) != 0});
        }
    }
    // Maps a 1-based field number to its name, so a number outside 1..fieldCount makes the file
    // bad rather than indexing past the list.
    const auto fieldName = [&](std::int64_t number) {
        if (number < 1 || number > std::int64_t(schema.fields.size()))
            badFile(db, "an index or picture names field number " + std::to_string(number));
        return schema.fields[std::size_t(number - 1)].name;
    };
    {
        Statement st = db.prepare("SELECT name, fields, case_insensitive, is_unique FROM tess_indexes ORDER BY number");
        while (st.step()) {
            IndexDef index{st.text(0), {}, st.integer(2) != 0, st.integer(3) != 0};
            const std::string list = st.text(1);
            std::size_t start = 0;
            // Walks comma-separated items. For "2,5": item "2", start 2; item "5" ends at size 3,
            // start becomes 4 and the loop stops. An empty list, a doubled or trailing comma each
            // yield an empty item and fail.
            while (start <= list.size()) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                const std::string item = list.substr(start, comma - start);
                // At most six digits, so std::stoll cannot overflow; the number is then
                // bounds-checked by fieldName.
                if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || item.size() > 6)
                    badFile(db, "index '" + index.name + "' has a malformed field list");
                index.fields.push_back(fieldName(std::stoll(item)));
                start = comma + 1;
            }
            schema.indexes.push_back(std::move(index));
        }
    }
    {
        Statement st = db.prepare("SELECT field, picture FROM tess_pictures ORDER BY field");
        while (st.step())
            schema.pictures.push_back(PictureDef{fieldName(st.integer(0)), st.text(1)});
    }
    // Files before version 3 record no collation and are read as root.
    if (version >= 3) {
        Statement st = db.prepare("SELECT value FROM tess_table WHERE key = 'collation'");
        if (!st.step() || st.isNull(0))
            badFile(db, "no collation is recorded");
        schema.collation = st.text(0);
    } else {
        schema.collation = Collation::kRoot;
    }
    try {
        validate(schema);
    } catch (const EngineError& e) {
        // A schema the rules refuse is reported as a bad file, with the rule's text as its detail.
        badFile(db, e.text());
    }
    return TableLayout(std::move(schema), version);
}

// Reports rather than throws, comparing the columns tess_rows actually has against those this
// layout expects, both ways.
std::vector<std::string> TableLayout::structureProblems(SqliteDb& db) const
{
    std::vector<std::string> problems;
    std::vector<std::string> expected{"id", "pos"};
    for (const std::string& column : rowColumns())
        expected.push_back(column);
    std::set<std::string> actual;
    {
        Statement st = db.prepare("PRAGMA table_info(tess_rows)");
        while (st.step())
            actual.insert(st.text(1));
    }
    for (const std::string& name : expected)
        if (!actual.count(name))
            problems.push_back("the rows lack column " + name);
    for (const std::string& name : actual)
        if (std::find(expected.begin(), expected.end(), name) == expected.end())
            problems.push_back("the rows have an unknown column " + name);
    for (std::size_t i = 0; i < fieldCount(); ++i)
        if (!inRow(i) && !tableExists(db, memoTable(i)))
            problems.push_back("the memos of field '" + m_schema.fields[i].name + "' are missing");
    if (hasRowBlocks() && !tableExists(db, "tess_blocks"))
        problems.push_back("the row blocks are missing");
    return problems;
}

void TableLayout::upgrade(SqliteDb& db, const std::string& collatorVersion) const
{
    if (m_version >= kCurrentVersion)
        return;
    const TableLayout target(m_schema, kCurrentVersion);
    // Version 1 kept every field in tess_rows. Fields that the current layout keeps out of row get
    // their non-NULL values copied to a memo table by row id, then their columns are removed.
    if (m_version < 2) {
        std::vector<std::string> moved;
        for (std::size_t i = 0; i < fieldCount(); ++i) {
            if (target.inRow(i))
                continue;
            db.exec("CREATE TABLE " + memoTable(i) + "(id INTEGER PRIMARY KEY, bytes BLOB NOT NULL)");
            db.exec("INSERT INTO " + memoTable(i) + "(id, bytes) SELECT id, " + valueColumn(i) +
                    " FROM tess_rows WHERE " + valueColumn(i) + " IS NOT NULL");
            moved.push_back(", " + valueColumn(i) + " " + sqlType(m_schema.fields[i].type));
        }
        if (!moved.empty())
            rebuildRowsWithout(db, moved, TableLayout(m_schema, 2));
        RowBlocks::create(db);
    }
    // The keys: the indexes and order blocks over the folded text go, the
    // key columns a case-sensitive index needs come, and every key is made
    // again by the collation.
    for (std::size_t n = 0; n < m_schema.indexes.size(); ++n) {
        // Uses this (old) layout's order column to find what to drop; the order blocks' triggers
        // go before their table.
        if (const std::optional<std::string> column = orderColumn(m_schema.indexes[n])) {
            OrderBlocks blocks(db, int(n + 1), *column);
            blocks.dropTriggers();
            db.exec("DROP TABLE IF EXISTS " + OrderBlocks::tableName(int(n + 1)));
        }
        db.exec("DROP INDEX IF EXISTS tess_index_" + std::to_string(n + 1));
    }
    // Under folded keys only case-insensitive key columns existed; the collated layout adds the
    // case-sensitive ones.
    for (const KeyColumn& key : target.keyColumns())
        if (!key.caseInsensitive)
            db.exec("ALTER TABLE tess_rows ADD COLUMN " + key.name + " BLOB");
    {
        Statement st = db.prepare("INSERT OR REPLACE INTO tess_table(key, value) VALUES ('collation', ?)");
        st.bindText(1, m_schema.collation.empty() ? Collation::kRoot : m_schema.collation);
        st.step();
    }
    target.remakeKeys(db, collatorVersion);
    target.createIndexes(db);
    for (std::size_t n = 0; n < m_schema.indexes.size(); ++n)
        if (const std::optional<std::string> column = target.orderColumn(m_schema.indexes[n]))
            OrderBlocks(db, int(n + 1), *column).create();
    // Written last, once every step above has run without raising.
    Statement st = db.prepare("UPDATE tess_table SET value = ? WHERE key = 'version'");
    st.bind(1, kCurrentVersion);
    st.step();
}

// One UPDATE fills every key column from its field's value column, then records the collator that
// made the keys.
void TableLayout::remakeKeys(SqliteDb& db, const std::string& collatorVersion) const
{
    std::string assignments;
    for (const KeyColumn& key : keyColumns())
        assignments += (assignments.empty() ? "" : ", ") + key.name + " = " + keyExpression(key, valueColumn(key.field));
    if (!assignments.empty())
        db.exec("UPDATE tess_rows SET " + assignments);
    Statement st = db.prepare("INSERT OR REPLACE INTO tess_table(key, value) VALUES ('collator', ?)");
    st.bindText(1, collatorVersion);
    st.step();
}

// `columns` holds column definitions exactly as they appear in the stored CREATE statement,
// including the leading ", ", as upgrade() builds them.
void TableLayout::rebuildRowsWithout(SqliteDb& db, const std::vector<std::string>& columns,
                                     const TableLayout& target)
{
    // Dropping a column the way every SQLite can: the rows go into a table
    // made by the same statement less those columns, which then takes the
    // old one's name, indexes and id counter (ids are never used twice).
    std::string createRows, indexes;
    {
        Statement st = db.prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'tess_rows'");
        if (!st.step())
            badFile(db, "the tables of a table file are missing");
        createRows = st.text(0);
    }
    for (const std::string& column : columns) {
        // Removes the first occurrence of the text; the error drops its leading comma for the
        // message.
        const std::size_t at = createRows.find(column);
        if (at == std::string::npos)
            badFile(db, "the rows lack column" + column.substr(1));
        createRows.erase(at, column.size());
    }
    {
        // Saved before DROP TABLE removes the indexes, and replayed after the rename, when their
        // ON tess_rows names the new table.
        Statement st = db.prepare(
            "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tess_rows' AND sql IS NOT NULL");
        while (st.step())
            indexes += st.text(0) + ";";
    }
    // Saved because dropping tess_rows drops its sqlite_sequence row; 0 when none was ever
    // recorded.
    const std::int64_t lastId = db.scalar("SELECT coalesce(max(seq), 0) FROM sqlite_sequence WHERE name = 'tess_rows'");
    std::string kept = "id, pos";
    for (const std::string& column : target.rowColumns())
        kept += ", " + column;
    const std::string prefix = "CREATE TABLE tess_rows(";
    // The stored statement must start exactly as create() writes it, so the remainder can be put
    // after the new table's name.
    if (createRows.compare(0, prefix.size(), prefix) != 0)
        badFile(db, "the rows are not a table of ours");
    db.exec("CREATE TABLE tess_rows_new(" + createRows.substr(prefix.size()));
    db.exec("INSERT INTO tess_rows_new(" + kept + ") SELECT " + kept + " FROM tess_rows");
    db.exec("DROP TABLE tess_rows");
    db.exec("ALTER TABLE tess_rows_new RENAME TO tess_rows");
    db.exec(indexes);
    // max() keeps whichever is higher, the counter the copied ids produced or the old one, so an
    // id used by a deleted row is not given again.
    Statement st = db.prepare("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = 'tess_rows'");
    st.bind(1, lastId);
    st.step();
}

}  // namespace storage
