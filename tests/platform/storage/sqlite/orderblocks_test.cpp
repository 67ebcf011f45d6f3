// The order blocks of an index, with blocks of four rows so that a few
// hundred writes split and join them many times, against a literal model:
// the rows sorted by key (rows without one first), ties by place. Keys are
// BLOBs, as the sort keys of a collation are. Writes are
// plain SQL on the rows, as any program makes them, so the counts are the
// triggers' work; the boundaries are balanced after some writes and not after
// others, as a program that knows nothing of the blocks leaves them.
//
// Built twice: on the system's SQLite and on SQLCipher's older one, whose
// SQL every statement here must keep to.
#include "platform/storage/sqlite/orderblocks.h"
#include "platform/storage/sqlite/sqlitedb.h"
#include "platform/storage/sqlite/writetransaction.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

using namespace storage;

namespace {

constexpr std::int64_t kBlockRows = 4;

class OrderBlocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec("CREATE TABLE tess_rows(id INTEGER PRIMARY KEY, pos INTEGER NOT NULL UNIQUE, k1 BLOB)");
        db.exec("CREATE INDEX tess_index_1 ON tess_rows(k1, pos)");
        Statement version = db.prepare("SELECT sqlite_version()");
        if (version.step())
            RecordProperty("sqlite_version", version.text(0));
    }
    void insert(std::optional<std::string> key, std::int64_t pos)
    {
        Statement st = db.prepare("INSERT INTO tess_rows(pos, k1) VALUES (?, ?)");
        st.bind(1, pos);
        if (key)
            st.bindBlob(2, *key);
        else
            st.bindNull(2);
        st.step();
    }
    std::optional<std::string> randomKey()
    {
        static const char* const keys[] = {"bilac", "alvares", "camoes", "ze", "anchieta", "\xC3\xA1gua"};
        if (random() % 5 == 0)
            return std::nullopt;
        return std::string(keys[random() % std::size(keys)]);
    }
    std::int64_t freePlace()
    {
        for (;;) {
            const std::int64_t pos = std::int64_t(random() % 100000) - 50000;
            Statement st = db.prepare("SELECT count(*) FROM tess_rows WHERE pos = ?");
            st.bind(1, pos);
            if (st.step() && st.integer(0) == 0)
                return pos;
        }
    }
    std::int64_t anyRow()
    {
        Statement st = db.prepare("SELECT id FROM tess_rows ORDER BY id LIMIT 1 OFFSET ?");
        st.bind(1, std::int64_t(random() % std::uint32_t(db.scalar("SELECT count(*) FROM tess_rows"))));
        return st.step() ? st.integer(0) : 0;
    }
    // One write of a random kind, as its own transaction.
    void write(bool balance)
    {
        WriteTransaction transaction(db);
        const std::int64_t rows = db.scalar("SELECT count(*) FROM tess_rows");
        const unsigned kind = rows < 10 ? 0 : random() % 5;
        if (kind <= 1) {
            insert(randomKey(), freePlace());
        } else if (kind == 2) {
            Statement st = db.prepare("DELETE FROM tess_rows WHERE id = ?");
            st.bind(1, anyRow());
            st.step();
        } else if (kind == 3) {
            const std::optional<std::string> key = randomKey();
            Statement st = db.prepare("UPDATE tess_rows SET k1 = ? WHERE id = ?");
            if (key)
                st.bindBlob(1, *key);
            else
                st.bindNull(1);
            st.bind(2, anyRow());
            st.step();
        } else {
            Statement st = db.prepare("UPDATE tess_rows SET pos = ? WHERE id = ?");
            st.bind(1, freePlace()).bind(2, anyRow());
            st.step();
        }
        if (balance)
            blocks.balance();
        transaction.commit();
    }
    // The model's order: (has a key, key, place) of every row.
    std::vector<std::pair<std::string, std::int64_t>> model()
    {
        std::vector<std::tuple<bool, std::string, std::int64_t>> rows;
        Statement st = db.prepare("SELECT k1, pos FROM tess_rows");
        while (st.step())
            rows.emplace_back(!st.isNull(0), st.isNull(0) ? std::string() : st.blob(0), st.integer(1));
        std::sort(rows.begin(), rows.end());
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const auto& [keyed, key, pos] : rows)
            out.emplace_back(key, pos);
        return out;
    }
    void expectNumbersMatch()
    {
        const auto order = model();
        for (std::size_t i = 0; i < order.size(); ++i) {
            ASSERT_EQ(blocks.rowsBefore(order[i].first, order[i].second), std::int64_t(i)) << i;
            ASSERT_EQ(blocks.placeAt(std::int64_t(i)), order[i].second) << i;
        }
        EXPECT_FALSE(blocks.placeAt(std::int64_t(order.size())).has_value());
        EXPECT_FALSE(blocks.placeAt(-1).has_value());
        EXPECT_TRUE(blocks.problems("Autor").empty());
    }
    std::int64_t blockCount() { return db.scalar("SELECT count(*) FROM tess_order1"); }
    std::int64_t largestBlock() { return db.scalar("SELECT max(rows) FROM tess_order1"); }

    TempDir dir{TempDir::InMemory};
    SqliteDb db{dir.file("T.DB"), SqliteDb::Mode::Create, {}};
    OrderBlocks blocks{db, 1, "k1", kBlockRows};
    std::mt19937 random{20261212};
};

}  // namespace

