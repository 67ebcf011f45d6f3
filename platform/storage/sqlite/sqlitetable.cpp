/*
 * Keeps one table in one SQLite file: `tess_rows` holds each row's id, its `pos` in the stored
 * order, the in-row values and key columns of collation sort keys, and out-of-row memos sit in
 * their own tables. The constructor checks that the file and its side files can be written, opens
 * it, upgrades an older layout when no other program has it open, and then makes its keys match
 * this program's collator, or reads through a temporary copy with fresh keys. It then turns on
 * WAL, opens the row lock file and finds the order blocks. Each read refreshes that copy and then
 * goes to the current order object, a `StoredOrder` or an `IndexOrder`. Each write refuses a
 * read-only opening, checks the values, takes the row lock when there is a row, and runs inside a
 * `WriteTransaction` that remakes stale keys first and balances the order blocks before
 * committing. `m_places` remembers the place of each row that has been read, so a row deleted
 * since then still has a place.
 */
#include "platform/storage/sqlite/sqlitetable.h"

#include "platform/storage/common/filesync.h"
#include "platform/storage/common/idorder.h"
#include "platform/storage/common/rowvalues.h"
#include "platform/storage/sqlite/indexorder.h"
#include "platform/storage/sqlite/orderblocks.h"
#include "platform/storage/sqlite/readsnapshot.h"
#include "platform/storage/sqlite/rowblocks.h"
#include "platform/storage/sqlite/rowlocks.h"
#include "platform/storage/sqlite/sqlitedb.h"
#include "platform/storage/sqlite/storedorder.h"
#include "platform/storage/sqlite/writetransaction.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace storage {

namespace {

// Room left between the places of neighbouring rows, so that about twenty
// rows can be inserted at one spot before the places are spread out again.
constexpr std::int64_t kGap = std::int64_t(1) << 20;

// Reads an SQL argument as raw bytes with no conversion. NULL gives an empty string, and so does a
// zero-length value, whose blob pointer is null.
std::string columnText(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return {};
    const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
    return p ? std::string(p, std::size_t(sqlite3_value_bytes(v))) : std::string();
}

// The user data is the address of `m_collations` that `addFunctions` registers, so that object
// must outlive every statement that calls these functions.
const SqliteTable::Collations& collationsOf(sqlite3_context* ctx)
{
    return *static_cast<const SqliteTable::Collations*>(sqlite3_user_data(ctx));
}

// tess_key(value, caseInsensitive): the value's sort key, as its key column
// of that case rule holds it; NULL for NULL.
void keyFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // NULL in gives NULL out. A NULL value therefore never equals a bound key in `tess_key(...) =
    // ?`.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // A nonzero second argument picks the case-insensitive collation; zero picks the
    // case-sensitive one.
    const std::string key = collationsOf(ctx).of(sqlite3_value_int(argv[1]) != 0).sortKey(columnText(argv[0]));
    // SQLITE_TRANSIENT makes SQLite copy the key before the local string goes away.
    sqlite3_result_blob64(ctx, key.data(), key.size(), SQLITE_TRANSIENT);
}

// tess_begins(value, prefix, caseInsensitive): whether the value begins with
// the prefix by the collation.
void beginsFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A NULL value is never taken as beginning with anything, not even an empty prefix.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const Collation& collation = collationsOf(ctx).of(sqlite3_value_int(argv[2]) != 0);
    sqlite3_result_int(ctx, collation.startsWith(columnText(argv[0]), columnText(argv[1])) ? 1 : 0);
}

// tess_match(value, sought, caseInsensitive, partial): the byte comparison of
// locate for memos and integers.
void matchFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Argument 2 is the case flag and argument 3 the partial flag. NULL value or sought arguments
    // are read as empty byte strings.
    const bool match = RowValues::bytesMatch(columnText(argv[0]), columnText(argv[1]), sqlite3_value_int(argv[2]) != 0,
                                             sqlite3_value_int(argv[3]) != 0);
    sqlite3_result_int(ctx, match ? 1 : 0);
}

bool writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

const char* const kRowDeleted = "The row has been deleted";
const char* const kRowLocked = "The row is being edited in another program";

}  // namespace

