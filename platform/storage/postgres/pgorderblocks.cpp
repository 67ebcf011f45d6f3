/*
 * Keeps, for each order a table can be read in (stored order and each index that orders it), a
 * side table of blocks: each block marks where a run of the table's rows starts in that order and
 * holds how many rows the run has, so that a row's number is the rows of the blocks before it plus
 * a count inside one block. create() makes the server functions, the triggers and the blocks. From
 * then on the triggers move the counts with each write statement, and tess_blocks_balance joins
 * blocks under a quarter of kRows into the block before them and cuts those over twice kRows into
 * runs of kRows. problems() checks the blocks against the rows, and rowsBefore() and blockAt()
 * read them.
 */
#include "platform/storage/postgres/pgorderblocks.h"

#include "platform/storage/common/schemarules.h"
#include "platform/storage/postgres/pgconnection.h"
#include "platform/storage/postgres/pglayout.h"
#include "platform/storage/postgres/pgresult.h"

#include <algorithm>
#include <limits>

namespace storage {

namespace {

// The shared functions. tess_order_list gives an order's key columns of a
// row under `alias`, as the table's server index has them;
// tess_blocks_balance cuts the blocks too large and joins those too small;
// tess_blocks_kept, the statement trigger, moves the counts by the rows a
// statement wrote (the transition tables tess_old and tess_new are seen
// only by the trigger's own statements, so it counts them itself).
// Everything runs with its maker's rights: writers need no right on the
// blocks. Nobody else may call tess_blocks_balance, which writes them.
const char* const kFunctions[] = {
    R"SQL(
CREATE OR REPLACE FUNCTION tessalind.tess_order_list(alias text, field text, coll text) RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $f$
  SELECT CASE WHEN field IS NULL THEN format('%1$s.tess_pos, %1$s.tess_id', alias)
         ELSE format('coalesce(%1$s.%2$I, '''') COLLATE tessalind.%3$I, %1$s.tess_pos, %1$s.tess_id',
                     alias, field, coll)
         END
$f$)SQL",
    R"SQL(
CREATE OR REPLACE FUNCTION tessalind.tess_blocks_balance(
  target regclass, blocks text, field text, coll text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $f$
DECLARE
  k constant bigint := %ROWS%;
  b record;
  nxt record;
  total bigint;
  rowlist text := tessalind.tess_order_list('t', field, coll);
  startlist text := CASE WHEN field IS NULL THEN '$2, $3' ELSE '$1, $2, $3' END;
  endlist text := CASE WHEN field IS NULL THEN '$5, $6' ELSE '$4, $5, $6' END;
  keyvalue text := CASE WHEN field IS NULL THEN '''''' ELSE format('coalesce(t.%I, '''')', field) END;
  range text;
BEGIN
  FOR b IN EXECUTE format('SELECT key, pos, id, rows FROM tessalind.%I WHERE rows < %s AND pos <> ''-Infinity''
                           ORDER BY key, pos, id', blocks, k / 4) LOOP
    EXECUTE format('DELETE FROM tessalind.%I AS b WHERE (b.key, b.pos, b.id) = ($1, $2, $3)', blocks)
      USING b.key, b.pos, b.id;
    EXECUTE format('UPDATE tessalind.%1$I AS t SET rows = t.rows + $4 WHERE (t.key, t.pos, t.id) =
                      (SELECT b.key, b.pos, b.id FROM tessalind.%1$I AS b WHERE (b.key, b.pos, b.id) < ($1, $2, $3)
                       ORDER BY b.key DESC, b.pos DESC, b.id DESC LIMIT 1)', blocks)
      USING b.key, b.pos, b.id, b.rows;
  END LOOP;
  FOR b IN EXECUTE format('SELECT key, pos, id, rows FROM tessalind.%I WHERE rows > %s ORDER BY key, pos, id',
                          blocks, 2 * k) LOOP
    EXECUTE format('SELECT b.key, b.pos, b.id FROM tessalind.%I AS b WHERE (b.key, b.pos, b.id) > ($1, $2, $3)
                    ORDER BY b.key, b.pos, b.id LIMIT 1', blocks)
      INTO nxt USING b.key, b.pos, b.id;
    range := format('(%s) >= (%s)', rowlist, startlist);
    -- (EXECUTE leaves FOUND as it was.)
    IF nxt.id IS NOT NULL THEN
      range := range || format(' AND (%s) < (%s)', rowlist, endlist);
    END IF;
    EXECUTE format('SELECT count(*) FROM %s AS t WHERE %s', target, range)
      INTO total USING b.key, b.pos, b.id, nxt.key, nxt.pos, nxt.id;
    EXECUTE format('INSERT INTO tessalind.%I(key, pos, id, rows)
                    SELECT k, p, i, least(%s, $7 - n) FROM
                      (SELECT %s AS k, t.tess_pos AS p, t.tess_id AS i, row_number() OVER (ORDER BY %s) - 1 AS n
                       FROM %s AS t WHERE %s) AS r
                    WHERE n > 0 AND mod(n, %s) = 0', blocks, k, keyvalue, rowlist, target, range, k)
      USING b.key, b.pos, b.id, nxt.key, nxt.pos, nxt.id, total;
    EXECUTE format('UPDATE tessalind.%I AS t SET rows = least($4, $5)
                    WHERE (t.key, t.pos, t.id) = ($1, $2, $3)', blocks)
      USING b.key, b.pos, b.id, k, total;
  END LOOP;
END
$f$)SQL",
    R"SQL(
CREATE OR REPLACE FUNCTION tessalind.tess_blocks_lock() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog AS $f$
BEGIN
  -- The placing lock as PgLayout::lockKey keys it: the table's object id
  -- as the 32 bits an int4 holds, and the row key 0xFFFFFFFF, which is -1.
  PERFORM pg_advisory_xact_lock(
    (CASE WHEN TG_RELID::bigint > 2147483647 THEN TG_RELID::bigint - 4294967296 ELSE TG_RELID::bigint END)::int4,
    -1);
  RETURN NULL;
END
$f$)SQL",
    R"SQL(
CREATE OR REPLACE FUNCTION tessalind.tess_blocks_kept() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $f$
DECLARE
  o record;
  target regclass := TG_RELID::regclass;
  sources text[];
  signs int[];
  blocklist text;
BEGIN
  FOR o IN SELECT blocks, field, key_collation FROM tessalind.tess_orders WHERE table_name = TG_TABLE_NAME
           ORDER BY position LOOP
    IF TG_OP = 'TRUNCATE' THEN
      EXECUTE format('DELETE FROM tessalind.%I WHERE pos <> ''-Infinity''', o.blocks);
      EXECUTE format('UPDATE tessalind.%I SET rows = 0', o.blocks);
      CONTINUE;
    END IF;
    IF TG_OP = 'INSERT' THEN
      sources := ARRAY['tess_new'];
      signs := ARRAY[1];
    ELSIF TG_OP = 'DELETE' THEN
      sources := ARRAY['tess_old'];
      signs := ARRAY[-1];
    ELSE
      -- A row whose place in this order did not change stays in its block.
      sources := ARRAY[
        format('(SELECT * FROM tess_old AS o WHERE NOT EXISTS (SELECT 1 FROM tess_new AS n
                  WHERE n.tess_id = o.tess_id AND (%s) = (%s)))',
               tessalind.tess_order_list('n', o.field, o.key_collation),
               tessalind.tess_order_list('o', o.field, o.key_collation)),
        format('(SELECT * FROM tess_new AS n WHERE NOT EXISTS (SELECT 1 FROM tess_old AS o
                  WHERE o.tess_id = n.tess_id AND (%s) = (%s)))',
               tessalind.tess_order_list('n', o.field, o.key_collation),
               tessalind.tess_order_list('o', o.field, o.key_collation))];
      signs := ARRAY[-1, 1];
    END IF;
    blocklist := CASE WHEN o.field IS NULL THEN 'b.pos, b.id' ELSE 'b.key, b.pos, b.id' END;
    FOR n IN 1 .. array_length(sources, 1) LOOP
      EXECUTE format('UPDATE tessalind.%1$I AS t SET rows = t.rows + c.n
                      FROM (SELECT s.key, s.pos, s.id, %2$s * count(*) AS n FROM %3$s AS r
                            CROSS JOIN LATERAL (SELECT b.key, b.pos, b.id FROM tessalind.%1$I AS b
                              WHERE (%4$s) <= (%5$s) ORDER BY b.key DESC, b.pos DESC, b.id DESC LIMIT 1) AS s
                            GROUP BY s.key, s.pos, s.id) AS c
                      WHERE (t.key, t.pos, t.id) = (c.key, c.pos, c.id)',
                     o.blocks, signs[n], sources[n], blocklist,
                     tessalind.tess_order_list('r', o.field, o.key_collation));
    END LOOP;
    PERFORM tessalind.tess_blocks_balance(target, o.blocks, o.field, o.key_collation);
  END LOOP;
  RETURN NULL;
END
$f$)SQL",
};

