// A row one program edits cannot be edited by another, through the record
// cursor on both sides, in a directory and on a server.
#include "dataset/field.h"
#include "dataset/wwtable.h"
#include "library/textstable.h"
#include "platform/storage/common/storage.h"
#include "tests/dataset/cursorfixture.h"
#include "tests/support/postgresserver.h"
#include "tests/support/probe.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <memory>

namespace {

class RowLockTest : public ::testing::TestWithParam<StorageDriver> {
protected:
    void SetUp() override
    {
        database = dir.path();
        if (GetParam() == StorageDriver::Postgres) {
            server = std::make_unique<pgtest::Database>();
            database = server->uri();
        }
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable(database, "Memorizar.DB", TextsTable::schema());
        auto t = engine.openTable(database, "Memorizar.DB", storage::OpenMode::ReadWrite);
        first = t->insert(std::nullopt, {"Um", "A", "S", "L", "x"});
        t->insert(std::nullopt, {"Dois", "A", "S", "L", "y"});
        table.reset(TextsTable::make(nullptr, QStringLiteral("TabMemoria"), QString::fromStdString(database),
                                     QStringLiteral("Memorizar.DB")));
        table->Open();
    }
    void TearDown() override { table.reset(); }
    // Another process tries to edit the row; its answer: "locked" or "error CODE".
    std::string otherProcessEdits(storage::RowId id)
    {
        const std::string command = std::string(TESS_STORAGE_PROBE) + " edit '" + database + "' Memorizar.DB " +
                                    std::to_string(id);
        FILE* pipe = ::popen(command.c_str(), "r");
        char line[128] = {0};
        if (!pipe || !std::fgets(line, sizeof line, pipe))
            line[0] = 0;
        if (pipe)
            ::pclose(pipe);
        std::string answer = line;
        if (!answer.empty() && answer.back() == '\n')
            answer.pop_back();
        return answer;
    }

    // What a program that was killed held is free once the engine has
    // noticed: at once on a directory, a moment later on a server, whose
    // connection of that program closes as it dies.
    static void onceNoticed(const std::function<void()>& step)
    {
        for (int attempt = 0;; ++attempt) {
            try {
                step();
                return;
            } catch (const storage::EngineError& e) {
                if (e.code() != storage::code::RowLocked || attempt == 100)
                    throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    TempDir dir;
    std::unique_ptr<pgtest::Database> server;
    std::string database;
    std::unique_ptr<TwwTable> table;
    storage::RowId first = 0;
};

TEST_P(RowLockTest, TheRowInEditStateIsLockedUntilPostCancelOrClose)
{
    table->Edit();
    EXPECT_EQ(otherProcessEdits(first), "error 2901");
    table->FieldByName(QStringLiteral("Autor"))->setAsString(QStringLiteral("B"));
    table->Post();
    EXPECT_EQ(otherProcessEdits(first), "locked");

    table->Edit();
    EXPECT_EQ(otherProcessEdits(first), "error 2901");
    table->Cancel();
    EXPECT_EQ(otherProcessEdits(first), "locked");

    table->Edit();
    table->Close();
    EXPECT_EQ(otherProcessEdits(first), "locked");
}

TEST_P(RowLockTest, MovingAwayReleasesTheRowItLeaves)
{
    table->Edit();
    table->Next();  // nothing typed: the edit is cancelled, the lock goes
    EXPECT_EQ(otherProcessEdits(first), "locked");
}

// Between the check for other programs' locks and the delete, another
// program must not be able to start editing the row.
TEST_P(RowLockTest, DeleteHoldsTheRowFromItsFirstNotificationUntilItIsGone)
{
    std::vector<std::string> seen;
    table->BeforeDelete = [&](TwwTable*) { seen.push_back(otherProcessEdits(first)); };
    table->BeforeScroll = [&](TwwTable*) { seen.push_back(otherProcessEdits(first)); };
    table->Delete();
    EXPECT_EQ(seen, (std::vector<std::string>{"error 2901", "error 2901"}));
    EXPECT_EQ(table->FieldByName(QStringLiteral("Titulo"))->AsString(), QStringLiteral("Dois"));
    EXPECT_EQ(table->RecordCount(), 1);
}

TEST_P(RowLockTest, DeletingARowAnotherProgramEditsFailsBeforeAnyNotification)
{
    Probe holder({"hold", database, "Memorizar.DB", std::to_string(first)});
    ASSERT_EQ(holder.readLine(), "locked");
    bool notified = false;
    table->BeforeDelete = [&](TwwTable*) { notified = true; };
    try {
        table->Delete();
        ADD_FAILURE() << "a row another program edits was deleted";
    } catch (const storage::EngineError& e) {
        EXPECT_EQ(e.code(), storage::code::RowLocked);
    }
    EXPECT_FALSE(notified);
    EXPECT_EQ(table->RecordCount(), 2);
    holder.kill();
    onceNoticed([&] { table->Delete(); });
    EXPECT_EQ(table->RecordCount(), 1);
}

TEST_P(RowLockTest, EditingARowAnotherProgramEditsFailsWithTheEnginesErrorAndStaysInBrowse)
{
    Probe holder({"hold", database, "Memorizar.DB", std::to_string(first)});
    ASSERT_EQ(holder.readLine(), "locked");
    try {
        table->Edit();
        ADD_FAILURE() << "the row was edited twice";
    } catch (const storage::EngineError& e) {
        EXPECT_EQ(e.code(), storage::code::RowLocked);
        const std::string place = GetParam() == StorageDriver::Local
                                      ? "Directory: " + dir.path() + "\nFile: " + dir.file("Memorizar.DB")
                                      : "Server: " + database + "\nTable: Memorizar.DB";
        EXPECT_EQ(e.message(), "The row is being edited in another program\n" + place);
    }
    EXPECT_EQ(table->State(), dsBrowse);
    // The other row is free, and the first is once its holder is gone.
    table->Next();
    table->Edit();
    EXPECT_EQ(table->State(), dsEdit);
    table->Cancel();
    holder.kill();
    table->First();
    onceNoticed([&] { table->Edit(); });
    EXPECT_EQ(table->State(), dsEdit);
}

INSTANTIATE_TEST_SUITE_P(Drivers, RowLockTest, ::testing::Values(StorageDriver::Local, StorageDriver::Postgres),
                         [](const ::testing::TestParamInfo<StorageDriver>& info) { return driverName(info.param); });

}  // namespace
