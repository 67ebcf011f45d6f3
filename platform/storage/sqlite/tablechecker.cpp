/*
 * Checks a table file without changing it and returns each problem found as a line of text; an
 * empty list means none. check() opens the file in a read-only mode and runs SQLite's integrity
 * check. It then reads the recorded layout and checks its structure and its indexes. Only when all
 * of those pass does it go on to the rows, the memo tables, the row blocks and the order blocks,
 * whose queries rely on that structure. An EngineError stops the checking, and its text becomes
 * the last problem. Row problems past kMaxRowProblems are only counted, in one summary line.
 */
#include "platform/storage/sqlite/tablechecker.h"

#include "platform/core/utf8.h"
#include "platform/storage/common/collation.h"
#include "platform/storage/sqlite/orderblocks.h"
#include "platform/storage/sqlite/sqlitedb.h"
#include "platform/storage/sqlite/tablelayout.h"

#include <limits>
#include <optional>
#include <sqlite3.h>
#include <utility>

namespace storage {

namespace {

// Past this many problems in the rows, the rest are only counted.
constexpr std::size_t kMaxRowProblems = 20;

void checkIndexes(SqliteDb& db, const TableLayout& layout, std::vector<std::string>& problems)
{
    // Index n of the schema is stored as tess_index_<n+1>, and exactly one index of that name must
    // exist in sqlite_master.
    for (std::size_t n = 0; n < layout.schema().indexes.size(); ++n) {
        Statement st = db.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?");
        st.bindText(1, "tess_index_" + std::to_string(n + 1));
        if (!st.step() || st.integer(0) != 1)
            problems.push_back("Index '" + layout.schema().indexes[n].name + "' is missing");
    }
}

// The keys are checked against the collation when this program's collator
// made them; others (of another version of ICU, or the older versions'
// folded text) are made again by the next read-write opening, whatever
// they hold.
bool keysOfThisCollator(SqliteDb& db, const TableLayout& layout)
{
    // The file's keys must be collated, and the version the file records must equal this program's
    // collator at the case-insensitive strength.
    return layout.keys() == TableLayout::Keys::Collated &&
           TableLayout::collatorVersion(db) ==
               Collation(layout.schema().collation, TableLayout::keyStrength(true)).version();
}

void checkRows(SqliteDb& db, const TableLayout& layout, std::vector<std::string>& problems)
{
    const std::vector<FieldDef>& fields = layout.schema().fields;
    const bool checkKeys = keysOfThisCollator(db, layout);
    // One collator for each case rule, to remake each key column's expected sort key.
    const Collation caseInsensitive(layout.schema().collation, TableLayout::keyStrength(true));
    const Collation caseSensitive(layout.schema().collation, TableLayout::keyStrength(false));
    // Per field: its value, then its two key columns (NULL where it has none).
    std::string columns = "id";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        columns += ", " + layout.valueExpression(i);
        for (const bool ci : {true, false})
            columns += layout.hasKeyColumn(i, ci) ? ", " + TableLayout::keyColumn(i, ci) : ", NULL";
    }
    std::int64_t count = 0;
    std::size_t rowProblems = 0;
    // Every row problem is counted, but only the first kMaxRowProblems are stored as lines.
    const auto report = [&](std::int64_t id, const std::string& what) {
        if (++rowProblems <= kMaxRowProblems)
            problems.push_back("Row " + std::to_string(id) + ": " + what);
    };
    // Ordering by pos makes the row problems appear in stored order.
    Statement st = db.prepare("SELECT " + columns + " FROM tess_rows ORDER BY pos");
    while (st.step()) {
        ++count;
        const std::int64_t id = st.integer(0);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Field i's value is at column 1 + 3i, and its two keys follow it: with two fields,
            // the columns are id, value0, ci0, cs0, value1, ci1, cs1.
            const int column = 1 + int(i) * 3;
            const FieldDef& f = fields[i];
            const int type = st.type(column);
            // A required value that is gone: a memo whose entry another
            // program deleted reads as no text at all.
            if (f.required && (type == SQLITE_NULL || st.bytes(column) == 0)) {
                // A NULL in a field kept apart from the row means its memo entry is missing, and
                // is reported apart from a plain blank.
                if (type == SQLITE_NULL && !layout.inRow(i))
                    report(id, "the memo of required field '" + f.name + "' is missing");
                else
                    report(id, "required field '" + f.name + "' has no value");
            }
            // A blank value must have no keys either, and no other check applies to it.
            if (type == SQLITE_NULL) {
                if (st.type(column + 1) != SQLITE_NULL || st.type(column + 2) != SQLITE_NULL)
                    report(id, "field '" + f.name + "' is blank but its index key is not");
                continue;
            }
            if (f.type == FieldType::String) {
                if (type != SQLITE_TEXT) {
                    report(id, "field '" + f.name + "' does not hold text");
                    // Text that is not stored as text is not decoded, and its keys are not
                    // checked.
                    continue;
                }
                const std::string value = st.text(column);
                const auto decoded = Utf8::decode(value);
                // The size limit counts the decoded value, not its bytes.
                if (!decoded)
                    report(id, "field '" + f.name + "' is not UTF-8 text");
                else if (decoded->size() > std::size_t(f.size))
                    report(id, "field '" + f.name + "' is longer than its size");
                for (const bool ci : {true, false}) {
                    const int key = column + (ci ? 1 : 2);
                    // A key is compared only when checkKeys holds and the field has that key
                    // column. It must be a blob equal to the sort key that collator makes from the
                    // value.
                    if (checkKeys && layout.hasKeyColumn(i, ci) &&
                        (st.type(key) != SQLITE_BLOB || st.blob(key) != (ci ? caseInsensitive : caseSensitive).sortKey(value)))
                        report(id, "the index key of field '" + f.name + "' does not match its value");
                }
            } else if (f.type == FieldType::Memo && type != SQLITE_BLOB) {
                report(id, "memo field '" + f.name + "' does not hold bytes");
            } else if (f.type == FieldType::Integer && type != SQLITE_INTEGER) {
                report(id, "field '" + f.name + "' does not hold a whole number");
            }
        }
    }
    // For example, 25 row problems give 20 lines and then "... and 5 more".
    if (rowProblems > kMaxRowProblems)
        problems.push_back("... and " + std::to_string(rowProblems - kMaxRowProblems) + " more problems in the rows");
    Statement recorded = db.prepare("SELECT value FROM tess_table WHERE key = 'rows'");
    // The 'rows' entry of tess_table must exist and equal the number of rows read; a missing entry
    // is reported the same way.
    if (!recorded.step() || recorded.integer(0) != count)
        problems.push_back("The recorded row count differs from the " + std::to_string(count) + " rows stored");
}