// The %ROWS% mark is replaced by kRows in the one function that has it, so the block size is fixed
// in the server's function body; CREATE OR REPLACE lets every create() run this again over
// functions already there.
void makeFunctions(PgConnection& db)
{
    for (const char* function : kFunctions) {
        std::string sql = function;
        const std::string mark = "%ROWS%";
        if (const std::size_t at = sql.find(mark); at != std::string::npos)
            sql.replace(at, mark.size(), std::to_string(PgOrderBlocks::kRows));
        db.exec(sql);
    }
    // PostgreSQL lets PUBLIC execute a new function; revoking that leaves tess_blocks_balance to
    // its owner and to tess_blocks_kept, which runs with the owner's rights.
    db.exec("REVOKE ALL ON FUNCTION " + std::string(PgLayout::kSchema) +
            ".tess_blocks_balance(regclass, text, text, text) FROM PUBLIC");
}

// to_regclass gives NULL rather than an error for a missing table, so this only asks whether the
// registry has been made.
bool registryExists(PgConnection& db)
{
    return db.exec("SELECT to_regclass($1) IS NOT NULL", {std::string(PgLayout::kSchema) + ".tess_orders"})
        .boolean(0, 0);
}

// The orders of a table: its position (0 stored, n the n-th index) and,
// for an index, the field and unqualified collation of its keys.
struct Order {
    // Also the suffix of the blocks' table name and the order's key in tess_orders.
    int position = 0;
    std::string field;
    std::string collation;
    // Used only in the messages of problems().
    std::string indexName;
};

