// Other programs' writes to a table on a server, told as they come: a
// notice after another opening commits, none for the table's own writes
// or another table's, and the listening going on across a server stopped
// and started again. A table in a directory tells none.
#include "platform/storage/common/storage.h"
#include "tests/platform/storage/common/probeschema.h"
#include "tests/support/postgresserver.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <poll.h>

using namespace storage;

namespace {

Engine& engine() { return Engine::instance(); }

bool readable(int descriptor, int milliseconds)
{
    pollfd p{descriptor, POLLIN, 0};
    return ::poll(&p, 1, milliseconds) == 1 && (p.revents & POLLIN);
}

// Whether the table tells a change within `milliseconds`, taking what
// comes meanwhile as a caller watching its descriptor would.
bool toldWithin(Table& table, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    const int descriptor = table.watchChanges();
    while (std::chrono::steady_clock::now() < end) {
        if (readable(descriptor, 20) && table.takeChanges())
            return true;
    }
    return false;
}

// Aliases "Turma" over a database and "Local" over a directory.
class AliasConfig {
public:
    explicit AliasConfig(const std::string& uri)
    {
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTurma=" << uri << "\nLocal=" << dir.path() << "\n";
    }
    ~AliasConfig() { ::unsetenv("TESSALIND_ENGINE_CONFIG"); }

private:
    TempDir dir;
};

class ChangeNoticesTest : public ::testing::Test {
protected:
    ChangeNoticesTest() : alias(db.uri())
    {
        engine().createTable("Turma", "T.DB", probeSchema());
        engine().createTable("Turma", "U.DB", probeSchema());
        table = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
        descriptor = table->watchChanges();
    }
    pgtest::Database db;
    AliasConfig alias;
    std::unique_ptr<Table> table;
    int descriptor = -1;
};

TEST_F(ChangeNoticesTest, AnotherProgramsCommittedWritesAreToldOnceTaken)
{
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(table->watchChanges(), descriptor) << "the descriptor stays the same";
    EXPECT_FALSE(table->takeChanges());
    auto other = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    const std::vector<std::function<void()>> writes{
        [&] { other->insert(std::nullopt, {"A", "a", "x"}); },
        [&] { other->update(other->first()->id, {"B", "b", "y"}); },
        [&] { other->remove(other->first()->id); },
        // Outside the program: the server's trigger tells every writer's rows.
        [&] { db.sql("INSERT INTO tessalind.\"T.DB\"(tess_pos, \"Titulo\") VALUES (1, 'psql')"); },
    };
    for (std::size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        writes[i]();
        EXPECT_TRUE(toldWithin(*table, 5000));
        // Taken: nothing more waits, and the descriptor is quiet.
        EXPECT_FALSE(table->takeChanges());
        EXPECT_FALSE(readable(descriptor, 0));
    }

    // Grouped writes are told when they are committed, not before.
    other->beginWrites();
    for (int i = 0; i < 50; ++i)
        other->insert(std::nullopt, {"G" + std::to_string(i), "", ""});
    EXPECT_FALSE(toldWithin(*table, 300));
    other->commitWrites();
    EXPECT_TRUE(toldWithin(*table, 5000));

    // A read-only opening is told too.
    auto reader = engine().openTable("Turma", "T.DB", OpenMode::ReadOnly);
    ASSERT_GE(reader->watchChanges(), 0);
    other->insert(std::nullopt, {"R", "", ""});
    EXPECT_TRUE(toldWithin(*reader, 5000));
}

TEST_F(ChangeNoticesTest, TheTablesOwnWritesAndOtherTablesWritesAreNotTold)
{
    const RowId a = table->insert(std::nullopt, {"A", "a", "x"});
    table->lock(a);
    table->update(a, {"A", "b", "y"});
    table->unlock(a);
    table->beginWrites();
    table->insert(a, {"B", "", ""});
    table->commitWrites();
    table->remove(a);
    // Another program writes another table of the same server last: its
    // notice comes after the notices of the writes above (the server tells
    // them in the order of their commits), so once it came, all came.
    auto other = engine().openTable("Turma", "U.DB", OpenMode::ReadWrite);
    other->insert(std::nullopt, {"U", "", ""});
    ASSERT_TRUE(readable(descriptor, 5000));
    EXPECT_FALSE(toldWithin(*table, 500));
}

TEST_F(ChangeNoticesTest, ATableInADirectoryTellsNone)
{
    engine().createTable("Local", "T.DB", probeSchema());
    auto local = engine().openTable("Local", "T.DB", OpenMode::ReadWrite);
    EXPECT_EQ(local->watchChanges(), -1);
    auto other = engine().openTable("Local", "T.DB", OpenMode::ReadWrite);
    other->insert(std::nullopt, {"A", "", ""});
    EXPECT_FALSE(local->takeChanges());
    EXPECT_EQ(local->rowCount(), 1) << "the write is seen at the next read";
}

// A server of the test's own, stopped and started again while a table
// listens: the shared one serves other tests meanwhile.
TEST(ChangeNoticesRestartTest, ListeningGoesOnWhenTheServerIsBack)
{
    auto server = pgtest::Server::start();
    pgtest::Database db(*server);
    AliasConfig alias(db.uri());
    engine().createTable("Turma", "T.DB", probeSchema());
    auto table = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    const int descriptor = table->watchChanges();
    ASSERT_GE(descriptor, 0);

    server->halt();
    // The lost connection is told on the descriptor, taken without an
    // error, and then leaves it quiet (not readable without end, as the
    // closed socket would be) while the server is away.
    // (The server's farewell may come before the connection's end.)
    EXPECT_TRUE(readable(descriptor, 5000));
    for (int i = 0; i < 10 && readable(descriptor, 100); ++i)
        EXPECT_FALSE(table->takeChanges());
    EXPECT_FALSE(readable(descriptor, 200));

    server->resume();
    // The table's next call connects again, and the listening with it;
    // what other programs wrote while nobody listened may have been
    // missed, so a change is told.
    // (The first call may find the old connection broken, and say so.)
    try {
        table->first();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), code::ConnectionLost) << e.message();
        table->first();
    }
    EXPECT_TRUE(toldWithin(*table, 5000));
    EXPECT_FALSE(table->takeChanges());
    auto other = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    other->insert(std::nullopt, {"A", "", ""});
    EXPECT_TRUE(toldWithin(*table, 5000));
}

}  // namespace
