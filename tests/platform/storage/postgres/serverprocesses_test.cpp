// The PostgreSQL engine between programs and across its server's life:
// writers killed at random moments lose nothing they acknowledged and leave
// no row locked, and a server stopped and started again while a table is
// open is told as lost while it is away, then reached again, with the row
// locks held before held again (or, when another program took one
// meanwhile, refused). Once it is back, a read connects again unseen while
// a write tells the loss; a connection lost during COMMIT says the change
// may have been stored.
#include "platform/storage/common/storage.h"
#include "tests/platform/storage/common/errorof.h"
#include "tests/platform/storage/common/firstfields.h"
#include "tests/platform/storage/common/probeschema.h"
#include "tests/support/postgresserver.h"
#include "tests/support/probe.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

using namespace storage;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

Engine& engine() { return Engine::instance(); }

// The probe's writer stores "row N" with a memo of 200 + N % 3000 letters:
// a row it acknowledged is whole when both are as written.
void expectWhole(const Row& row)
{
    const std::string title = row.values[0].value_or("");
    ASSERT_EQ(title.rfind("row ", 0), 0u) << "row " << row.id << " has title " << title;
    const long n = std::stol(title.substr(4));
    EXPECT_EQ(row.values[2], std::string(std::size_t(200 + n % 3000), 'x')) << "row " << row.id << " is not whole";
}

