// Tables a user may only read: a read-only opening sees the last committed
// state, also while another program writes and after a writer died before
// its changes reached the table file; it refuses clearly when it cannot read
// safely; and a read-only opening never leaves files behind that lock the
// owner out of writing later. Each case runs as a user whose rights a file's
// mode restricts ("nobody" when the suite runs as root).
#include "platform/storage/common/storage.h"
#include "tests/platform/storage/common/probeschema.h"
#include "tests/support/asuser.h"
#include "tests/support/probe.h"
#include "tests/support/smallfilesystem.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace storage;
using ::testing::HasSubstr;

namespace {

std::string describe(const std::exception& e) { return std::string("raised: ") + e.what(); }

// Opening a table the user cannot write: read-write is refused with the
// read-only code, so that the caller opens again read-only; that reads.
std::string readOnlyChecks(const std::string& directory)
{
    try {
        Engine::instance().openTable(directory, "T.DB", OpenMode::ReadWrite);
        return "a read-write opening was allowed";
    } catch (const EngineError& e) {
        if (e.code() != code::TableReadOnly)
            return "read-write opening failed with " + std::to_string(e.code()) + ": " + e.message();
    }
    auto table = Engine::instance().openTable(directory, "T.DB", OpenMode::ReadOnly);
    if (!table->first() || table->first()->values[0] != "A")
        return "the read-only table does not show its row";
    if (table->rowCount() != 1)
        return "wrong row count";
    return {};
}

class ReadOnlyTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::chmod(dir.path().c_str(), 0777);
        Engine::instance().createTable(dir.path(), "T.DB", probeSchema());
        table = Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
        table->insert(std::nullopt, {"A", "a", std::string("x")});
    }
    // As the owner leaves a library that is not to be changed.
    void makeReadOnly()
    {
        ::chmod(dir.file("T.DB").c_str(), 0444);
        ::chmod(dir.path().c_str(), 0555);
    }

    TempDir dir;
    std::unique_ptr<Table> table;
};

}  // namespace

TEST_F(ReadOnlyTable, AFileTheUserCannotWriteOpensReadOnly)
{
    table.reset();
    // The file itself not writable, in a directory that is.
    ::chmod(dir.file("T.DB").c_str(), 0444);
    EXPECT_EQ(asUserWithoutWriteRights([&] { return readOnlyChecks(dir.path()); }), "");
    // Neither the file nor its directory writable.
    makeReadOnly();
    EXPECT_EQ(asUserWithoutWriteRights([&] { return readOnlyChecks(dir.path()); }), "");
}

// The writer's rows are committed in the -wal file and not yet in the table
// file itself when it dies; this test keeps its own connection open, so that
// nothing moves them there either.
TEST_F(ReadOnlyTable, RowsOfAWriterThatDiedBeforeACheckpointAreSeen)
{
    std::vector<RowId> acknowledged;
    {
        Probe writer({"insert-loop", dir.path(), "T.DB"});
        while (acknowledged.size() < 3)
            acknowledged.push_back(std::stoll(writer.readLine()));
        writer.kill();
    }
    makeReadOnly();
    EXPECT_EQ(asUserWithoutWriteRights([&]() -> std::string {
                  auto reader = Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadOnly);
                  for (RowId id : acknowledged)
                      if (!reader->read(id))
                          return "committed row " + std::to_string(id) + " is not seen";
                  if (reader->rowCount() < 4)
                      return "the count is " + std::to_string(reader->rowCount());
                  return {};
              }),
              "");
}

TEST_F(ReadOnlyTable, AReaderKeepsInStepWithAWriterOfAnotherProgram)
{
    makeReadOnly();
    Probe writer({"insert-loop", dir.path(), "T.DB"});
    ASSERT_NE(writer.readLine(), "<eof>");
    EXPECT_EQ(asUserWithoutWriteRights([&]() -> std::string {
                  auto reader = Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadOnly);
                  const std::int64_t start = reader->rowCount();
                  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                  std::int64_t seen = start;
                  while (seen < start + 20) {
                      if (std::chrono::steady_clock::now() > deadline)
                          return "the count stayed at " + std::to_string(seen) + " from " + std::to_string(start);
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      const std::int64_t count = reader->rowCount();
                      if (count < seen)
                          return "the count went back";
                      seen = count;
                      // The newest row the count promises can be read whole.
                      const std::optional<Row> last = reader->last();
                      if (!last || !last->values[2] || reader->rowNumber(last->id) < count)
                          return "the last row is not whole";
                  }
                  return {};
              }),
              "");
}

