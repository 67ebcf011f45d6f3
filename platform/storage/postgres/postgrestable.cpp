#include "platform/storage/postgres/postgrestable.h"

#include "platform/core/utf8.h"
#include "platform/storage/common/collation.h"
#include "platform/storage/common/idorder.h"
#include "platform/storage/common/rowvalues.h"
#include "platform/storage/common/schemarules.h"
#include "platform/storage/common/skiptarget.h"
#include "platform/storage/postgres/pgconnection.h"
#include "platform/storage/postgres/pglayout.h"
#include "platform/storage/postgres/pglistener.h"
#include "platform/storage/postgres/pgorderblocks.h"
#include "platform/storage/postgres/pgresult.h"


namespace storage {

namespace {

const char* const kRowDeleted = "The row has been deleted";
const char* const kRowLocked = "The row is being edited in another program";
const char* const kConnectionLost =
    "The connection to the database server was lost; what was not confirmed was not stored";

// Rows read at a time by a search that goes through the rows.
constexpr int kBatch = 256;

// $n, for the parameter about to be added.
std::string bound(std::vector<std::string>& params, std::string value)
{
    params.push_back(std::move(value));
    return "$" + std::to_string(params.size());
}

// Ids as one parameter, an array: {1,2,3}.
std::string idArray(const std::vector<RowId>& ids)
{
    std::string array = "{";
    for (std::size_t i = 0; i < ids.size(); ++i)
        array += (i ? "," : "") + std::to_string(ids[i]);
    return array + "}";
}

std::vector<PgConnection::Param> asParams(const std::vector<std::string>& params)
{
    return {params.begin(), params.end()};
}

std::string localeOf(const TableSchema& schema)
{
    return schema.collation.empty() ? Collation::kRoot : schema.collation;
}

}  // namespace

PostgresTable::PostgresTable(std::string name, std::unique_ptr<PgConnection> db, std::string server, OpenMode mode)
    : m_name(std::move(name)), m_db(std::move(db)), m_server(std::move(server)), m_qualified(PgLayout::qualified(m_name))
{
    std::optional<TableSchema> schema = PgLayout::read(*m_db, m_name);
    if (!schema)
        fail(code::TableNotFound, "Table does not exist");
    m_schema = std::move(*schema);
    const PgResult rights = m_db->exec(
        "SELECT t::oid, has_table_privilege(t, 'SELECT'), has_table_privilege(t, 'INSERT')"
        " AND has_table_privilege(t, 'UPDATE') AND has_table_privilege(t, 'DELETE'),"
        " current_setting('transaction_read_only') = 'on' FROM (SELECT to_regclass($1) AS t) AS found",
        {m_qualified});
    if (rights.isNull(0, 0))
        fail(code::TableNotFound, "Table does not exist");
    m_oid = std::uint32_t(std::stoull(rights.text(0, 0)));
    if (!rights.boolean(0, 1))
        fail(code::ServerError, "The server does not let this person read the table");
    m_readOnly = mode == OpenMode::ReadOnly;
    if (!m_readOnly && (!rights.boolean(0, 2) || rights.boolean(0, 3)))
        fail(code::TableReadOnly, "The table is read only", {"Detail: the server lets this person only read it"});
    lockCall("pg_advisory_lock_shared", PgLayout::kOpenMark);
    if (!m_readOnly)
        addBlocks();
    readBlocks();
    const std::string locale = localeOf(m_schema);
    m_caseInsensitive = std::make_unique<Collation>(locale, Collation::Strength::Secondary);
    m_caseSensitive = std::make_unique<Collation>(locale, Collation::Strength::Tertiary);
    m_db->onReconnect([this] { retake(); });
}

PostgresTable::~PostgresTable()
{
    // Closing the connection ends the session, and its locks and grouped
    // writes not committed with it, but the server notices a moment later:
    // the locks (the rows' and the mark of this opening) are let go first,
    // so that they are free once the table is closed.
    try {
        if (m_grouped && m_db->generation() == m_groupConnection && m_db->inTransaction())
            m_db->exec("ROLLBACK");
        m_db->exec("SELECT pg_advisory_unlock_all()");
    } catch (const EngineError&) {
        // A connection already gone took them with it.
    }
}

void PostgresTable::addBlocks()
{
    if (PgOrderBlocks::present(*m_db, m_name))
        return;
    // Triggers on the table need its owner, and the blocks' tables the
    // right to make tables in the schema: a person who may only write the
    // rows leaves the table to be counted as before, until its owner opens it.
    const PgResult may = m_db->exec(
        "SELECT pg_has_role(c.relowner, 'USAGE') AND has_schema_privilege(c.relnamespace, 'CREATE')"
        " FROM pg_class AS c WHERE c.oid = $1::oid",
        {std::to_string(m_oid)});
    if (may.rows() == 0 || !may.boolean(0, 0))
        return;
    PgConnection::Transaction transaction(*m_db);
    // Two programs opening the table at once: the second finds the blocks made.
    PgLayout::lockSchemaObjects(*m_db);
    if (!PgOrderBlocks::present(*m_db, m_name))
        PgOrderBlocks::create(*m_db, m_name, m_schema);
    transaction.commit();
}

void PostgresTable::readBlocks()
{
    m_blocks = std::make_unique<PgOrderBlocks>(*m_db, m_name, m_order + 1, m_order < 0 ? std::string() : m_orderKey,
                                               m_order < 0 ? std::string() : m_orderCollation);
}

std::vector<std::string> PostgresTable::place() const { return {"Server: " + m_server, "Table: " + m_qualified}; }

void PostgresTable::fail(std::uint16_t code, const std::string& text, const std::vector<std::string>& more) const
{
    m_db->raise(code, text, more);
}

void PostgresTable::retake()
{
    lockCall("pg_advisory_lock_shared", PgLayout::kOpenMark);
    for (auto it = m_held.begin(); it != m_held.end();) {
        const PgResult taken = lockCall("pg_try_advisory_lock", *it);
        // Another program took the row meanwhile: the edit here finds it
        // locked when it is stored.
        it = taken.boolean(0, 0) ? std::next(it) : m_held.erase(it);
    }
    // The server is back: the listener too, if it lost its connection.
    if (m_listener)
        m_listener->resume();
}

std::string PostgresTable::selectList(Memos memos) const
{
    // The place as text under a name of its own: ORDER BY tess_pos would
    // otherwise sort by the text of an output column of the same name.
    std::string out = "tess_id, tess_pos::text AS tess_place";
    for (const FieldDef& f : m_schema.fields)
        out += ", " + (memos == Memos::Skip && f.type == FieldType::Memo ? std::string("NULL::bytea")
                                                                         : PgLayout::quoted(f.name));
    return out;
}

std::string PostgresTable::orderBy(bool descending) const
{
    const std::string d = descending ? " DESC" : "";
    return " ORDER BY " + (m_order < 0 ? std::string() : m_orderKey + d + ", ") + "tess_pos" + d + ", tess_id" + d;
}

std::string PostgresTable::beyond(const Place& place, const char* side, std::vector<std::string>& params) const
{
    if (m_order < 0) {
        const std::string pos = bound(params, place.pos);
        const std::string id = bound(params, std::to_string(place.id));
        return "(tess_pos, tess_id) " + std::string(side) + " (" + pos + "::numeric, " + id + "::bigint)";
    }
    const std::string key = bound(params, place.key);
    const std::string pos = bound(params, place.pos);
    const std::string id = bound(params, std::to_string(place.id));
    return "(" + m_orderKey + ", tess_pos, tess_id) " + side + " ((" + key + "::text COLLATE " + m_orderCollation +
           "), " + pos + "::numeric, " + id + "::bigint)";
}

std::vector<Row> PostgresTable::rows(const PgResult& result, Memos memos) const
{
    std::vector<Row> out;
    out.reserve(std::size_t(result.rows()));
    const std::vector<FieldDef>& fields = m_schema.fields;
    for (int r = 0; r < result.rows(); ++r) {
        Row row;
        row.id = result.integer(r, 0);
        Seen seen{result.text(r, 1), std::vector<Value>(fields.size())};
        row.values.reserve(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int column = int(i) + 2;
            if (result.isNull(r, column) || (memos == Memos::Skip && fields[i].type == FieldType::Memo)) {
                row.values.emplace_back(std::nullopt);
                continue;
            }
            if (fields[i].type == FieldType::Memo) {
                row.values.emplace_back(result.bytes(r, column));
                continue;
            }
            row.values.emplace_back(result.text(r, column));
            if (fields[i].type == FieldType::String)
                seen.strings[i] = row.values.back();
        }
        m_seen[row.id] = std::move(seen);
        out.push_back(std::move(row));
    }
    // What is remembered of rows long gone is forgotten now and then, so
    // that it stays about the size of what a cursor has looked at.
    if (m_seen.size() > 200000)
        m_seen.clear();
    return out;
}

std::vector<Row> PostgresTable::query(const std::string& tail, const std::vector<std::string>& params,
                                      Memos memos) const
{
    return rows(m_db->read("SELECT " + selectList(memos) + " FROM " + m_qualified + " " + tail, asParams(params)),
                memos);
}

std::optional<Row> PostgresTable::one(const std::string& tail, const std::vector<std::string>& params,
                                      Memos memos) const
{
    std::vector<Row> found = query(tail, params, memos);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

PostgresTable::Place PostgresTable::placeFrom(RowId id, const Seen& seen) const
{
    Place p;
    p.id = id;
    p.pos = seen.pos;
    if (m_order >= 0) {
        const int field = SchemaRules::fieldIndex(m_schema, m_schema.indexes[std::size_t(m_order)].fields.front());
        p.key = seen.strings[std::size_t(field)].value_or("");
    }
    return p;
}

std::optional<PostgresTable::Place> PostgresTable::placeOf(RowId id, bool* present) const
{
    const bool found = !query("WHERE tess_id = $1", {std::to_string(id)}, Memos::Skip).empty();
    if (present)
        *present = found;
    const auto it = m_seen.find(id);
    if (it == m_seen.end())
        return std::nullopt;
    return placeFrom(id, it->second);
}

std::int64_t PostgresTable::countBeyond(const Place& place, const char* side) const
{
    std::vector<std::string> params;
    const std::string condition = beyond(place, side, params);
    return m_db->read("SELECT count(*) FROM " + m_qualified + " WHERE " + condition, asParams(params)).integer(0, 0);
}

std::int64_t PostgresTable::rowsBefore(const Place& place) const
{
    if (m_blocks->available())
        if (const auto before = m_blocks->rowsBefore({place.key, place.pos, place.id}))
            return *before;
    return countBeyond(place, "<");
}

std::optional<Row> PostgresTable::rowAtIndex(std::int64_t index, Memos memos) const
{
    // Past the index entries before it, counted.
    const auto counted = [&] { return one(orderBy(false) + " LIMIT 1 OFFSET " + std::to_string(index), {}, memos); };
    if (!m_blocks->available())
        return counted();
    // The blocks as this opening last read them, checked by the table's
    // version in the same statement as the row; read again once when
    // another write moved it, and counted past when writes keep moving it.
    for (const bool reread : {false, true}) {
        const auto spot = m_blocks->blockAt(index, reread);
        if (!spot) {
            if (reread)
                return std::nullopt;
            continue;
        }
        std::vector<std::string> params;
        const PgOrderBlocks::Key& start = spot->start;
        const std::string condition = beyond({start.key, start.pos, start.id}, ">=", params);
        const std::string table = bound(params, m_name);
        const std::string version = bound(params, spot->version);
        if (auto row = one("WHERE " + condition + " AND (SELECT version FROM " + std::string(PgLayout::kSchema) +
                               ".tess_tables WHERE name = " + table + ") = " + version + "::bigint" + orderBy(false) +
                               " LIMIT 1 OFFSET " + std::to_string(spot->offset),
                           params, memos))
            return row;
    }
    return counted();
}

std::int64_t PostgresTable::rowCount() const
{
    const PgResult r =
        m_db->read("SELECT rows FROM " + std::string(PgLayout::kSchema) + ".tess_tables WHERE name = $1", {m_name});
    return r.rows() ? r.integer(0, 0) : -1;
}

std::uint64_t PostgresTable::dataVersion() const
{
    const PgResult r =
        m_db->read("SELECT version FROM " + std::string(PgLayout::kSchema) + ".tess_tables WHERE name = $1", {m_name});
    return r.rows() ? std::uint64_t(r.integer(0, 0)) : 0;
}

std::optional<Row> PostgresTable::first(Memos memos) const { return one(orderBy(false) + " LIMIT 1", {}, memos); }

std::optional<Row> PostgresTable::last(Memos memos) const { return one(orderBy(true) + " LIMIT 1", {}, memos); }

std::optional<Row> PostgresTable::read(RowId id, Memos memos) const
{
    return one("WHERE tess_id = $1", {std::to_string(id)}, memos);
}

std::vector<Row> PostgresTable::readRows(const std::vector<RowId>& ids, Memos memos) const
{
    if (ids.empty())
        return {};
    return IdOrder::rows(ids, query("WHERE tess_id = ANY($1::bigint[])", {idArray(ids)}, memos));
}

Row PostgresTable::require(RowId id, Memos memos) const
{
    std::optional<Row> row = read(id, memos);
    if (!row)
        fail(code::RowDeleted, kRowDeleted);
    return std::move(*row);
}

std::vector<Row> PostgresTable::after(RowId id, int count, Memos memos) const
{
    const auto place = placeOf(id);
    if (!place || count <= 0)
        return {};
    std::vector<std::string> params;
    const std::string condition = beyond(*place, ">", params);
    return query("WHERE " + condition + orderBy(false) + " LIMIT " + std::to_string(count), params, memos);
}

std::vector<Row> PostgresTable::before(RowId id, int count, Memos memos) const
{
    const auto place = placeOf(id);
    if (!place || count <= 0)
        return {};
    std::vector<std::string> params;
    const std::string condition = beyond(*place, "<", params);
    return query("WHERE " + condition + orderBy(true) + " LIMIT " + std::to_string(count), params, memos);
}

std::optional<Row> PostgresTable::skip(RowId id, std::int64_t n, std::int64_t* moved, Memos memos) const
{
    std::int64_t dummy = 0;
    std::int64_t& done = moved ? *moved : dummy;
    done = 0;
    bool present = false;
    const auto place = placeOf(id, &present);
    if (!place)
        return std::nullopt;
    if (n == 0)
        return read(id, memos);
    const bool forward = n > 0;
    const std::int64_t distance = SkipTarget::distance(n);
    const char* side = forward ? ">" : "<";
    if (m_blocks->available() && distance > 2 * PgOrderBlocks::kRows) {
        // Far: the row number of the place and the row at the number sought.
        const auto target = SkipTarget::byNumbers(rowCount(), rowsBefore(*place), present, n);
        if (!target)
            return read(id, memos);
        if (auto row = rowAtIndex(target->index, memos)) {
            done = target->moved;
            return row;
        }
    }
    {
        std::vector<std::string> params;
        const std::string condition = beyond(*place, side, params);
        if (auto row = one("WHERE " + condition + orderBy(!forward) + " LIMIT 1 OFFSET " +
                               std::to_string(distance - 1),
                           params, memos)) {
            done = n;
            return row;
        }
    }
    // The table ends first: go to its end and say how far that was.
    const std::int64_t remaining = countBeyond(*place, side);
    if (remaining == 0)
        return read(id, memos);
    done = forward ? remaining : -remaining;
    return forward ? last(memos) : first(memos);
}

std::optional<std::int64_t> PostgresTable::valueSize(RowId id, int field) const
{
    return valueSizes({id}, field).front();
}

std::vector<std::optional<std::int64_t>> PostgresTable::valueSizes(const std::vector<RowId>& ids, int field) const
{
    if (field < 0 || std::size_t(field) >= m_schema.fields.size())
        fail(code::FieldNotFound, "The table has no field number " + std::to_string(field + 1));
    // octet_length of a value kept apart (TOAST) reads its header, not the
    // value; an integer's size is that of its decimal text.
    const FieldDef& def = m_schema.fields[std::size_t(field)];
    const std::string value = PgLayout::quoted(def.name) + (def.type == FieldType::Integer ? "::text" : "");
    if (ids.empty())
        return {};
    const PgResult r = m_db->read("SELECT tess_id, coalesce(octet_length(" + value + "), 0) FROM " + m_qualified +
                                      " WHERE tess_id = ANY($1::bigint[])",
                                  {idArray(ids)});
    std::map<RowId, std::int64_t> found;
    for (int i = 0; i < r.rows(); ++i)
        found.emplace(r.integer(i, 0), r.integer(i, 1));
    return IdOrder::values(ids, found);
}

std::int64_t PostgresTable::rowNumber(RowId id) const
{
    const auto place = placeOf(id);
    if (!place)
        return 0;
    return rowsBefore(*place) + 1;
}

std::optional<Row> PostgresTable::rowAt(std::int64_t number, Memos memos) const
{
    if (number < 1)
        return std::nullopt;
    return rowAtIndex(number - 1, memos);
}

std::optional<RowId> PostgresTable::locate(const std::vector<int>& fields, const std::vector<std::string>& values,
                                           LocateOptions options, std::optional<RowId> after) const
{
    if (fields.size() != values.size())
        fail(code::InvalidValue, "Locate needs one value for each field");
    const std::vector<FieldDef>& defs = m_schema.fields;
    bool memos = false;
    for (int f : fields) {
        if (f < 0 || std::size_t(f) >= defs.size())
            fail(code::FieldNotFound, "Locate names a field the table does not have");
        memos = memos || defs[std::size_t(f)].type == FieldType::Memo;
    }
    // An integer field holds no value that is not a whole number.
    std::vector<std::optional<std::int64_t>> numbers(fields.size());
    for (std::size_t n = 0; n < fields.size(); ++n) {
        if (defs[std::size_t(fields[n])].type != FieldType::Integer || options.partialKey || values[n].empty())
            continue;
        numbers[n] = RowValues::parseInteger(values[n]);
        if (!numbers[n])
            return std::nullopt;
    }
    const Collation& collation = options.caseInsensitive ? *m_caseInsensitive : *m_caseSensitive;
    const auto matches = [&](const Row& row) {
        for (std::size_t n = 0; n < fields.size(); ++n) {
            const std::size_t i = std::size_t(fields[n]);
            const Value& value = row.values[i];
            const std::string& sought = values[n];
            if (sought.empty() && !options.partialKey) {
                if (value)
                    return false;
                continue;
            }
            if (defs[i].type == FieldType::String) {
                if (sought.empty())
                    continue;  // every value begins with nothing
                if (!value || !(options.partialKey ? collation.startsWith(*value, sought)
                                                   : collation.equal(*value, sought)))
                    return false;
            } else if (numbers[n]) {
                if (!value || RowValues::parseInteger(*value) != numbers[n])
                    return false;
            } else if (!RowValues::bytesMatch(value.value_or(""), sought, options.caseInsensitive,
                                              options.partialKey)) {
                return false;
            }
        }
        return true;
    };
    const Memos load = memos ? Memos::Load : Memos::Skip;
    // The server narrows the rows to those that may match; matches() has
    // the last word. Every row that matches must pass, so a string is
    // narrowed by the collation that ignores case, whatever the search asks:
    // a value that begins with the one sought (or equals it) has its primary
    // weights first, so it sorts between that value and that value followed
    // by U+FFFF, the character of the highest primary weight, which no
    // stricter comparison can tell apart from a value that ignores case. It
    // is the key of the index on the field ignoring case, when the table
    // has one, so that the server reads only that range of the index.
    std::vector<std::string> narrowing;
    std::vector<std::string> params;
    const std::string looseCollation = PgLayout::collationName(localeOf(m_schema), true);
    for (std::size_t n = 0; n < fields.size(); ++n) {
        const FieldDef& def = defs[std::size_t(fields[n])];
        const std::string column = PgLayout::quoted(def.name);
        const std::string& sought = values[n];
        if (sought.empty() && !options.partialKey) {
            narrowing.push_back(column + " IS NULL");
        } else if (def.type == FieldType::String && !sought.empty() && Utf8::decode(sought) &&
                   sought.find('\0') == std::string::npos) {
            // (A value sought that no text parameter carries is left to matches().)
            const std::string key = "(coalesce(" + column + ", '') COLLATE " + looseCollation + ")";
            const std::string from = bound(params, sought);
            const std::string to = bound(params, sought + "\xEF\xBF\xBF");
            narrowing.push_back(key + " >= (" + from + "::text COLLATE " + looseCollation + ") AND " + key + " <= (" +
                                to + "::text COLLATE " + looseCollation + ")");
        } else if (numbers[n]) {
            narrowing.push_back(column + " = " + bound(params, std::to_string(*numbers[n])) + "::bigint");
        }
    }
    std::optional<Place> from;
    if (after) {
        from = placeOf(*after);
        if (!from)
            return std::nullopt;
    }
    for (;;) {
        std::vector<std::string> batchParams = params;
        std::string where;
        for (const std::string& condition : narrowing)
            where += (where.empty() ? "WHERE " : " AND ") + condition;
        if (from)
            where += (where.empty() ? "WHERE " : " AND ") + beyond(*from, ">", batchParams);
        const std::vector<Row> batch =
            query(where + orderBy(false) + " LIMIT " + std::to_string(kBatch), batchParams, load);
        for (const Row& row : batch)
            if (matches(row))
                return row.id;
        if (batch.size() < std::size_t(kBatch))
            return std::nullopt;
        const auto seen = m_seen.find(batch.back().id);
        from = seen != m_seen.end() ? std::optional<Place>(placeFrom(seen->first, seen->second))
                                    : placeOf(batch.back().id);
        if (!from)
            return std::nullopt;
    }
}

void PostgresTable::setOrder(const std::string& indexName)
{
    if (indexName.empty()) {
        m_order = -1;
        m_orderName.clear();
        m_orderKey.clear();
        readBlocks();
        return;
    }
    for (std::size_t n = 0; n < m_schema.indexes.size(); ++n) {
        const IndexDef& index = m_schema.indexes[n];
        if (!SchemaRules::sameName(index.name, indexName))
            continue;
        if (!PgLayout::orders(m_schema, index))
            fail(code::InvalidSchema, "Only an index of one string field can order the table: '" + index.name + "'");
        m_order = int(n);
        m_orderName = index.name;
        m_orderKey = PgLayout::keyExpression(m_schema, index);
        m_orderCollation = PgLayout::collationName(localeOf(m_schema), index.caseInsensitive);
        readBlocks();
        return;
    }
    fail(code::IndexNotFound, "Index '" + indexName + "' not found");
}

std::optional<Row> PostgresTable::seek(const std::string& key, Memos memos) const
{
    // Only an index has keys to seek; the stored order has no name.
    if (m_order < 0)
        fail(code::InvalidValue, "Seeking a key needs an index order");
    return one("WHERE " + m_orderKey + " >= ($1::text COLLATE " + m_orderCollation + ")" + orderBy(false) + " LIMIT 1",
               {key}, memos);
}

void PostgresTable::refuseWhenReadOnly() const
{
    if (m_readOnly)
        fail(code::TableReadOnly, "The table is open read only");
}

void PostgresTable::refuseUnlockable(RowId id) const
{
    if (!PgLayout::lockable(id))
        fail(code::InvalidValue, "Row " + std::to_string(id) + " cannot be edited: its id is past the last one a row "
                                 "lock on the server tells apart (" + std::to_string(PgLayout::kLastLockable) + ")");
}

PgResult PostgresTable::lockCall(const char* function, std::int64_t row, bool again) const
{
    const PgLayout::LockKey key = PgLayout::lockKey(m_oid, row);
    const std::string sql = "SELECT " + std::string(function) + "($1::int4, $2::int4)";
    const std::vector<PgConnection::Param> params{std::int64_t(key.table), std::int64_t(key.row)};
    return again ? m_db->read(sql, params) : m_db->exec(sql, params);
}

void PostgresTable::checkValues(const std::vector<Value>& values) const
{
    try {
        RowValues::check(m_schema.fields, values);
    } catch (const EngineError& e) {
        fail(e.code(), e.text());
    }
}

void PostgresTable::checkGroup() const
{
    if (m_grouped && m_db->generation() != m_groupConnection)
        fail(code::ConnectionLost, kConnectionLost);
}

namespace {

// A row's values as parameters: a blank value is NULL, a memo its bytes.
std::vector<PgConnection::Param> valueParams(const TableSchema& schema, const std::vector<Value>& values)
{
    std::vector<PgConnection::Param> out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool blank = !values[i] || values[i]->empty();
        out.emplace_back(blank ? std::nullopt : values[i], schema.fields[i].type == FieldType::Memo);
    }
    return out;
}

}  // namespace

void PostgresTable::lockForWrite(RowId id)
{
    if (m_held.count(id))
        return;
    refuseUnlockable(id);
    const PgResult taken = lockCall("pg_try_advisory_xact_lock", id);
    if (!taken.boolean(0, 0))
        fail(code::RowLocked, kRowLocked);
}

RowId PostgresTable::insert(std::optional<RowId> before, const std::vector<Value>& values)
{
    refuseWhenReadOnly();
    checkValues(values);
    PgConnection::Transaction transaction(*m_db);
    checkGroup();
    lockCall("pg_advisory_xact_lock", PgLayout::kPlacing);
    std::string pos;
    if (before) {
        const auto place = placeOf(*before);
        if (!place)
            fail(code::RowDeleted, kRowDeleted);
        // Halfway between the row and the one before it (or one place
        // before the first): numeric multiplies exactly.
        pos = m_db->exec("SELECT ($1::numeric + coalesce((SELECT max(tess_pos) FROM " + m_qualified +
                             " WHERE tess_pos < $1::numeric), $1::numeric - 2)) * 0.5",
                         {place->pos})
                  .text(0, 0);
    } else {
        pos = m_db->exec("SELECT coalesce(floor(max(tess_pos)), 0) + 1 FROM " + m_qualified).text(0, 0);
    }
    std::string columns = "tess_pos", marks = "$1::numeric";
    std::vector<PgConnection::Param> params{pos};
    for (std::size_t i = 0; i < m_schema.fields.size(); ++i) {
        columns += ", " + PgLayout::quoted(m_schema.fields[i].name);
        marks += ", $" + std::to_string(i + 2);
    }
    for (PgConnection::Param& p : valueParams(m_schema, values))
        params.push_back(std::move(p));
    const RowId id =
        m_db->exec("INSERT INTO " + m_qualified + "(" + columns + ") VALUES (" + marks + ") RETURNING tess_id", params)
            .integer(0, 0);
    // A row that no lock could keep would be a row no one could edit.
    if (!PgLayout::lockable(id))
        fail(code::InvalidValue, "The table has given out every row id a row lock on the server tells apart (up to " +
                                     std::to_string(PgLayout::kLastLockable) + "): copy its texts into a new table");
    transaction.commit();
    Seen seen{pos, std::vector<Value>(m_schema.fields.size())};
    for (std::size_t i = 0; i < m_schema.fields.size(); ++i)
        if (m_schema.fields[i].type == FieldType::String && values[i] && !values[i]->empty())
            seen.strings[i] = values[i];
    m_seen[id] = std::move(seen);
    return id;
}

void PostgresTable::update(RowId id, const std::vector<Value>& values)
{
    refuseWhenReadOnly();
    checkValues(values);
    PgConnection::Transaction transaction(*m_db);
    checkGroup();
    lockForWrite(id);
    std::string assignments;
    for (std::size_t i = 0; i < m_schema.fields.size(); ++i)
        assignments += (i ? ", " : "") + PgLayout::quoted(m_schema.fields[i].name) + " = $" + std::to_string(i + 1);
    std::vector<PgConnection::Param> params = valueParams(m_schema, values);
    params.emplace_back(std::to_string(id));
    const PgResult r = m_db->exec("UPDATE " + m_qualified + " SET " + assignments + " WHERE tess_id = $" +
                                      std::to_string(params.size()) + "::bigint",
                                  params);
    if (r.affected() == 0)
        fail(code::RowDeleted, kRowDeleted);
    transaction.commit();
}

void PostgresTable::remove(RowId id)
{
    refuseWhenReadOnly();
    {
        PgConnection::Transaction transaction(*m_db);
        checkGroup();
        lockForWrite(id);
        // What is remembered of it keeps its place for moves from it.
        const std::vector<Row> gone =
            rows(m_db->exec("DELETE FROM " + m_qualified + " WHERE tess_id = $1 RETURNING " + selectList(Memos::Skip),
                            {std::to_string(id)}),
                 Memos::Skip);
        if (gone.empty())
            fail(code::RowDeleted, kRowDeleted);
        transaction.commit();
    }
    unlock(id);
}

bool PostgresTable::tryLock(RowId id)
{
    // Taking a lock stores nothing, so the first edit after the server came
    // back connects again as a read does (the locks held are taken again
    // first), rather than tell a loss that cost nothing.
    return lockCall("pg_try_advisory_lock", id, true).boolean(0, 0);
}

void PostgresTable::lock(RowId id)
{
    refuseWhenReadOnly();
    if (m_held.count(id))
        return;
    refuseUnlockable(id);
    if (!tryLock(id))
        fail(code::RowLocked, kRowLocked);
    m_held.insert(id);
}

void PostgresTable::unlock(RowId id)
{
    if (!m_held.erase(id))
        return;
    try {
        lockCall("pg_advisory_unlock", id);
    } catch (const EngineError&) {
        // A connection that is gone took the lock with it; a new one
        // never had it.
    }
}

void PostgresTable::beginWrites()
{
    refuseWhenReadOnly();
    if (m_grouped)
        fail(code::InvalidValue, "The writes are already grouped");
    m_db->exec("BEGIN");
    m_grouped = true;
    m_groupConnection = m_db->generation();
}

void PostgresTable::commitWrites()
{
    if (!m_grouped)
        fail(code::InvalidValue, "No writes are grouped");
    if (m_db->generation() != m_groupConnection) {
        m_grouped = false;
        m_seen.clear();
        fail(code::ConnectionLost, kConnectionLost);
    }
    try {
        if (m_db->transactionFailed())
            fail(code::ServerError, "The database server refused the statement");
        m_db->commit();
    } catch (const EngineError&) {
        rollbackWrites();
        throw;
    }
    m_grouped = false;
}

void PostgresTable::rollbackWrites()
{
    if (!m_grouped)
        fail(code::InvalidValue, "No writes are grouped");
    m_grouped = false;
    // The rows written are gone: what was remembered of them must not be
    // taken for rows given their ids later.
    m_seen.clear();
    if (m_db->generation() == m_groupConnection && m_db->inTransaction())
        m_db->exec("ROLLBACK");
}

void PostgresTable::listenWith(std::function<std::unique_ptr<PgConnection>()> connect)
{
    m_listener = std::make_unique<PgListener>(m_name, std::move(connect));
}

int PostgresTable::watchChanges() { return m_listener ? m_listener->descriptor() : -1; }

bool PostgresTable::takeChanges() { return m_listener && m_listener->take(m_db->backendPid()); }

}  // namespace storage