std::vector<Order> ordersOf(const TableSchema& schema)
{
    // The stored order comes first, at position 0 with no field; an index takes its place in
    // schema.indexes plus one, so positions skip indexes that cannot order.
    std::vector<Order> out{{0, {}, {}, {}}};
    for (std::size_t n = 0; n < schema.indexes.size(); ++n) {
        const IndexDef& index = schema.indexes[n];
        if (!PgLayout::orders(schema, index))
            continue;
        // orders() has accepted the index as one string field, so its first field names the column
        // the keys come from.
        const int field = SchemaRules::fieldIndex(schema, index.fields.front());
        out.push_back({int(n) + 1, schema.fields[std::size_t(field)].name,
                       PgLayout::keyCollation(schema, index), index.name});
    }
    return out;
}

}  // namespace

void PgOrderBlocks::create(PgConnection& db, const std::string& table, const TableSchema& schema)
{
    const std::string s = PgLayout::kSchema;
    // The registry is made by whichever table first gets blocks; its rows go with their table's
    // row in tess_tables through the foreign key.
    if (!registryExists(db)) {
        db.exec("CREATE TABLE " + s + ".tess_orders(table_name text NOT NULL REFERENCES " + s +
                ".tess_tables(name) ON DELETE CASCADE ON UPDATE CASCADE, position int NOT NULL,"
                " blocks text NOT NULL, field text, key_collation text, PRIMARY KEY (table_name, position))");
        db.exec("GRANT SELECT ON " + s + ".tess_orders TO PUBLIC");
    }
    makeFunctions(db);
    const std::string t = PgLayout::qualified(table);
    // The object id names the blocks' tables and keys the placing lock, so a table renamed later
    // keeps both.
    const std::string oid = db.exec("SELECT to_regclass($1)::oid", {t}).text(0, 0);
    // The triggers come first: making them waits for the table's writers
    // of the moment and holds off new ones, so the rows counted below are
    // all the rows there are until this transaction ends.
    db.exec("CREATE TRIGGER tess_blocks_lock BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON " + t +
            " FOR EACH STATEMENT EXECUTE FUNCTION " + s + ".tess_blocks_lock()");
    db.exec("CREATE TRIGGER tess_blocks_inserted AFTER INSERT ON " + t +
            " REFERENCING NEW TABLE AS tess_new FOR EACH STATEMENT EXECUTE FUNCTION " + s + ".tess_blocks_kept()");
    db.exec("CREATE TRIGGER tess_blocks_updated AFTER UPDATE ON " + t +
            " REFERENCING OLD TABLE AS tess_old NEW TABLE AS tess_new FOR EACH STATEMENT EXECUTE FUNCTION " + s +
            ".tess_blocks_kept()");
    db.exec("CREATE TRIGGER tess_blocks_deleted AFTER DELETE ON " + t +
            " REFERENCING OLD TABLE AS tess_old FOR EACH STATEMENT EXECUTE FUNCTION " + s + ".tess_blocks_kept()");
    db.exec("CREATE TRIGGER tess_blocks_emptied AFTER TRUNCATE ON " + t + " FOR EACH STATEMENT EXECUTE FUNCTION " +
            s + ".tess_blocks_kept()");
    // The same placing lock that tess_blocks_lock takes before each write statement, held here
    // until this transaction ends.
    const PgLayout::LockKey placing = PgLayout::lockKey(std::uint32_t(std::stoul(oid)), PgLayout::kPlacing);
    db.exec("SELECT pg_advisory_xact_lock($1::int4, $2::int4)",
            {std::int64_t(placing.table), std::int64_t(placing.row)});
    const std::string count = db.exec("SELECT count(*) FROM " + t).text(0, 0);
    for (const Order& order : ordersOf(schema)) {
        const std::string name = "tess_blocks_" + oid + "_" + std::to_string(order.position);
        const std::string blocks = s + "." + PgLayout::quoted(name);
        // Blocks of the stored order all have the key '', so the plain "C" collation does; an
        // index's blocks compare keys in the index's own collation, so that a block's start sorts
        // as the rows it bounds.
        const std::string collation = order.field.empty() ? "\"C\"" : s + "." + PgLayout::quoted(order.collation);
        db.exec("CREATE TABLE " + blocks + "(key text COLLATE " + collation +
                " NOT NULL, pos numeric NOT NULL, id bigint NOT NULL, rows bigint NOT NULL,"
                " PRIMARY KEY (key, pos, id))");
        db.exec("GRANT SELECT ON " + blocks + " TO PUBLIC");
        db.exec("INSERT INTO " + s + ".tess_orders VALUES ($1, $2, $3, $4, $5)",
                {table, std::int64_t(order.position), name,
                 order.field.empty() ? PgConnection::Param() : PgConnection::Param(order.field),
                 order.field.empty() ? PgConnection::Param() : PgConnection::Param(order.collation)});
        // The lowest block: key '', place -Infinity and the least bigint id start at or before
        // every row, so each row falls in some block; it first holds all rows counted above, and
        // neither truncation nor balancing deletes it. Were kRows 100, 250 rows make this one
        // block of 250, which the balance below cuts at the 100th and 200th rows into blocks of
        // 100, 100 and 50.
        db.exec("INSERT INTO " + blocks + " VALUES ('', '-Infinity', " +
                std::to_string(std::numeric_limits<std::int64_t>::min()) + ", $1::bigint)",
                {count});
        db.exec("SELECT " + s + ".tess_blocks_balance($1, $2, $3, $4)",
                {t, name, order.field.empty() ? PgConnection::Param() : PgConnection::Param(order.field),
                 order.field.empty() ? PgConnection::Param() : PgConnection::Param(order.collation)});
    }
}