// The row lock a write needs: the one the caller holds, or one taken for the
// length of the write.
class SqliteTable::WriteLock {
public:
    // When the caller already holds the id through `lock()`, nothing is taken and the destructor
    // leaves the lock alone. When `tryLock` refuses, `fail` throws before `m_taken` is set, so
    // nothing is unlocked.
    WriteLock(const SqliteTable& table, RowId id) : m_table(table), m_id(id)
    {
        if (table.m_held.count(id))
            return;
        if (!table.tryLock(id))
            table.fail(code::RowLocked, kRowLocked);
        m_taken = true;
    }
    // Only a lock taken by this object is released here, at the end of the write's scope.
    ~WriteLock()
    {
        if (m_taken)
            m_table.m_locks->unlock(m_id);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    const SqliteTable& m_table;
    RowId m_id;
    bool m_taken = false;
};

SqliteTable::SqliteTable(std::string name, std::string path, OpenMode mode, std::vector<std::string> context)
    : m_name(std::move(name)), m_path(std::move(path)), m_readOnly(mode == OpenMode::ReadOnly),
      m_context(std::move(context)), m_order(std::make_unique<StoredOrder>(*this))
{
    // The file and its side files are checked before SQLite opens them, so a table that cannot be
    // written reports TableReadOnly with the path that stops it.
    if (!m_readOnly)
        checkWritable(m_path, m_context);
    open();
    if (!m_readOnly && m_layout->version() < TableLayout::kCurrentVersion) {
        // The connection is closed first so that the upgrade's own connection can try to have the
        // file alone. The file is then opened again to read the layout the upgrade left.
        m_db.reset();
        upgradeWhenAlone();
        open();
        // Its keys can be written only as the older programs wrote them,
        // by a fold this one no longer has: it is read, as a read-only
        // opening would, until an opening has it alone.
        if (m_layout->version() < TableLayout::kCurrentVersion)
            fail(code::TableReadOnly, "The table is read only",
                 {"Detail: the table is of an older version, and another program has it open; "
                  "it can be written once it is open here alone"});
    }
    // This can turn the opening into one that reads through a temporary copy (`m_copied`), which
    // changes how every later read works.
    keepKeysCurrent();
    if (m_layout->hasRowBlocks())
        m_blocks = std::make_unique<RowBlocks>(*m_db);
    if (!m_readOnly) {
        // WAL with FULL sync is set only by a writer; a read-only opening leaves the file's
        // journal mode as it finds it.
        m_db->exec("PRAGMA journal_mode=WAL");
        m_db->exec("PRAGMA synchronous=FULL");
        m_db->keepSideFiles();
        // A connection in WAL mode holds a shared lock on the file from its
        // first read on, which tells every other program that the table is
        // open; one that has just turned to WAL takes it now.
        rowCount();
        try {
            // The lock file sits beside the table under the table's name plus `kLockSuffix`. A
            // read-only opening has no `m_locks`.
            m_locks = RowLocks::forFile(m_path + kLockSuffix);
        } catch (const std::system_error& e) {
            fail(code::FileError, e.what(), {"Lock file: " + m_path + kLockSuffix});
        }
    }
    // A copied opening does not look for order blocks, so its index orders are given none.
    if (!m_copied)
        keepOrderBlocks();
}

// The position of an index in the schema is its key in `m_orderBlocks`, and that position plus one
// is the number `OrderBlocks` is given. Indexes with no order column have no blocks. Blocks
// already in the file are used as they are; the rest are made below only by a writer.
void SqliteTable::keepOrderBlocks()
{
    const std::vector<IndexDef>& indexes = m_layout->schema().indexes;
    std::vector<std::size_t> missing;
    for (std::size_t n = 0; n < indexes.size(); ++n) {
        const std::optional<std::string> column = m_layout->orderColumn(indexes[n]);
        if (!column)
            continue;
        auto blocks = std::make_unique<OrderBlocks>(*m_db, int(n + 1), *column);
        if (blocks->present())
            m_orderBlocks[n] = std::move(blocks);
        else
            missing.push_back(n);
    }
    if (missing.empty() || m_readOnly)
        return;
    // Made once for a table of an earlier program, in one transaction; when
    // that fails (the table busy for long, the disk full) this opening goes
    // on counting, and a later one makes them.
    try {
        WriteTransaction transaction(*m_db);
        // The new blocks go into `m_orderBlocks` only after the commit succeeds, so an error
        // leaves none of them in use.
        std::map<std::size_t, std::unique_ptr<OrderBlocks>> made;
        for (std::size_t n : missing) {
            auto blocks = std::make_unique<OrderBlocks>(*m_db, int(n + 1), *m_layout->orderColumn(indexes[n]));
            if (!blocks->present())  // another program may have made them meanwhile
                blocks->create();
            made[n] = std::move(blocks);
        }
        transaction.commit();
        for (auto& [n, blocks] : made)
            m_orderBlocks[n] = std::move(blocks);
    } catch (const EngineError&) {
    }
}

// Called in every write transaction just before the commit, so the blocks' counts are balanced
// together with the change they follow.
void SqliteTable::balanceOrderBlocks()
{
    for (auto& [n, blocks] : m_orderBlocks)
        blocks->balance();
}

// Static: it runs before any connection exists. `refuse` throws an error with the caller's context
// lines followed by any detail lines.
void SqliteTable::checkWritable(const std::string& path, const std::vector<std::string>& context)
{
    const auto refuse = [&](std::uint16_t code, const std::string& text, const std::vector<std::string>& more) {
        std::vector<std::string> lines = context;
        lines.insert(lines.end(), more.begin(), more.end());
        throw EngineError(code, text, lines);
    };
    // Both the file and its directory must be writable, because SQLite creates the -wal and -shm
    // files next to the table.
    if (!writable(path) || !writable(FileSync::directoryOf(path)))
        refuse(code::TableReadOnly, "The table is read only", {});
    // The table's mode is read so that a side file can be given the same permission bits below.
    struct stat table {};
    if (::stat(path.c_str(), &table) != 0)
        refuse(code::FileError, std::string("Cannot read the table file: ") + std::strerror(errno), {});
    for (const char* suffix : {"-wal", "-shm", kLockSuffix}) {
        const std::string side = path + suffix;
        struct stat st;
        // A side file that is missing, or that can already be written, needs nothing. `lstat`
        // looks at a link itself, and `S_ISREG` then refuses it.
        if (::lstat(side.c_str(), &st) != 0 || writable(side))
            continue;
        // Left so by a read-only opening of this same user, which SQLite
        // gives the table's permissions of the moment: a writer needs it
        // writable again, as SQLite would have made it.
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::chmod(side.c_str(), (table.st_mode & 0777) | S_IRUSR | S_IWUSR) == 0 && writable(side))
            continue;
        refuse(code::TableReadOnly, "The table is read only", {"Detail: " + side + " cannot be written"});
    }
}

void SqliteTable::open()
{
    // `SqliteDb::readOnlyMode` decides the mode of a read-only opening; a writer always opens
    // read-write.
    const SqliteDb::Mode mode = m_readOnly ? SqliteDb::readOnlyMode(m_path, m_context) : SqliteDb::Mode::ReadWrite;
    m_db = std::make_unique<SqliteDb>(m_path, mode, m_context);
    m_layout = std::make_unique<TableLayout>(TableLayout::read(*m_db));
    try {
        // Both case rules come from the collation the schema names. When that collation cannot be
        // built, the file is reported as not a table or damaged.
        m_collations.caseInsensitive =
            std::make_unique<Collation>(m_layout->schema().collation, TableLayout::keyStrength(true));
        m_collations.caseSensitive =
            std::make_unique<Collation>(m_layout->schema().collation, TableLayout::keyStrength(false));
    } catch (const EngineError& e) {
        fail(code::BadFile, "The file is not a table or it is damaged", {"Detail: " + e.text()});
    }
    // The functions are registered on every connection, since the key expressions and `locate`
    // call them in SQL.
    addFunctions(*m_db);
}