void checkMemos(SqliteDb& db, const TableLayout& layout, std::vector<std::string>& problems)
{
    for (std::size_t i = 0; i < layout.fieldCount(); ++i) {
        // Fields kept in the row have no memo table of their own.
        if (layout.inRow(i))
            continue;
        Statement st = db.prepare("SELECT count(*) FROM " + TableLayout::memoTable(i) +
                                  " WHERE id NOT IN (SELECT id FROM tess_rows)");
        if (st.step() && st.integer(0) > 0)
            problems.push_back(std::to_string(st.integer(0)) + " memos of field '" + layout.schema().fields[i].name +
                               "' belong to no row");
    }
}

void checkBlocks(SqliteDb& db, const TableLayout& layout, std::vector<std::string>& problems)
{
    if (!layout.hasRowBlocks())
        return;
    std::vector<std::pair<std::int64_t, std::int64_t>> blocks;  // first, rows
    {
        Statement st = db.prepare("SELECT first, rows FROM tess_blocks ORDER BY first");
        while (st.step())
            blocks.emplace_back(st.integer(0), st.integer(1));
    }
    // The first block must start at the lowest int64 value, so that every place falls within some
    // block.
    if (blocks.empty() || blocks.front().first != std::numeric_limits<std::int64_t>::min())
        problems.push_back("The row blocks do not start at the lowest place");
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const bool lastBlock = b + 1 == blocks.size();
        // Each block covers the places from its own first up to the next block's first; the last
        // block has no upper end. Its stored rows must match the count it records.
        Statement st = db.prepare(lastBlock ? "SELECT count(*) FROM tess_rows WHERE pos >= ?"
                                            : "SELECT count(*) FROM tess_rows WHERE pos >= ? AND pos < ?");
        st.bind(1, blocks[b].first);
        if (!lastBlock)
            st.bind(2, blocks[b + 1].first);
        const std::int64_t stored = st.step() ? st.integer(0) : 0;
        if (stored != blocks[b].second)
            problems.push_back("The row block at place " + std::to_string(blocks[b].first) + " counts " +
                               std::to_string(blocks[b].second) + " rows for " + std::to_string(stored));
    }
}

// The order blocks of each index that has them; a file without them is
// sound (the next read-write opening makes them).
void checkOrderBlocks(SqliteDb& db, const TableLayout& layout, std::vector<std::string>& problems)
{
    // Keys that are not collated are made again along with their order blocks, so these blocks are
    // not checked.
    if (layout.keys() != TableLayout::Keys::Collated)
        return;  // made anew with the keys
    const std::vector<IndexDef>& indexes = layout.schema().indexes;
    for (std::size_t n = 0; n < indexes.size(); ++n) {
        const std::optional<std::string> column = layout.orderColumn(indexes[n]);
        // An index with no order column has no order blocks.
        if (!column)
            continue;
        OrderBlocks blocks(db, int(n + 1), *column);
        if (!blocks.exists())
            continue;
        for (std::string& problem : blocks.problems(indexes[n].name))
            problems.push_back(std::move(problem));
    }
}

std::string capitalised(std::string line)
{
    // Only an ASCII lower-case first letter is raised.
    if (!line.empty() && line[0] >= 'a' && line[0] <= 'z')
        line[0] = char(line[0] - 32);
    return line;
}

}  // namespace

std::vector<std::string> TableChecker::check(const std::string& path, const std::vector<std::string>& context)
{
    SqliteDb db(path, SqliteDb::readOnlyMode(path, context), context);
    std::vector<std::string> problems;
    try {
        // The integrity check returns the single line "ok" when it finds nothing; otherwise each
        // line is a problem.
        Statement st = db.prepare("PRAGMA integrity_check");
        while (st.step())
            if (st.text(0) != "ok")
                problems.push_back("File: " + st.text(0));
    } catch (const EngineError& e) {
        problems.push_back(e.text());
        return problems;
    }
    std::optional<TableLayout> layout;
    try {
        // Without a recorded layout no other part can be read, so checking stops here.
        layout.emplace(TableLayout::recorded(db));
    } catch (const EngineError& e) {
        problems.push_back(e.message());
        return problems;
    }
    try {
        for (const std::string& problem : layout->structureProblems(db))
            problems.push_back(capitalised(problem));
        checkIndexes(db, *layout, problems);
        // Rows, memos and blocks are read only when the structure and the indexes are sound.
        if (problems.empty()) {
            checkRows(db, *layout, problems);
            checkMemos(db, *layout, problems);
            checkBlocks(db, *layout, problems);
            checkOrderBlocks(db, *layout, problems);
        }
    } catch (const EngineError& e) {
        problems.push_back(e.text());
    }
    return problems;
}

}  // namespace storage
