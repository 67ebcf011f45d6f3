// A table's new copy, nameless or in a private directory: nothing of it can
// be opened by name while it is written, it takes the table's place whole,
// and it leaves nothing behind when it is dropped.
#include "platform/storage/sqlite/tablecopy.h"

#include "platform/storage/sqlite/sqlitedb.h"
#include "platform/storage/sqlite/statement.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sys/stat.h>

using namespace storage;

namespace {

std::set<std::string> entries(const TempDir& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    return names;
}

void writeRow(const std::string& path, const std::string& value)
{
    SqliteDb db(path, SqliteDb::Mode::Create, {"File: " + path});
    db.exec("PRAGMA journal_mode=OFF");
    db.exec("CREATE TABLE t(v TEXT)");
    Statement st = db.prepare("INSERT INTO t VALUES (?)");
    st.bindText(1, value);
    st.step();
}

std::string readRow(const std::string& path)
{
    SqliteDb db(path, SqliteDb::Mode::ReadOnly, {"File: " + path});
    Statement st = db.prepare("SELECT v FROM t");
    return st.step() ? st.text(0) : "<no row>";
}

class TableCopyTest : public ::testing::TestWithParam<TableCopy::Kind> {
protected:
    TempDir dir;
    std::string table = dir.file("T.DB");
};

TEST_P(TableCopyTest, IsWrittenApartAndTakesTheTablesPlaceWhole)
{
    writeRow(table, "old");
    ::chmod(table.c_str(), 0640);
    {
        TableCopy copy(table, {"File: " + table}, GetParam());
        writeRow(copy.path(), "new");
        // While it is written, nobody reaches it by a name of the directory:
        // it has none, or it is inside a directory of this user alone.
        const std::set<std::string> during = entries(dir);
        EXPECT_LE(during.size(), 2u);
        for (const std::string& name : during) {
            if (name == "T.DB")
                continue;
            EXPECT_EQ(GetParam(), TableCopy::Kind::PrivateDirectory) << name;
            struct stat st;
            ASSERT_EQ(::stat(dir.file(name).c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
        // Its writer holds it: no other call takes it for a leftover.
        TableCopy::removeLeftovers(table);
        EXPECT_EQ(entries(dir), during);
        EXPECT_EQ(readRow(table), "old");
        const std::string named = copy.named(0640);
        ASSERT_EQ(std::rename(named.c_str(), table.c_str()), 0);
    }
    EXPECT_EQ(entries(dir), std::set<std::string>{"T.DB"});
    EXPECT_EQ(readRow(table), "new");
    struct stat st;
    ASSERT_EQ(::stat(table.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_P(TableCopyTest, ACopyNotPutInPlaceLeavesNothing)
{
    writeRow(table, "old");
    {
        TableCopy copy(table, {"File: " + table}, GetParam());
        writeRow(copy.path(), "new");
    }
    {
        TableCopy copy(table, {"File: " + table}, GetParam());
        writeRow(copy.path(), "named, but not put in place");
        copy.named();
    }
    EXPECT_EQ(entries(dir), std::set<std::string>{"T.DB"});
    EXPECT_EQ(readRow(table), "old");
}

INSTANTIATE_TEST_SUITE_P(Kinds, TableCopyTest,
                         ::testing::Values(TableCopy::Kind::Nameless, TableCopy::Kind::PrivateDirectory),
                         [](const auto& info) {
                             return info.param == TableCopy::Kind::Nameless ? "Nameless" : "PrivateDirectory";
                         });

}  // namespace