void SqliteTable::addFunctions(SqliteDb& db) const
{
    // SQLite takes the user data as a void pointer. The two functions given it only read it
    // through a const reference. `tess_match` needs no collation and gets none.
    auto* collations = const_cast<Collations*>(&m_collations);
    sqlite3_create_function_v2(db.handle(), "tess_key", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, collations,
                               keyFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db.handle(), "tess_begins", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, collations,
                               beginsFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db.handle(), "tess_match", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               matchFunction, nullptr, nullptr, nullptr);
}

// There are three cases. When the keys are collated and the file's collator version equals this
// program's, nothing is done. When the table is writable with collated keys of another version,
// the keys are remade in one transaction. In every other case the opening switches to a layout
// with collated keys over a temporary copy.
void SqliteTable::keepKeysCurrent()
{
    const std::string ours = m_collations.caseInsensitive->version();
    if (m_layout->keys() == TableLayout::Keys::Collated && TableLayout::collatorVersion(*m_db) == ours)
        return;
    if (!m_readOnly && m_layout->keys() == TableLayout::Keys::Collated) {
        WriteTransaction transaction(*m_db);
        remakeStaleKeys();
        transaction.commit();
        return;
    }
    m_layout = std::make_unique<TableLayout>(m_layout->withCollatedKeys());
    m_copied = true;
    // The copy is kept in memory, so building it writes nothing next to the table.
    m_db->exec("PRAGMA temp_store = MEMORY");
    makeCopy();
}

// Runs inside the caller's write transaction: the constructor's and the one at the start of each
// insert and update. It returns at once while the file's collator version is still this program's.
void SqliteTable::remakeStaleKeys()
{
    const std::string ours = m_collations.caseInsensitive->version();
    if (TableLayout::collatorVersion(*m_db) == ours)
        return;
    // The order blocks are counted again from the new keys rather than
    // moved row by row by their triggers.
    const std::vector<IndexDef>& indexes = m_layout->schema().indexes;
    std::vector<std::unique_ptr<OrderBlocks>> blocks;
    for (std::size_t n = 0; n < indexes.size(); ++n)
        if (const std::optional<std::string> column = m_layout->orderColumn(indexes[n])) {
            blocks.push_back(std::make_unique<OrderBlocks>(*m_db, int(n + 1), *column));
            // The triggers are dropped before the keys change and `create` is called once the keys
            // are written, so the blocks are built from the new keys only.
            blocks.back()->dropTriggers();
        }
    m_layout->remakeKeys(*m_db, ours);
    for (const auto& b : blocks)
        b->create();
}

// `data_version` is noted before the copy is read, so any commit by another connection after this
// moment makes `refreshCopy` build the copy again.
void SqliteTable::makeCopy() const
{
    {
        Statement version = m_db->prepare("PRAGMA data_version");
        m_copiedVersion = version.step() ? version.integer(0) : 0;
    }
    std::string columns = "id INTEGER PRIMARY KEY, pos INTEGER NOT NULL UNIQUE";
    std::string names = "id, pos";
    std::string values = "id, pos";
    for (std::size_t i = 0; i < m_layout->fieldCount(); ++i) {
        if (!m_layout->inRow(i))
            continue;
        columns += ", " + TableLayout::valueColumn(i);
        names += ", " + TableLayout::valueColumn(i);
        values += ", " + TableLayout::valueColumn(i);
    }
    for (const TableLayout::KeyColumn& key : m_layout->keyColumns()) {
        columns += ", " + key.name + " BLOB";
        names += ", " + key.name;
        // Each key column of the copy is computed from its value column by `keyExpression`, using
        // this program's collations rather than keys stored in the file.
        values += ", " + TableLayout::keyExpression(key, TableLayout::valueColumn(key.field));
    }
    // SQLite looks in the temp schema before main, so after this point every unqualified
    // `tess_rows` in this connection's statements reads the copy.
    m_db->exec("DROP TABLE IF EXISTS temp.tess_rows");
    m_db->exec("CREATE TEMP TABLE tess_rows(" + columns + ")");
    m_db->exec("INSERT INTO temp.tess_rows(" + names + ") SELECT " + values + " FROM main.tess_rows");
    const std::vector<IndexDef>& indexes = m_layout->schema().indexes;
    // Each index with an order column gets a temporary index on that column and `pos`, the order
    // the index orders read in.
    for (std::size_t n = 0; n < indexes.size(); ++n)
        if (const std::optional<std::string> column = m_layout->orderColumn(indexes[n]))
            m_db->exec("CREATE INDEX temp.tess_copy_index_" + std::to_string(n + 1) + " ON tess_rows(" + *column +
                       ", pos)");
}

// Does nothing for a table that is not a copy. A copy is thrown away and built again in full
// whenever another connection has committed since it was made.
void SqliteTable::refreshCopy() const
{
    if (!m_copied)
        return;
    std::int64_t now = 0;
    {
        Statement version = m_db->prepare("PRAGMA data_version");
        now = version.step() ? version.integer(0) : 0;
    }
    if (now != m_copiedVersion)
        makeCopy();
}