TEST_F(ReadOnlyTable, WithoutItsSideFilesInADirectoryItCannotWriteItRefusesNamingTheDirectory)
{
    table.reset();
    // As a table copied without them, or closed by an older build, which
    // removed them.
    std::filesystem::remove(dir.file("T.DB-wal"));
    std::filesystem::remove(dir.file("T.DB-shm"));
    makeReadOnly();
    EXPECT_EQ(asUserWithoutWriteRights([&]() -> std::string {
                  try {
                      Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadOnly);
                      return "opened";
                  } catch (const EngineError& e) {
                      if (e.code() != code::FileError)
                          return describe(e);
                      const std::string expected =
                          "The table cannot be read safely: its -wal and -shm files are missing and its directory "
                          "cannot be written to make them\nDirectory: " + dir.path() + "\nFile: " + dir.file("T.DB");
                      return e.message() == expected ? "" : e.message();
                  }
              }),
              "");
}

// A read-only opening of a file of mode 0444 gets SQLite to make the side
// files with that mode; once the owner makes the table writable again, a
// read-write opening must be able to write through them.
TEST_F(ReadOnlyTable, SideFilesOfAnEarlierReadOnlyOpeningDoNotLockTheOwnerOut)
{
    table.reset();
    EXPECT_EQ(asUserWithoutWriteRights([&]() -> std::string {
                  Engine& engine = Engine::instance();
                  engine.createTable(dir.path(), "Own.DB", probeSchema());
                  const std::string path = dir.file("Own.DB");
                  // In use once, then its (emptied) side files gone, as an
                  // older build left a table it closed.
                  engine.openTable(dir.path(), "Own.DB", OpenMode::ReadWrite).reset();
                  std::filesystem::remove(path + "-wal");
                  std::filesystem::remove(path + "-shm");
                  ::chmod(path.c_str(), 0444);
                  engine.openTable(dir.path(), "Own.DB", OpenMode::ReadOnly)->rowCount();
                  struct stat st;
                  if (::stat((path + "-shm").c_str(), &st) != 0 || (st.st_mode & 0222) != 0)
                      return "the reading did not leave a read-only -shm file";
                  ::chmod(path.c_str(), 0644);
                  auto table = engine.openTable(dir.path(), "Own.DB", OpenMode::ReadWrite);
                  table->insert(std::nullopt, {"B", "b", std::string("y")});
                  return table->rowCount() == 1 ? "" : "the row was not stored";
              }),
              "");
}