// True once any order of the table is registered, even when its blocks' table has gone; problems()
// looks closer.
bool PgOrderBlocks::present(PgConnection& db, const std::string& table)
{
    return registryExists(db) &&
           db.exec("SELECT 1 FROM " + std::string(PgLayout::kSchema) + ".tess_orders WHERE table_name = $1 LIMIT 1",
                   {table})
                   .rows() > 0;
}

void PgOrderBlocks::drop(PgConnection& db, const std::string& table)
{
    if (!registryExists(db))
        return;
    const PgResult names =
        db.exec("SELECT blocks FROM " + std::string(PgLayout::kSchema) + ".tess_orders WHERE table_name = $1", {table});
    // Only the blocks' tables go here; the table's rows in tess_orders stay until the foreign key
    // removes them with its row in tess_tables.
    for (int r = 0; r < names.rows(); ++r)
        db.exec("DROP TABLE IF EXISTS " + std::string(PgLayout::kSchema) + "." + PgLayout::quoted(names.text(r, 0)));
}

std::vector<std::string> PgOrderBlocks::problems(PgConnection& db, const std::string& table,
                                                 const TableSchema& schema)
{
    if (!present(db, table))
        return {"The table has no blocks of row numbers: the program adds them when the table's owner opens it "
                "for writing"};
    std::vector<std::string> out;
    const std::string t = PgLayout::qualified(table);
    for (const Order& order : ordersOf(schema)) {
        const std::string what = order.field.empty() ? "Stored order" : "Index '" + order.indexName + "'";
        const PgResult found = db.exec("SELECT blocks FROM " + std::string(PgLayout::kSchema) +
                                           ".tess_orders WHERE table_name = $1 AND position = $2",
                                       {table, std::int64_t(order.position)});
        // A position missing from the registry and a registered blocks table the server no longer
        // has are both reported as no blocks.
        if (found.rows() == 0 ||
            db.exec("SELECT to_regclass($1) IS NULL",
                    {std::string(PgLayout::kSchema) + "." + PgLayout::quoted(found.text(0, 0))})
                .boolean(0, 0)) {
            out.push_back(what + ": no blocks of row numbers");
            continue;
        }
        const std::string blocks = std::string(PgLayout::kSchema) + "." + PgLayout::quoted(found.text(0, 0));
        // Must give the same columns, in the same collation, as tess_order_list, so the counts
        // follow the order the server index and the triggers use.
        const std::string rowList = order.field.empty()
                                        ? "t.tess_pos, t.tess_id"
                                        : "coalesce(t." + PgLayout::quoted(order.field) + ", '') COLLATE " +
                                              std::string(PgLayout::kSchema) + "." +
                                              PgLayout::quoted(order.collation) + ", t.tess_pos, t.tess_id";
        const std::string startList = order.field.empty() ? "b.pos, b.id" : "b.key, b.pos, b.id";
        const std::string endList = order.field.empty() ? "b.next_pos, b.next_id" : "b.next_key, b.next_pos, b.next_id";
        // Exactly one lowest block is needed: without it, rows before the first block belong to
        // none, and rowsBefore finds no block for them.
        const PgResult lowest =
            db.exec("SELECT count(*) FROM " + blocks + " WHERE pos = '-Infinity' AND key = ''");
        if (lowest.integer(0, 0) != 1)
            out.push_back(what + ": no lowest block of row numbers");
        // lead() pairs each block with the next one's start; a block's rows are those from its own
        // start up to that next start, the last block's up to the end of the table, counted and
        // set beside its stored rows.
        const PgResult wrong = db.exec(
            "SELECT b.key, b.pos::text, b.rows, (SELECT count(*) FROM " + t + " AS t WHERE (" + rowList + ") >= (" +
            startList + ") AND (b.next_id IS NULL OR (" + rowList + ") < (" + endList +
            "))) AS counted FROM (SELECT key, pos, id, rows, lead(key) OVER w AS next_key,"
            " lead(pos) OVER w AS next_pos, lead(id) OVER w AS next_id FROM " +
            blocks + " WINDOW w AS (ORDER BY key, pos, id)) AS b ORDER BY b.key, b.pos, b.id");
        for (int r = 0; r < wrong.rows(); ++r) {
            if (wrong.text(r, 2) == wrong.text(r, 3))
                continue;
            // A block is named by where it starts: the lowest by the start, one of stored order by
            // its place, one of an index by its key.
            const std::string start = wrong.text(r, 1) == "-Infinity" ? "the start"
                                      : order.field.empty()           ? "place " + wrong.text(r, 1)
                                                                      : "key '" + wrong.text(r, 0) + "'";
            out.push_back(what + ": the block from " + start + " holds " + wrong.text(r, 3) +
                          " rows, and its count says " + wrong.text(r, 2));
        }
    }
    return out;
}