void SqliteTable::upgradeWhenAlone()
{
    // A connection of its own, closed when this returns. When another program has the file open,
    // `takeAlone` fails and the table stays at its older version, which the constructor then
    // reports as read only.
    SqliteDb db(m_path, SqliteDb::Mode::ReadWrite, m_context);
    if (!db.takeAlone())
        return;
    // The upgrade is one transaction: when it fails (a full disk) nothing of
    // it is left, and the table is used as it is until a later opening.
    try {
        // The functions are registered so that the SQL the upgrade runs can call `tess_key` and
        // the others.
        addFunctions(db);
        WriteTransaction transaction(db);
        const TableLayout layout = TableLayout::read(db);
        layout.upgrade(db, m_collations.caseInsensitive->version());
        transaction.commit();
    } catch (const EngineError&) {
        return;
    }
    // Give back the room the memos left in the rows; the upgrade stands
    // whether or not there is the disk space for this.
    try {
        // VACUUM runs after the commit because SQLite cannot vacuum inside a transaction.
        db.exec("VACUUM");
    } catch (const EngineError&) {
    }
}

// Releases each row lock still held through `lock()`. A read-only opening has no lock file, and so
// nothing to release.
SqliteTable::~SqliteTable()
{
    if (m_locks)
        for (RowId id : m_held)
            m_locks->unlock(id);
}

// Always throws. The table's context lines come first, then any detail lines given here.
void SqliteTable::fail(std::uint16_t code, const std::string& text, const std::vector<std::string>& more) const
{
    std::vector<std::string> context = m_context;
    context.insert(context.end(), more.begin(), more.end());
    throw EngineError(code, text, std::move(context));
}

// The statement's columns must be id, pos and then one column per schema field in schema order, as
// `selectList` builds them. A NULL value, and a memo when `Memos::Skip` is given, becomes an empty
// optional. An integer is returned as its decimal text.
std::vector<Row> SqliteTable::rows(Statement& st, Memos memos) const
{
    std::vector<Row> out;
    const std::vector<FieldDef>& fields = m_layout->schema().fields;
    while (st.step()) {
        Row row;
        row.id = st.integer(0);
        // Each row read leaves its place in the cache, which lets `placeOf` answer for it after it
        // is deleted.
        m_places[row.id] = st.integer(1);
        row.values.reserve(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int column = int(i) + 2;
            if (st.isNull(column) || (memos == Memos::Skip && fields[i].type == FieldType::Memo)) {
                row.values.emplace_back(std::nullopt);
                continue;
            }
            switch (fields[i].type) {
            case FieldType::String: row.values.emplace_back(st.text(column)); break;
            case FieldType::Memo: row.values.emplace_back(st.blob(column)); break;
            case FieldType::Integer: row.values.emplace_back(std::to_string(st.integer(column))); break;
            }
        }
        out.push_back(std::move(row));
    }
    // Places of rows long gone are forgotten now and then so that the map
    // stays about the size of what a cursor has looked at.
    if (m_places.size() > 200000)
        m_places.clear();
    return out;
}