// A side file of another user cannot be mended: the table opens read-only,
// saying which file stands in the way.
TEST_F(ReadOnlyTable, ASideFileOfAnotherUserThatCannotBeWrittenMakesItReadOnly)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "giving a file to another user needs root";
    table.reset();
    ASSERT_EQ(::chown(dir.file("T.DB").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(dir.file("T.DB-wal").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(dir.file("T.DB-shm").c_str(), 0444), 0);
    EXPECT_EQ(asUserWithoutWriteRights([&]() -> std::string {
                  try {
                      Engine::instance().openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
                      return "opened for writing";
                  } catch (const EngineError& e) {
                      const bool named = e.message().find("Detail: " + dir.file("T.DB-shm") + " cannot be written") !=
                                         std::string::npos;
                      return e.code() == code::TableReadOnly && named ? "" : describe(e);
                  }
              }),
              "");
}

// In a directory the user cannot write, no call writes the table, even where
// its file and side files could be written: the opening for writing and the
// storing of a picture are refused alike.
TEST_F(ReadOnlyTable, InADirectoryTheUserCannotWriteNothingWritesTheTable)
{
    table.reset();
    for (const char* name : {"T.DB", "T.DB-wal", "T.DB-shm", "T.DB-rowlocks"})
        ASSERT_EQ(::chmod(dir.file(name).c_str(), 0666), 0) << name;
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_EQ(asUserWithoutWriteRights([&]() -> std::string {
                  Engine& engine = Engine::instance();
                  try {
                      engine.setPicture(dir.path(), "T.DB", "Titulo", "&*?");
                      return "a picture was stored";
                  } catch (const EngineError& e) {
                      if (e.code() != code::TableReadOnly)
                          return describe(e);
                  }
                  try {
                      engine.openTable(dir.path(), "T.DB", OpenMode::ReadWrite);
                      return "opened for writing";
                  } catch (const EngineError& e) {
                      if (e.code() != code::TableReadOnly)
                          return describe(e);
                  }
                  return engine.openTable(dir.path(), "T.DB", OpenMode::ReadOnly)->schema().pictures.empty()
                             ? ""
                             : "the picture is in the table";
              }),
              "");
}

// On read-only media (a file system mounted read-only, which binds root
// too): a writer that died left its newest rows in the -wal file. They are
// read through the -wal and -shm files, plain or protected; without the
// -shm file, or beside the -journal of an unfinished change, the table is
// refused with the file named, and never shown older than it is.
TEST(ReadOnlyMedia, NewestRowsAreReadThroughTheWalOrTheTableIsRefused)
{
    constexpr const char* kPassword = "lido";
    enum class Left { SideFiles, NoShm, Journal };
    struct Case {
        bool protect;
        Left left;
    };
    for (const Case c : {Case{false, Left::SideFiles}, Case{false, Left::NoShm}, Case{true, Left::SideFiles},
                         Case{true, Left::NoShm}, Case{false, Left::Journal}}) {
        SCOPED_TRACE(std::string(c.protect ? "protected, " : "plain, ") +
                     (c.left == Left::SideFiles ? "side files" : c.left == Left::NoShm ? "no -shm" : "a -journal"));
        SmallFileSystem fs(8);
        if (!fs.available())
            GTEST_SKIP() << fs.why();
        Engine& engine = Engine::instance();
        engine.createTable(fs.path(), "T.DB", probeSchema());
        if (c.protect) {
            engine.protectTable(fs.path(), "T.DB", kPassword);
            engine.addPassword(kPassword);
            ::setenv("TESS_PROBE_PASSWORD", kPassword, 1);
        }
        std::vector<RowId> acknowledged;
        {
            Probe writer({"insert-loop", fs.path(), "T.DB"});
            while (acknowledged.size() < 3)
                acknowledged.push_back(std::stoll(writer.readLine()));
            writer.kill();
        }
        ::unsetenv("TESS_PROBE_PASSWORD");
        if (c.left == Left::NoShm)
            std::filesystem::remove(fs.file("T.DB-shm"));
        if (c.left == Left::Journal)
            std::ofstream(fs.file("T.DB-journal")) << "half a change";
        ASSERT_TRUE(fs.remount(true));
        const std::string missing = c.left == Left::Journal ? fs.file("T.DB-journal") : fs.file("T.DB-shm");
        try {
            auto reader = engine.openTable(fs.path(), "T.DB", OpenMode::ReadOnly);
            EXPECT_EQ(c.left, Left::SideFiles) << "opened without what it needs";
            for (RowId id : acknowledged)
                EXPECT_TRUE(reader->read(id)) << "committed row " << id << " is not seen";
            reader.reset();
            EXPECT_TRUE(engine.checkTable(fs.path(), "T.DB").empty());
        } catch (const EngineError& e) {
            EXPECT_NE(c.left, Left::SideFiles) << e.message();
            EXPECT_EQ(e.code(), code::FileError);
            EXPECT_THAT(e.message(), HasSubstr(missing));
            if (c.left == Left::NoShm) {
                EXPECT_THAT(e.message(), HasSubstr("newest rows may be missing"));
            }
            EXPECT_THROW(engine.checkTable(fs.path(), "T.DB"), EngineError) << "the check passed a table it cannot read";
        }
        engine.removeAllPasswords();
    }
}
