// The engine between processes: row locks held by another process, a writer
// killed in the middle of its writes, and row numbers in an index's order
// kept right by another process's writes; on a plain table and on a
// protected one alike.
#include "platform/storage/common/storage.h"
#include "tests/platform/storage/common/probeschema.h"
#include "tests/support/icuorder.h"
#include "tests/support/probe.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace storage;

namespace {

constexpr const char* kPassword = "senha secreta";

enum class Protection { Plain, Protected };

class ProcessesTest : public ::testing::TestWithParam<Protection> {
protected:
    void SetUp() override
    {
        Engine::instance().createTable(dir.path(), "T.DB", probeSchema());
        if (GetParam() == Protection::Protected) {
            Engine::instance().protectTable(dir.path(), "T.DB", kPassword);
            Engine::instance().addPassword(kPassword);
            ::setenv("TESS_PROBE_PASSWORD", kPassword, 1);
        }
        table = Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
        id = table->insert(std::nullopt, {"A", "a", "x"});
    }
    void TearDown() override
    {
        ::unsetenv("TESS_PROBE_PASSWORD");
        Engine::instance().removeAllPasswords();
    }
    std::string edit() { return Probe({"edit", dir.path(), "T.DB", std::to_string(id)}).readLine(); }
    // The rows `count` more than `acknowledged` holds, written by another process.
    static void insertElsewhere(const std::string& dir, int count, std::vector<RowId>& acknowledged)
    {
        Probe writer({"insert-loop", dir, "T.DB"});
        for (int n = 0; n < count; ++n) {
            const std::string line = writer.readLine();
            ASSERT_NE(line, "<eof>");
            ASSERT_EQ(line.find("error"), std::string::npos) << line;
            acknowledged.push_back(std::stoll(line));
        }
        writer.kill();
    }
    // Every row's number in the order of the index on Titulo, and the row at
    // each number, against the rows sorted by ICU's comparison of their titles.
    static void expectTitleOrderNumbers(Table& t)
    {
        std::vector<std::pair<std::optional<std::string>, RowId>> rows;
        t.setOrder("");
        for (std::optional<Row> r = t.first(Memos::Skip); r;) {
            rows.emplace_back(r->values[0], r->id);
            const std::vector<Row> next = t.after(r->id, 1, Memos::Skip);
            r = next.empty() ? std::nullopt : std::optional<Row>(next.front());
        }
        const std::vector<RowId> want = IcuOrder(t.schema().collation).sorted(rows);
        t.setOrder("ByTitulo");
        for (std::size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(t.rowNumber(want[i]), std::int64_t(i + 1)) << i;
            ASSERT_EQ(t.rowAt(std::int64_t(i + 1), Memos::Skip)->id, want[i]) << i;
        }
        EXPECT_FALSE(t.rowAt(std::int64_t(rows.size() + 1), Memos::Skip));
        t.setOrder("");
    }

    TempDir dir;
    std::unique_ptr<Table> table;
    RowId id = 0;
};

TEST_P(ProcessesTest, ARowOneProcessEditsCannotBeEditedByAnother)
{
    table->lock(id);
    EXPECT_EQ(edit(), "error 2901");
    table->unlock(id);
    EXPECT_EQ(edit(), "locked");
    // Closing the table lets its locks go too.
    table->lock(id);
    table.reset();
    EXPECT_EQ(edit(), "locked");
}

TEST_P(ProcessesTest, ALockHeldElsewhereStopsEditsAndWritesAndGoesWithItsProcess)
{
    Probe holder({"hold", dir.path(), "T.DB", std::to_string(id)});
    ASSERT_EQ(holder.readLine(), "locked");
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            if (attempt == 0)
                table->lock(id);
            else if (attempt == 1)
                table->update(id, {"B", "b", "y"});
            else
                table->remove(id);
            ADD_FAILURE() << attempt;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), code::RowLocked);
            EXPECT_EQ(e.text(), "The row is being edited in another program");
        }
    }
    EXPECT_EQ(table->read(id)->values[0], "A");
    holder.kill();
    table->lock(id);
    table->update(id, {"B", "b", "y"});
    EXPECT_EQ(table->read(id)->values[0], "B");
}

TEST_P(ProcessesTest, AWriterKilledMidwayLosesNothingItAcknowledged)
{
    for (int killAfter : {40, 157, 333}) {
        std::vector<RowId> acknowledged;
        {
            Probe writer({"insert-loop", dir.path(), "T.DB"});
            while (int(acknowledged.size()) < killAfter) {
                const std::string line = writer.readLine();
                ASSERT_NE(line, "<eof>");
                ASSERT_EQ(line.find("error"), std::string::npos) << line;
                acknowledged.push_back(std::stoll(line));
            }
            writer.kill();
        }
        auto reopened = Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
        for (RowId ack : acknowledged)
            ASSERT_TRUE(reopened->read(ack).has_value()) << "row " << ack << " was acknowledged but is lost";
        EXPECT_GE(reopened->rowCount(), std::int64_t(acknowledged.size()) + 1);
        EXPECT_TRUE(Engine::instance().checkTable(dir.path(), "T.DB").empty());
        expectTitleOrderNumbers(*reopened);
        // The table takes writes again at once.
        reopened->insert(std::nullopt, {"after", "", ""});
    }
}

TEST_P(ProcessesTest, RowNumbersInAnIndexOrderFollowAnotherProcesssWrites)
{
    table->setOrder("ByTitulo");
    EXPECT_EQ(table->rowNumber(id), 1);
    // Enough rows for the order's blocks to split while the other process writes.
    std::vector<RowId> acknowledged;
    insertElsewhere(dir.path(), 530, acknowledged);
    // Read by the table opened before, without opening it again. The writer
    // may have stored a few rows more than it said before it was stopped.
    EXPECT_GE(table->rowCount(), 531);
    expectTitleOrderNumbers(*table);
    table->setOrder("ByTitulo");
    table->update(id, {"zz", "a", "x"});
    EXPECT_EQ(table->rowNumber(id), table->rowCount());
    EXPECT_TRUE(Engine::instance().checkTable(dir.path(), "T.DB").empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ProcessesTest, ::testing::Values(Protection::Plain, Protection::Protected),
                         [](const auto& info) {
                             return std::string(info.param == Protection::Plain ? "Plain" : "Protected");
                         });

}  // namespace