std::optional<Row> SqliteTable::one(Statement& st, Memos memos) const
{
    // Reads every row the statement yields and keeps only the first.
    std::vector<Row> found = rows(st, memos);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

// The live place is taken from the table and refreshes the cache. When the row is gone, the place
// it had when last seen is returned. An id never seen here gives no place.
std::optional<std::int64_t> SqliteTable::placeOf(RowId id) const
{
    {
        Statement st = m_db->prepare("SELECT pos FROM tess_rows WHERE id = ?");
        st.bind(1, id);
        if (st.step()) {
            const std::int64_t place = st.integer(0);
            m_places[id] = place;
            return place;
        }
    }
    const auto it = m_places.find(id);
    if (it == m_places.end())
        return std::nullopt;
    return it->second;
}

// Throws RowDeleted only for an id that is neither in the table nor in the cache.
std::int64_t SqliteTable::requirePlace(RowId id) const
{
    const auto place = placeOf(id);
    if (!place)
        fail(code::RowDeleted, kRowDeleted);
    return *place;
}

std::int64_t SqliteTable::rowCount() const
{
    // The row count is a stored counter that `insert` and `remove` keep up to date, not a count of
    // the rows. When the counter is missing the result is -1. The constructor calls this only for
    // the read it makes.
    Statement st = m_db->prepare("SELECT value FROM tess_table WHERE key = 'rows'");
    return st.step() ? st.integer(0) : -1;
}

std::uint64_t SqliteTable::dataVersion() const
{
    refreshCopy();
    // data_version moves when another connection commits; this
    // connection's own writes show in its count of changes.
    Statement st = m_db->prepare("PRAGMA data_version");
    // `data_version` moves only when another connection commits, and `sqlite3_total_changes`
    // counts this connection's own changes. Either one moving raises `m_version` by one. Example:
    // two commits by other programs between calls move `data_version` from 5 to 7, and the result
    // still rises by just one.
    const std::int64_t others = st.step() ? st.integer(0) : 0;
    // The 32-bit count (the 64-bit one is newer than the cipher library's
    // SQLite): only whether it moved matters.
    const std::int64_t own = sqlite3_total_changes(m_db->handle());
    if (others != m_othersSeen || own != m_ownSeen) {
        m_othersSeen = others;
        m_ownSeen = own;
        ++m_version;
    }
    return m_version;
}

std::optional<Row> SqliteTable::first(Memos memos) const
{
    // Each read path refreshes the copy first, so a copied opening sees other programs' commits.
    refreshCopy();
    return m_order->first(memos);
}

std::optional<Row> SqliteTable::last(Memos memos) const
{
    refreshCopy();
    return m_order->last(memos);
}

std::optional<Row> SqliteTable::read(RowId id, Memos memos) const
{
    refreshCopy();
    // A deleted or unknown id yields no row.
    Statement st = m_db->prepare("SELECT " + m_layout->selectList(memos) + " FROM tess_rows WHERE id = ?");
    st.bind(1, id);
    return one(st, memos);
}

std::vector<Row> SqliteTable::readRows(const std::vector<RowId>& ids, Memos memos) const
{
    refreshCopy();
    // A fixed number of parameters a statement, so that one prepared
    // statement serves every call; the ones left over stay NULL, which no
    // id equals.
    constexpr std::size_t kBatch = 32;
    std::string marks;
    for (std::size_t i = 0; i < kBatch; ++i)
        marks += i == 0 ? "?" : ", ?";
    const std::string sql = "SELECT " + m_layout->selectList(memos) + " FROM tess_rows WHERE id IN (" + marks + ")";
    std::vector<Row> found;
    for (std::size_t start = 0; start < ids.size(); start += kBatch) {
        Statement st = m_db->prepare(sql);
        bindBatch(st, ids, start, kBatch);
        for (Row& row : rows(st, memos))
            found.push_back(std::move(row));
    }
    // SQLite returns the found rows in its own order, so `IdOrder::rows` is given the requested
    // ids along with them.
    return IdOrder::rows(ids, std::move(found));
}

// Static. It binds exactly `batch` parameters, numbered from 1, and binds NULL to any slot past
// the end of `ids`.
void SqliteTable::bindBatch(Statement& st, const std::vector<RowId>& ids, std::size_t start, std::size_t batch)
{
    for (std::size_t i = 0; i < batch; ++i) {
        if (start + i < ids.size())
            st.bind(int(i) + 1, ids[start + i]);
        else
            st.bindNull(int(i) + 1);
    }
}

Row SqliteTable::require(RowId id, Memos memos) const
{
    std::optional<Row> row = read(id, memos);
    if (!row)
        fail(code::RowDeleted, kRowDeleted);
    return std::move(*row);
}

std::vector<Row> SqliteTable::after(RowId id, int count, Memos memos) const
{
    refreshCopy();
    return m_order->after(id, count, memos);
}

std::vector<Row> SqliteTable::before(RowId id, int count, Memos memos) const
{
    refreshCopy();
    return m_order->before(id, count, memos);
}

std::optional<Row> SqliteTable::skip(RowId id, std::int64_t n, std::int64_t* moved, Memos memos) const
{
    refreshCopy();
    // `moment` stays alive for the whole of the order's work on the call, as it does in
    // `rowNumber` and `rowAt`.
    const ReadSnapshot moment(*m_db);
    return m_order->skip(id, n, moved, memos);
}

std::optional<std::int64_t> SqliteTable::valueSize(RowId id, int field) const
{
    // A single id goes through the batched path.
    return valueSizes({id}, field).front();
}

std::vector<std::optional<std::int64_t>> SqliteTable::valueSizes(const std::vector<RowId>& ids, int field) const
{
    refreshCopy();
    // Fields are numbered from zero here and from one in the message: field 3 is reported as
    // number 4.
    if (field < 0 || std::size_t(field) >= m_layout->fieldCount())
        fail(code::FieldNotFound, "The table has no field number " + std::to_string(field + 1));
    const std::size_t i = std::size_t(field);
    // SQLite answers length() of a blob column from the record's header,
    // without reading the blob; the length of a text counts characters, so
    // a text (never long) is taken as bytes first.
    std::string length;
    if (!m_layout->isMemo(i))
        length = "length(CAST(" + TableLayout::valueColumn(i) + " AS BLOB))";
    else if (m_layout->inRow(i))
        length = "length(" + TableLayout::valueColumn(i) + ")";
    else
        length = "(SELECT length(bytes) FROM " + TableLayout::memoTable(i) + " WHERE id = tess_rows.id)";
    // As readRows: a fixed number of parameters, the ones left over NULL.
    constexpr std::size_t kBatch = 32;
    std::string marks;
    for (std::size_t i = 0; i < kBatch; ++i)
        marks += i == 0 ? "?" : ", ?";
    // `coalesce` turns a blank value into 0 for a row that exists. An out-of-row memo with no
    // entry in its memo table gives NULL from the subquery, and so 0 as well. Ids with no row are
    // simply not in `found`.
    const std::string sql = "SELECT id, coalesce(" + length + ", 0) FROM tess_rows WHERE id IN (" + marks + ")";
    std::map<RowId, std::int64_t> found;
    for (std::size_t start = 0; start < ids.size(); start += kBatch) {
        Statement st = m_db->prepare(sql);
        bindBatch(st, ids, start, kBatch);
        while (st.step())
            found.emplace(st.integer(0), st.integer(1));
    }
    return IdOrder::values(ids, found);
}

std::int64_t SqliteTable::rowNumber(RowId id) const
{
    refreshCopy();
    const ReadSnapshot moment(*m_db);
    return m_order->rowNumber(id);
}

std::optional<Row> SqliteTable::rowAt(std::int64_t number, Memos memos) const
{
    refreshCopy();
    const ReadSnapshot moment(*m_db);
    return m_order->rowAt(number, memos);
}

// Builds one WHERE clause, with a condition per field joined by AND, and the bindings in the same
// order as their placeholders. It returns the first matching row in the current order, after the
// row `after` when one is given. The found row's place is cached.
std::optional<RowId> SqliteTable::locate(const std::vector<int>& fields, const std::vector<std::string>& values,
                                         LocateOptions options, std::optional<RowId> after) const
{
    refreshCopy();
    if (fields.size() != values.size())
        fail(code::InvalidValue, "Locate needs one value for each field");
    const std::vector<FieldDef>& defs = m_layout->schema().fields;
    std::string where;
    // Each binding: text, blob or integer, in the order of the placeholders.
    struct Binding {
        // A Flag is bound as an integer, like an Integer; the two differ only in what is recorded.
        enum Kind { Text, Blob, Integer, Flag } kind;
        std::string text;
        std::int64_t number = 0;
    };
    std::vector<Binding> bindings;
    const auto add = [&](const std::string& condition) { where += (where.empty() ? "" : " AND ") + condition; };
    for (std::size_t n = 0; n < fields.size(); ++n) {
        const int f = fields[n];
        if (f < 0 || std::size_t(f) >= defs.size())
            fail(code::FieldNotFound, "Locate names a field the table does not have");
        const std::size_t i = std::size_t(f);
        const std::string& sought = values[n];
        const std::string column = m_layout->valueExpression(i);
        if (defs[i].type == FieldType::String) {
            // An exact search for an empty string looks for NULL, since a blank value is stored as
            // NULL. A partial search for it adds no condition, because every value begins with the
            // empty string.
            if (sought.empty()) {
                if (!options.partialKey)
                    add(column + " IS NULL");
                continue;
            }
            const bool ci = options.caseInsensitive;
            const Collation& collation = m_collations.of(ci);
            const std::string flag = ci ? "1" : "0";
            // A key column of either case rule begins with the primary
            // weights, which every match begins with too: its SQLite index
            // narrows the search to them first.
            std::optional<std::string> keyed;
            if (m_layout->hasKeyColumn(i, ci))
                keyed = TableLayout::keyColumn(i, ci);
            else if (m_layout->hasKeyColumn(i, !ci))
                keyed = TableLayout::keyColumn(i, !ci);
            // With no key column for this case rule, or for a partial search, any key column
            // narrows the search to the primary range of `sought`, and `tess_begins` or `tess_key`
            // then decides the match exactly. When `primaryRange` gives no upper end, only the
            // lower bound is used.
            if (options.partialKey || !m_layout->hasKeyColumn(i, ci)) {
                if (keyed) {
                    const auto [from, to] = collation.primaryRange(sought);
                    add(*keyed + " >= ?");
                    bindings.push_back({Binding::Blob, from});
                    if (to) {
                        add(*keyed + " < ?");
                        bindings.push_back({Binding::Blob, *to});
                    }
                }
                if (options.partialKey) {
                    add("tess_begins(" + column + ", ?, " + flag + ")");
                    bindings.push_back({Binding::Text, sought});
                } else {
                    add("tess_key(" + column + ", " + flag + ") = ?");
                    bindings.push_back({Binding::Blob, collation.sortKey(sought)});
                }
            } else {
                // An exact search with a key column of its own case rule compares that stored key
                // with the sort key of `sought` directly.
                add(*keyed + " = ?");
                bindings.push_back({Binding::Blob, collation.sortKey(sought)});
            }
        } else if (defs[i].type == FieldType::Integer && !options.partialKey) {
            if (sought.empty()) {
                add(column + " IS NULL");
                continue;
            }
            const auto number = RowValues::parseInteger(sought);
            // An exact search on an integer field for text that does not parse returns no row
            // without running a query.
            if (!number)
                return std::nullopt;  // no integer field holds what is not a number
            add(column + " = ?");
            bindings.push_back({Binding::Integer, {}, *number});
        } else {
            // Memos, and integers searched partially, are compared byte by byte through
            // `tess_match`. An integer is compared as its decimal text. An empty `sought` in a
            // partial search falls through to `tess_match`.
            const std::string value = defs[i].type == FieldType::Integer ? "CAST(" + column + " AS TEXT)" : column;
            if (sought.empty() && !options.partialKey) {
                add(column + " IS NULL");
                continue;
            }
            add("tess_match(" + value + ", ?, ?, ?)");
            bindings.push_back({Binding::Text, sought});
            bindings.push_back({Binding::Flag, {}, options.caseInsensitive ? 1 : 0});
            bindings.push_back({Binding::Flag, {}, options.partialKey ? 1 : 0});
        }
    }
    if (after) {
        // When the order gives no condition for the `after` row, nothing is found. The condition's
        // placeholders take its key blob, when it has one, and then its place.
        const auto condition = m_order->afterCondition(*after);
        if (!condition)
            return std::nullopt;
        add(condition->condition);
        if (condition->key)
            bindings.push_back({Binding::Blob, *condition->key});
        bindings.push_back({Binding::Integer, {}, condition->pos});
    }
    Statement st = m_db->prepare("SELECT id, pos FROM tess_rows" + (where.empty() ? "" : " WHERE " + where) +
                                 " ORDER BY " + m_order->orderBy() + " LIMIT 1");
    for (std::size_t b = 0; b < bindings.size(); ++b) {
        const int index = int(b) + 1;
        if (bindings[b].kind == Binding::Text)
            st.bindText(index, bindings[b].text);
        else if (bindings[b].kind == Binding::Blob)
            st.bindBlob(index, bindings[b].text);
        else
            st.bind(index, bindings[b].number);
    }
    if (!st.step())
        return std::nullopt;
    m_places[st.integer(0)] = st.integer(1);
    return st.integer(0);
}

// An empty name returns to the stored order. A name is matched with `sameName`. An index without
// order blocks is given a null pointer. When the index order cannot be built, or no index has the
// name, an error is thrown and the current order stays as it was.
void SqliteTable::setOrder(const std::string& indexName)
{
    if (indexName.empty()) {
        m_order = std::make_unique<StoredOrder>(*this);
        return;
    }
    const std::vector<IndexDef>& indexes = m_layout->schema().indexes;
    for (std::size_t n = 0; n < indexes.size(); ++n) {
        const IndexDef& index = indexes[n];
        if (!TableLayout::sameName(index.name, indexName))
            continue;
        const auto blocks = m_orderBlocks.find(n);
        try {
            m_order = std::make_unique<IndexOrder>(
                *m_db, *m_layout, index, m_collations.of(index.caseInsensitive),
                [this](Statement& st, Memos memos) { return rows(st, memos); },
                blocks == m_orderBlocks.end() ? nullptr : blocks->second.get());
        } catch (const EngineError& e) {
            // The index order's error is thrown again with this table's context lines added.
            fail(e.code(), e.text());
        }
        return;
    }
    fail(code::IndexNotFound, "Index '" + indexName + "' not found");
}

const std::string& SqliteTable::order() const
{
    return m_order->name();
}

std::optional<Row> SqliteTable::seek(const std::string& key, Memos memos) const
{
    refreshCopy();
    // Only an index has keys to seek; the stored order has no name.
    const auto* index = dynamic_cast<const IndexOrder*>(m_order.get());
    if (!index)
        fail(code::InvalidValue, "Seeking a key needs an index order");
    return index->seek(key, memos);
}

void SqliteTable::refuseWhenReadOnly() const
{
    if (m_readOnly)
        fail(code::TableReadOnly, "The table is open read only");
}

// Callers refuse a read-only opening first, since it has no lock file. A system error from the
// lock file is reported as a FileError naming that file.
bool SqliteTable::tryLock(RowId id) const
{
    try {
        return m_locks->tryLock(id);
    } catch (const std::system_error& e) {
        fail(code::FileError, e.what(), {"Lock file: " + m_path + kLockSuffix});
    }
}

void SqliteTable::checkValues(const std::vector<Value>& values) const
{
    try {
        RowValues::check(m_layout->schema().fields, values);
    } catch (const EngineError& e) {
        // The error from `RowValues::check` is thrown again with the table's context lines.
        fail(e.code(), e.text());
    }
}

// Binds the parameters in the order of `rowColumns`. For each field in schema order this is its
// value when the field is in the row, then its case-insensitive key, then its case-sensitive key,
// for whichever keys exist. A blank value binds NULL to each of them. The result is the next free
// parameter number. Example: a string field with both keys, followed by an out-of-row memo, binds
// parameters 1 to 3 and returns 4.
int SqliteTable::bindValues(Statement& st, const std::vector<Value>& values, int parameter) const
{
    const std::vector<FieldDef>& defs = m_layout->schema().fields;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const Value& v = values[i];
        const bool blank = !v || v->empty();
        if (m_layout->inRow(i)) {
            if (blank)
                st.bindNull(parameter++);
            else if (defs[i].type == FieldType::Memo)
                st.bindBlob(parameter++, *v);
            else if (defs[i].type == FieldType::Integer)
                st.bind(parameter++, *RowValues::parseInteger(*v));
            else
                st.bindText(parameter++, *v);
        }
        for (const bool caseInsensitive : {true, false}) {
            if (!m_layout->hasKeyColumn(i, caseInsensitive))
                continue;
            if (blank)
                st.bindNull(parameter++);
            else
                st.bindBlob(parameter++, m_collations.of(caseInsensitive).sortKey(*v));
        }
    }
    return parameter;
}