// Takes the row's lock, waiting a while for the server to notice that the
// program that held it is gone; whether it was taken.
bool lockSoon(Table& table, RowId id)
{
    for (int i = 0; i < 100; ++i) {
        try {
            table.lock(id);
            return true;
        } catch (const EngineError& e) {
            if (e.code() != code::RowLocked)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return false;
}

// An alias "Turma" to a database, in an engine.ini the probes read too.
class AliasConfig {
public:
    explicit AliasConfig(const std::string& uri)
    {
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTurma=" << uri << "\n";
    }
    ~AliasConfig() { ::unsetenv("TESSALIND_ENGINE_CONFIG"); }

private:
    TempDir dir;
};

TEST(ServerWritersTest, WritersKilledAtRandomLoseNothingTheyAcknowledgedAndHoldNoLock)
{
    pgtest::Database db;
    AliasConfig alias(db.uri());
    engine().createTable("Turma", "T.DB", probeSchema());
    auto table = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    const RowId edited = table->insert(std::nullopt, {"row 0", "a", std::string(200, 'x')});

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::vector<RowId> acknowledged{edited};
    for (int round = 0; round < 4; ++round) {
        // Two writers side by side, and a program holding a row lock; each
        // writer killed after a random count of rows, some time into its next.
        Probe first({"insert-loop", "Turma", "T.DB"});
        Probe second({"insert-loop", "Turma", "T.DB"});
        Probe holder({"hold", "Turma", "T.DB", std::to_string(edited)});
        ASSERT_EQ(holder.readLine(), "locked");
        for (Probe* writer : {&first, &second}) {
            const int count = std::uniform_int_distribution<int>(1, 120)(random);
            for (int n = 0; n < count; ++n) {
                const std::string line = writer->readLine();
                ASSERT_NE(line, "<eof>");
                ASSERT_EQ(line.find("error"), std::string::npos) << line;
                acknowledged.push_back(std::stoll(line));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
            writer->kill();
        }
        EXPECT_EQ(errorOf([&] { table->lock(edited); }).code(), code::RowLocked);
        holder.kill();
        // The dead program's lock goes with its connection.
        EXPECT_TRUE(lockSoon(*table, edited)) << "the killed program's row lock was not released";
        table->unlock(edited);
    }

    auto reopened = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    for (RowId id : acknowledged) {
        const std::optional<Row> row = reopened->read(id);
        ASSERT_TRUE(row.has_value()) << "row " << id << " was acknowledged but is lost";
        expectWhole(*row);
    }
    EXPECT_GE(reopened->rowCount(), std::int64_t(acknowledged.size()));
    EXPECT_TRUE(engine().checkTable("Turma", "T.DB").empty());
    // The table takes writes at once: no writer left a lock behind.
    const RowId after = reopened->insert(std::nullopt, {"after", "", ""});
    reopened->lock(after);
    reopened->update(after, {"after", "b", ""});
    EXPECT_EQ(reopened->read(after)->values[1], "b");
}

// A server of the test's own, which it stops and starts again: the shared
// one serves other tests meanwhile.
class ServerRestartTest : public ::testing::Test {
protected:
    ServerRestartTest() : server(pgtest::Server::start()), db(*server) {}
    void TearDown() override { engine().removeAllPasswords(); }
    std::unique_ptr<pgtest::Server> server;
    pgtest::Database db;
};

TEST_F(ServerRestartTest, AStoppedServerIsToldAndTheTableWorksAgainWhenItIsBack)
{
    // A server that asks for a password, given as the password dialog
    // gives it, which no error may show.
    const std::string secret = "segredo-da-turma";
    AliasConfig alias(db.uriAs(db.roleWithPassword(secret)));
    engine().addPassword(secret);
    engine().createTable("Turma", "T.DB", probeSchema());
    auto table = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    const RowId a = table->insert(std::nullopt, {"A", "a", "x"});
    table->insert(std::nullopt, {"B", "b", "y"});
    table->lock(a);

    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "stopped at once" : "shut down");
        server->halt(immediate);
        for (const std::function<void()>& call :
             std::vector<std::function<void()>>{[&] { table->insert(std::nullopt, {"lost", "", ""}); },
                                                [&] { table->first(); }, [&] { table->update(a, {"A", "z", ""}); }}) {
            const EngineError error = errorOf(call);
            EXPECT_THAT(error.code(), ::testing::AnyOf(code::ConnectionLost, code::ServerUnreachable))
                << error.message();
            EXPECT_THAT(error.message(), HasSubstr("Alias: Turma"));
            EXPECT_THAT(error.message(), Not(HasSubstr(secret)));
        }
        server->resume();
        // Connected again: the acknowledged rows are there, nothing of the
        // failed calls is, and the row lock held before is held again.
        EXPECT_EQ(firstFieldsInOrder(*table), (std::vector<std::string>{"A", "B"}));
        auto other = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
        EXPECT_EQ(errorOf([&] { other->lock(a); }).code(), code::RowLocked);
        EXPECT_EQ(errorOf([&] { other->update(a, {"A", "other", ""}); }).code(), code::RowLocked);
    }
    table->update(a, {"A", "a2", "x2"});
    EXPECT_EQ(table->read(a)->values[1], "a2");
    table->unlock(a);
    EXPECT_TRUE(engine().checkTable("Turma", "T.DB").empty());
}

TEST_F(ServerRestartTest, AReadOnceTheServerIsBackConnectsAgainUnseenWhereAWriteTellsTheLoss)
{
    AliasConfig alias(db.uri());
    engine().createTable("Turma", "T.DB", probeSchema());
    auto table = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    const RowId a = table->insert(std::nullopt, {"A", "a", "x"});
    table->lock(a);
    // No call while the server was away: the connection seems whole until
    // the first call after it is back finds it lost.
    const std::vector<std::pair<const char*, std::function<void()>>> reads{
        {"first", [&] { EXPECT_EQ(table->first()->values[0], "A"); }},
        {"read", [&] { EXPECT_EQ(table->read(a)->values[1], "a"); }},
        {"rowCount", [&] { EXPECT_EQ(table->rowCount(), 1); }},
        {"rowNumber", [&] { EXPECT_EQ(table->rowNumber(a), 1); }},
        {"rowAt", [&] { EXPECT_EQ(table->rowAt(1)->id, a); }},
        {"dataVersion", [&] { table->dataVersion(); }},
        {"valueSize", [&] { EXPECT_EQ(table->valueSize(a, 2), 1); }},
    };
    for (bool immediate : {false, true}) {
        for (const auto& [name, read] : reads) {
            SCOPED_TRACE(std::string(name) + (immediate ? ", stopped at once" : ", shut down"));
            server->halt(immediate);
            server->resume();
            read();
        }
    }
    // The row lock was taken again with the new connection; and beginning
    // an edit, which stores nothing, connects again unseen too.
    const RowId b = table->insert(std::nullopt, {"B", "b", ""});
    server->halt();
    server->resume();
    table->lock(b);
    auto other = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    EXPECT_EQ(errorOf([&] { other->lock(a); }).code(), code::RowLocked);
    EXPECT_EQ(errorOf([&] { other->lock(b); }).code(), code::RowLocked);
    other.reset();
    table->unlock(b);

    // A write cannot tell whether the server saw it before it went: it
    // says the connection was lost, and the call after it connects again.
    server->halt();
    server->resume();
    const EngineError lost = errorOf([&] { table->insert(std::nullopt, {"lost", "", ""}); });
    EXPECT_EQ(lost.code(), code::ConnectionLost);
    EXPECT_THAT(lost.message(), HasSubstr("what was not confirmed was not stored\nAlias: Turma"));
    table->insert(std::nullopt, {"C", "c", ""});
    EXPECT_EQ(firstFieldsInOrder(*table), (std::vector<std::string>{"A", "B", "C"}));

    // Inside grouped writes a read tells the loss too, since the writes
    // before it went with their transaction; and the group cannot commit
    // on the connection made after it.
    table->beginWrites();
    table->insert(std::nullopt, {"D", "d", ""});
    server->halt();
    server->resume();
    EXPECT_EQ(errorOf([&] { table->first(); }).code(), code::ConnectionLost);
    EXPECT_EQ(errorOf([&] { table->commitWrites(); }).code(), code::ConnectionLost);
    EXPECT_EQ(firstFieldsInOrder(*table), (std::vector<std::string>{"A", "B", "C"}));
    table->update(a, {"A", "a2", ""});
    EXPECT_EQ(table->read(a)->values[1], "a2");
}

// The server stores a change for good, then waits at its COMMIT for a
// standby that never comes (as a server with synchronous replication whose
// standby is away); meanwhile its connection is cut. The change is stored,
// yet this side never heard so: the error must not say it was not stored.
TEST_F(ServerRestartTest, AConnectionLostDuringCommitSaysTheChangeMayHaveBeenStored)
{
    AliasConfig alias(db.uri());
    engine().createTable("Turma", "T.DB", probeSchema());
    auto table = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    server->sql("postgres", "ALTER SYSTEM SET synchronous_standby_names = 'ausente'");
    server->sql("postgres", "SELECT pg_reload_conf()");
    const std::vector<std::pair<const char*, std::function<void()>>> writes{
        {"a write", [&] { table->insert(std::nullopt, {"one", "", ""}); }},
        {"grouped writes",
         [&] {
             table->beginWrites();
             table->insert(std::nullopt, {"two", "", ""});
             table->insert(std::nullopt, {"three", "", ""});
             table->commitWrites();
         }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        // Cuts the connection that waits at its COMMIT; failing that, lets
        // the COMMIT go on, so that the test fails rather than waits.
        std::thread cutter([&] {
            for (int i = 0; i < 500; ++i) {
                const std::string cut = server->sql(
                    "postgres", "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '" +
                                    db.name() + "' AND wait_event = 'SyncRep'");
                if (cut.rfind("1", 0) == 0)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            server->sql("postgres", "ALTER SYSTEM RESET synchronous_standby_names");
            server->sql("postgres", "SELECT pg_reload_conf()");
        });
        const EngineError error = errorOf(write);
        cutter.join();
        EXPECT_EQ(error.code(), code::ConnectionLost);
        EXPECT_THAT(error.message(), HasSubstr("while the change was being stored, so it may or may not have been "
                                               "stored; read the table again to see which\nAlias: Turma"));
    }
    server->sql("postgres", "ALTER SYSTEM RESET synchronous_standby_names");
    server->sql("postgres", "SELECT pg_reload_conf()");
    // It was stored, as the message allowed.
    EXPECT_EQ(firstFieldsInOrder(*table), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(engine().checkTable("Turma", "T.DB").empty());
}

TEST_F(ServerRestartTest, ARowAnotherProgramLockedWhileTheServerWasBackIsNotOverwritten)
{
    AliasConfig alias(db.uri());
    engine().createTable("Turma", "T.DB", probeSchema());
    auto table = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    const RowId a = table->insert(std::nullopt, {"A", "a", "x"});
    table->lock(a);
    server->halt();
    errorOf([&] { table->first(); });
    server->resume();
    // Another program reaches the server first: the lock the server forgot
    // is its now, and the edit begun here before is refused, not stored
    // over the other's.
    Probe other({"hold", "Turma", "T.DB", std::to_string(a)});
    ASSERT_EQ(other.readLine(), "locked");
    EXPECT_EQ(errorOf([&] { table->update(a, {"A", "mine", ""}); }).code(), code::RowLocked);
    EXPECT_EQ(errorOf([&] { table->remove(a); }).code(), code::RowLocked);
    EXPECT_EQ(table->read(a)->values[1], "a");
    other.closeInput();
    EXPECT_EQ(other.wait(), 0);
    EXPECT_TRUE(lockSoon(*table, a));
    table->update(a, {"A", "mine", ""});
    EXPECT_EQ(table->read(a)->values[1], "mine");
}

TEST_F(ServerRestartTest, AWriterKeepsEveryRowItAcknowledgedWhenTheServerStopsUnderIt)
{
    AliasConfig alias(db.uri());
    engine().createTable("Turma", "T.DB", probeSchema());
    std::vector<RowId> acknowledged;
    {
        Probe writer({"insert-loop", "Turma", "T.DB"});
        for (int n = 0; n < 60; ++n) {
            const std::string line = writer.readLine();
            ASSERT_EQ(line.find("error"), std::string::npos) << line;
            acknowledged.push_back(std::stoll(line));
        }
        // Stopped at once, as a crash of the server's machine would stop it.
        server->halt(true);
        for (std::string line = writer.readLine(); line != "<eof>"; line = writer.readLine()) {
            if (line.rfind("error", 0) == 0)
                break;
            acknowledged.push_back(std::stoll(line));
        }
        EXPECT_EQ(writer.wait(), 1) << "the writer was not told its connection was lost";
    }
    server->resume();
    auto table = engine().openTable("Turma", "T.DB", OpenMode::ReadWrite);
    for (RowId id : acknowledged) {
        const std::optional<Row> row = table->read(id);
        ASSERT_TRUE(row.has_value()) << "row " << id << " was acknowledged but is lost";
        expectWhole(*row);
    }
    EXPECT_TRUE(engine().checkTable("Turma", "T.DB").empty());
}

}  // namespace