// m_blocks stays empty when the registry or this position's row in it is missing.
PgOrderBlocks::PgOrderBlocks(PgConnection& db, const std::string& table, int position, std::string keyExpression,
                             std::string collation)
    : m_db(db), m_table(table), m_qualified(PgLayout::qualified(table)), m_keyExpression(std::move(keyExpression)),
      m_collation(std::move(collation))
{
    if (!registryExists(db))
        return;
    const PgResult found = db.exec("SELECT blocks FROM " + std::string(PgLayout::kSchema) +
                                       ".tess_orders WHERE table_name = $1 AND position = $2",
                                   {table, std::int64_t(position)});
    if (found.rows())
        m_blocks = std::string(PgLayout::kSchema) + "." + PgLayout::quoted(found.text(0, 0));
}

std::optional<std::int64_t> PgOrderBlocks::rowsBefore(const Key& key) const
{
    // An empty key expression marks the stored order, whose block keys are all '' and are left out
    // of both sides of each comparison.
    const bool keyed = !m_keyExpression.empty();
    const std::string blockList = keyed ? "b.key, b.pos, b.id" : "b.pos, b.id";
    // The given key is cast into m_collation so that it compares with block and row keys in the
    // index's order.
    const std::string given =
        keyed ? "($1::text COLLATE " + m_collation + "), $2::numeric, $3::bigint" : "$1::numeric, $2::bigint";
    const std::string rowList = keyed ? m_keyExpression + ", tess_pos, tess_id" : "tess_pos, tess_id";
    std::vector<PgConnection::Param> params;
    if (keyed)
        params.emplace_back(key.key);
    params.emplace_back(key.pos);
    params.emplace_back(std::to_string(key.id));
    // x are the blocks before the chosen block b; the outer query gives a row only when some block
    // starts at or before the key.
    const std::string xList = keyed ? "x.key, x.pos, x.id" : "x.pos, x.id";
    // The block holding the key, the rows of the blocks before it, and the
    // index entries of the block before the key.
    const PgResult r = m_db.read(
        "SELECT (SELECT coalesce(sum(x.rows::integer), 0) FROM " + m_blocks + " AS x WHERE (" + xList + ") < (" +
                  blockList + ")) + (SELECT count(*) FROM " + m_qualified + " WHERE (" + rowList + ") >= (" +
                  blockList + ") AND (" + rowList + ") < (" + given + ")) FROM (SELECT key, pos, id FROM " +
                  m_blocks + " AS b WHERE (" + blockList + ") <= (" + given +
                  ") ORDER BY key DESC, pos DESC, id DESC LIMIT 1) AS b",
        params);
    // No block starts at or before the key, as when there is no lowest block. Blocks of 100, 100
    // and 50 rows, with the key in the third after 7 of its rows, give 100 + 100 + 7 = 207 rows
    // before it.
    if (r.rows() == 0)
        return std::nullopt;
    return r.integer(0, 0);
}