// Touches only out-of-row fields. A blank value deletes the field's memo entry, and any other
// value replaces it. `remove` passes all blanks, which deletes every memo of the row.
void SqliteTable::writeMemos(RowId id, const std::vector<Value>& values)
{
    for (std::size_t i = 0; i < m_layout->fieldCount(); ++i) {
        if (m_layout->inRow(i))
            continue;
        const Value& v = values[i];
        if (!v || v->empty()) {
            Statement st = m_db->prepare("DELETE FROM " + TableLayout::memoTable(i) + " WHERE id = ?");
            st.bind(1, id);
            st.step();
        } else {
            Statement st = m_db->prepare("INSERT OR REPLACE INTO " + TableLayout::memoTable(i) + "(id, bytes) VALUES (?, ?)");
            st.bind(1, id).bindBlob(2, *v);
            st.step();
        }
    }
}

// Example: rows at places 5, 7 and 100 first become -1, -2 and -3, and then 1048576, 2097152 and
// 3145728.
void SqliteTable::renumber()
{
    // Two steps keep `pos` unique at every row SQLite updates: first every
    // place becomes minus its rank, then the ranks are spread out. The
    // order blocks are made again afterwards rather than counted row by row.
    for (auto& [n, blocks] : m_orderBlocks)
        blocks->dropTriggers();
    {
        std::vector<RowId> ids;
        {
            Statement st = m_db->prepare("SELECT id FROM tess_rows ORDER BY pos");
            while (st.step())
                ids.push_back(st.integer(0));
        }
        for (std::size_t n = 0; n < ids.size(); ++n) {
            Statement st = m_db->prepare("UPDATE tess_rows SET pos = ? WHERE id = ?");
            st.bind(1, -std::int64_t(n + 1)).bind(2, ids[n]);
            st.step();
        }
    }
    m_db->exec("UPDATE tess_rows SET pos = -pos * " + std::to_string(kGap));
    if (m_blocks)
        m_blocks->rebuild();
    for (auto& [n, blocks] : m_orderBlocks)
        blocks->create();
    // Remembered places of rows still there are read again when needed;
    // those of gone rows no longer mean anything.
    m_places.clear();
}