TEST_F(OrderBlocksTest, NumbersFollowEveryKindOfWriteAcrossBlocks)
{
    // Rows already there are counted when the blocks are made.
    for (int i = 0; i < 40; ++i)
        insert(randomKey(), freePlace());
    blocks.create();
    EXPECT_TRUE(blocks.present());
    EXPECT_GE(blockCount(), 40 / (2 * kBlockRows));
    expectNumbersMatch();
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 60; ++i)
            write(true);
        SCOPED_TRACE(round);
        expectNumbersMatch();
        EXPECT_LE(largestBlock(), 2 * kBlockRows);
    }
}

TEST_F(OrderBlocksTest, WritesThatNeverBalanceStillCountRightAndABalanceEvensThemOut)
{
    blocks.create();
    for (int i = 0; i < 200; ++i)
        write(false);
    expectNumbersMatch();
    EXPECT_GT(largestBlock(), 2 * kBlockRows);
    {
        WriteTransaction transaction(db);
        blocks.balance();
        transaction.commit();
    }
    EXPECT_LE(largestBlock(), 2 * kBlockRows);
    EXPECT_GE(db.scalar("SELECT min(rows) FROM tess_order1 WHERE key <> '' OR pos <> -9223372036854775807 - 1"),
              kBlockRows / 4);
    expectNumbersMatch();
    // Every place moved at once, as when the places are spread out again.
    db.exec("UPDATE tess_rows SET pos = pos * 3 + 1");
    expectNumbersMatch();
    // Every row gone: the lowest block stays, empty.
    db.exec("DELETE FROM tess_rows");
    {
        WriteTransaction transaction(db);
        blocks.balance();
        transaction.commit();
    }
    EXPECT_EQ(blockCount(), 1);
    expectNumbersMatch();
}

TEST_F(OrderBlocksTest, TheCheckFindsWrongCountsAndMissingTriggers)
{
    for (int i = 0; i < 30; ++i)
        insert(randomKey(), freePlace());
    blocks.create();
    db.exec("UPDATE tess_order1 SET rows = rows + 1 WHERE key = '' AND pos = -9223372036854775807 - 1");
    const std::vector<std::string> miscounted = blocks.problems("Autor");
    ASSERT_EQ(miscounted.size(), 1u);
    EXPECT_NE(miscounted[0].find("The order block of index 'Autor' at key '', place -9223372036854775808 counts"),
              std::string::npos)
        << miscounted[0];
    db.exec("DROP TRIGGER tess_order1_delete");
    EXPECT_FALSE(blocks.present());
    EXPECT_TRUE(blocks.exists());
    const std::vector<std::string> untriggered = blocks.problems("Autor");
    ASSERT_FALSE(untriggered.empty());
    EXPECT_EQ(untriggered[0], "The order blocks of index 'Autor' are not kept by the rows' triggers");
    // Made again, they count right.
    blocks.create();
    expectNumbersMatch();
}