// Reads every block in order with the table's version, turning the counts into m_before, the rows
// of all blocks before each; the version is empty when there are no blocks. Rows 100, 100, 50 give
// m_before 0, 100, 200.
void PgOrderBlocks::readAll() const
{
    const PgResult r = m_db.read("SELECT (SELECT version FROM " + std::string(PgLayout::kSchema) +
                                     ".tess_tables WHERE name = $1)::text, b.key, b.pos::text, b.id, b.rows FROM " +
                                     m_blocks + " AS b ORDER BY b.key, b.pos, b.id",
                                 {m_table});
    m_starts.clear();
    m_before.clear();
    m_rows.clear();
    m_version = r.rows() ? r.text(0, 0) : std::string();
    std::int64_t before = 0;
    for (int i = 0; i < r.rows(); ++i) {
        m_starts.push_back({r.text(i, 1), r.text(i, 2), r.integer(i, 3)});
        m_before.push_back(before);
        m_rows.push_back(r.integer(i, 4));
        before += m_rows.back();
    }
}

// Finds the block holding the row at a zero-based index in the order, from the cached blocks
// unless reread, and gives its start, the index's offset inside it and the version the blocks were
// read at.
std::optional<PgOrderBlocks::Spot> PgOrderBlocks::blockAt(std::int64_t index, bool reread) const
{
    if (reread || m_starts.empty())
        readAll();
    // The last block that starts at or before the index and holds rows.
    auto it = std::upper_bound(m_before.begin(), m_before.end(), index);
    while (it != m_before.begin()) {
        --it;
        const std::size_t n = std::size_t(it - m_before.begin());
        // A block of no rows has the same m_before as the block after it, so upper_bound can land
        // just past it; stepping back skips it.
        if (m_rows[n] <= 0)
            continue;
        // With m_before 0, 100, 200 and rows 100, 100, 50, index 230 gives the third block at
        // offset 30, while 250 lies past the end and gives nullopt; a negative index finds no
        // block at all.
        if (index >= m_before[n] + m_rows[n])
            return std::nullopt;
        return Spot{m_starts[n], index - m_before[n], m_version};
    }
    return std::nullopt;
}

}  // namespace storage