// Inserting before a row puts the new row halfway between that row's place and the largest place
// below it. When there is no such place, the new row goes a gap below. With no `before`, it goes a
// gap past the largest place, or at kGap in an empty table. Example: rows at 1048576 and 2097152
// give 1572864. When there is no room, the table is renumbered once and the place chosen again,
// since every place has changed. A second failure throws.
RowId SqliteTable::insert(std::optional<RowId> before, const std::vector<Value>& values)
{
    refuseWhenReadOnly();
    checkValues(values);
    WriteTransaction transaction(*m_db);
    remakeStaleKeys();
    std::int64_t place = 0;
    for (int attempt = 0;; ++attempt) {
        bool room = true;
        if (before) {
            const std::int64_t next = requirePlace(*before);
            Statement st = m_db->prepare("SELECT max(pos) FROM tess_rows WHERE pos < ?");
            st.bind(1, next);
            if (!st.step() || st.isNull(0)) {
                // These bounds keep `next - kGap`, and below `max + kGap`, from overflowing an
                // int64.
                room = next > std::numeric_limits<std::int64_t>::min() + kGap;
                place = next - kGap;
            } else {
                const std::int64_t previous = st.integer(0);
                room = next - previous >= 2;
                place = previous + (next - previous) / 2;
            }
        } else {
            Statement st = m_db->prepare("SELECT max(pos) FROM tess_rows");
            if (!st.step() || st.isNull(0)) {
                place = kGap;
            } else {
                room = st.integer(0) < std::numeric_limits<std::int64_t>::max() - kGap;
                place = st.integer(0) + kGap;
            }
        }
        if (room)
            break;
        if (attempt > 0)
            fail(code::FileError, "No place is left in the table's order");
        renumber();
    }
    std::string columns = "pos", marks = "?";
    for (const std::string& column : m_layout->rowColumns()) {
        columns += ", " + column;
        marks += ", ?";
    }
    RowId id = 0;
    {
        Statement st = m_db->prepare("INSERT INTO tess_rows(" + columns + ") VALUES (" + marks + ")");
        st.bind(1, place);
        bindValues(st, values, 2);
        st.step();
        // The new row's id is the rowid SQLite gives it, so memos are written after the row.
        id = sqlite3_last_insert_rowid(m_db->handle());
    }
    writeMemos(id, values);
    // The stored row count and the row blocks are updated in the same transaction as the row, so
    // `rowCount` never disagrees with a committed state.
    m_db->exec("UPDATE tess_table SET value = value + 1 WHERE key = 'rows'");
    if (m_blocks)
        m_blocks->added(place);
    balanceOrderBlocks();
    transaction.commit();
    // The place is cached only after the commit succeeds.
    m_places[id] = place;
    return id;
}

