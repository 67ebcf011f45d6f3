#pragma once
// Row numbers in the order of an index without counting the index entries
// before a row: an order statistic kept in the table file, one per index that
// can order the table.
//
//   tess_orderN(key BLOB, pos INTEGER, rows INTEGER, PRIMARY KEY(key, pos))
//
// N is the index's number (as in tess_index_N). A row's place in the index's
// order is its order key: (its key, its place), the key being the index's
// column of tess_rows (a sort key, a BLOB), and the empty text '' for a row
// without one, which sorts it before every keyed row as the index does (a
// text sorts before every BLOB, and no stored key is empty: a blank field is
// NULL). The order is cut into blocks of consecutive order keys: a block
// holds the rows from its (key, pos) up to the next block's, and `rows`
// counts them. The lowest block starts at ('', the lowest place), so every
// row has its block. So the rows before a row cost a sum over the blocks
// before (one entry per block) and a count of the index entries inside one
// block, whatever the size of the table; the row at a number, the same.
//
// The counts are kept by triggers on tess_rows (tess_orderN_insert, _update,
// _delete), so that every write of the rows, by this program or by one that
// knows nothing of these blocks, keeps them right inside its own
// transaction, as durable and as shared between processes as the rows. The
// boundaries are the writer's business only for speed: balance() splits
// blocks grown past twice the block size and joins those fallen below a
// quarter of it; a block of any size still counts right.
//
// The triggers' SQL, like every statement here, keeps to what SQLite 3.15
// understands (row values, no window functions), the SQLite of SQLCipher.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace storage {

class SqliteDb;
class Statement;

class OrderBlocks {
public:
    static constexpr std::int64_t kRows = 256;

    // The blocks of index number `number` (from 1) over column `keyColumn`
    // of tess_rows; `blockRows` is the size blocks are cut to.
    OrderBlocks(SqliteDb& db, int number, std::string keyColumn, std::int64_t blockRows = kRows);

    static std::string tableName(int number) { return "tess_order" + std::to_string(number); }

    // Whether the file has the blocks' table; and that and all of its triggers.
    bool exists();
    bool present();
    // Makes the table and its triggers anew (dropping whatever was left of
    // them) and counts the blocks from the rows. Inside the caller's write
    // transaction.
    void create();
    // Cuts the blocks again from the rows.
    void rebuild();
    // Before a write that moves every row, which counting row by row would
    // slow down many times: the triggers go, and create() makes everything
    // again afterwards, in the same transaction.
    void dropTriggers();
    // Splits and joins blocks until each is within its bounds (the lowest
    // may be smaller). Inside the caller's write transaction, after a write.
    void balance();

    // How many rows lie before order key (key, pos); `key` empty for a row
    // without a key.
    std::int64_t rowsBefore(const std::string& key, std::int64_t pos);
    // The place of the row with `index` rows before it; nullopt past the end.
    std::optional<std::int64_t> placeAt(std::int64_t index);

    // What does not fit between the blocks and the rows, one line each
    // (`indexName` names the index in them).
    std::vector<std::string> problems(const std::string& indexName);

private:
    struct Key {
        std::string key;
        std::int64_t pos = 0;
    };
    struct Block {
        Key start;
        std::int64_t rows = 0;
    };
    // Parts of a range of the order, each a run of the index: the rows
    // without a key, then the keyed rows. `from` and `to` are bound in that
    // order where the conditions name them.
    struct Segment {
        std::string where;
        std::string order;
        bool bindFrom = false;
        bool bindFromKey = false;
        bool bindTo = false;
        bool bindToKey = false;
    };
    std::vector<Segment> segments(const Key& from, const std::optional<Key>& to) const;
    // Binds a segment's values from parameter 1; gives the next parameter.
    int bind(Statement& st, const Segment& segment, const Key& from, const std::optional<Key>& to) const;
    std::int64_t count(const Key& from, const std::optional<Key>& to);
    // The order keys of every `every`-th row from `from` (counting from 0,
    // the first one skipped), up to `to`; and how many rows there are.
    std::vector<Key> cuts(const Key& from, const std::optional<Key>& to, std::int64_t every, std::int64_t* total);
    std::optional<Key> nth(const Key& from, const std::optional<Key>& to, std::int64_t n);

    Block blockOf(const Key& key);
    std::optional<Key> nextBlock(const Key& start);
    void insertBlock(const Key& start, std::int64_t rows);
    void split(const Block& block);
    void join(const Block& block);

    SqliteDb& m_db;
    std::string m_table;
    std::string m_key;
    std::string m_trigger;  // the triggers' name without its suffix
    std::int64_t m_blockRows;
};

}  // namespace storage