void SqliteTable::update(RowId id, const std::vector<Value>& values)
{
    refuseWhenReadOnly();
    checkValues(values);
    // The row lock is taken before the transaction begins, and a row being edited elsewhere is
    // refused with RowLocked.
    const WriteLock lock(*this, id);
    WriteTransaction transaction(*m_db);
    remakeStaleKeys();
    {
        std::string assignments;
        for (const std::string& column : m_layout->rowColumns())
            assignments += (assignments.empty() ? "" : ", ") + column + " = ?";
        Statement st = m_db->prepare("UPDATE tess_rows SET " + assignments + " WHERE id = ?");
        st.bind(bindValues(st, values, 1), id);
        st.step();
    }
    // No changed row means that no row has this id, and the write is refused as deleted.
    if (sqlite3_changes(m_db->handle()) == 0)
        fail(code::RowDeleted, kRowDeleted);
    writeMemos(id, values);
    balanceOrderBlocks();
    transaction.commit();
}

void SqliteTable::remove(RowId id)
{
    refuseWhenReadOnly();
    {
        // Held from before the delete to its commit, so that no other
        // program starts editing a row that is going.
        const WriteLock lock(*this, id);
        WriteTransaction transaction(*m_db);
        std::int64_t place = 0;
        {
            // The place is read before the delete, both for the row blocks and so that after the
            // commit the deleted row keeps a place in the cache that cursors can step from.
            Statement st = m_db->prepare("SELECT pos FROM tess_rows WHERE id = ?");
            st.bind(1, id);
            if (!st.step())
                fail(code::RowDeleted, kRowDeleted);
            place = st.integer(0);
        }
        {
            Statement st = m_db->prepare("DELETE FROM tess_rows WHERE id = ?");
            st.bind(1, id);
            st.step();
        }
        writeMemos(id, std::vector<Value>(m_layout->fieldCount()));
        m_db->exec("UPDATE tess_table SET value = value - 1 WHERE key = 'rows'");
        if (m_blocks)
            m_blocks->removed(place);
        balanceOrderBlocks();
        transaction.commit();
        m_places[id] = place;
    }
    // The lock this call took was released at the end of the block above. This also releases one
    // the caller held through `lock()`.
    unlock(id);
}

void SqliteTable::beginWrites()
{
    refuseWhenReadOnly();
    if (m_grouped)
        fail(code::InvalidValue, "The writes are already grouped");
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so a busy file fails here rather than at
    // the first write of the group.
    m_db->exec("BEGIN IMMEDIATE");
    m_grouped = true;
}

void SqliteTable::commitWrites()
{
    if (!m_grouped)
        fail(code::InvalidValue, "No writes are grouped");
    try {
        m_db->exec("COMMIT");
    } catch (const EngineError&) {
        // A commit that failed (the disk full) may leave the transaction
        // open: what it held goes, so that the table is as it was.
        rollbackWrites();
        // The commit's error is thrown again once the rollback has run.
        throw;
    }
    m_grouped = false;
}

void SqliteTable::rollbackWrites()
{
    if (!m_grouped)
        fail(code::InvalidValue, "No writes are grouped");
    // The flag is cleared before anything else, so a failing ROLLBACK still leaves the table with
    // no writes grouped.
    m_grouped = false;
    // SQLite may already have rolled the transaction back itself after an error; ROLLBACK runs
    // only while a transaction is still open.
    if (sqlite3_get_autocommit(m_db->handle()) == 0)
        m_db->exec("ROLLBACK");
    // The rows written are gone and their numbers may be given again: what
    // was remembered of them must not be taken for the new rows'.
    m_places.clear();
    // So are the anchors of an index order: it starts afresh.
    const std::string order = m_order->name();
    // The index order's name is kept, a stored order is put in its place, and the index order is
    // then built again by name.
    m_order = std::make_unique<StoredOrder>(*this);
    if (!order.empty())
        setOrder(order);
}

void SqliteTable::lock(RowId id)
{
    refuseWhenReadOnly();
    // Locking a row already held here does nothing. Held ids stay locked until `unlock`, `remove`
    // or the destructor.
    if (m_held.count(id))
        return;
    if (!tryLock(id))
        fail(code::RowLocked, kRowLocked);
    m_held.insert(id);
}

void SqliteTable::unlock(RowId id)
{
    // Only ids held through `lock()` are released. Unlocking any other id does nothing.
    if (m_held.erase(id) && m_locks)
        m_locks->unlock(id);
}

}  // namespace storage
