// The practice record: sessions and word memories kept per library, in the
// person's data directory, and protected as the library is.
#include "study/practicerecord.h"
#include "study/textwords.h"
#include "tests/study/sessionsample.h"
#include "tests/study/studyfixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Reads the whole file as raw bytes, in binary mode so no line endings are changed, so that the
// test can search a stored table for words that must not appear in clear.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using PracticeRecordTest = StudyFixture;

TEST_F(PracticeRecordTest, LivesInThePersonsDataDirectoryNotWithTheLibrary)
{
    // The alias is given here in lower case; the directory the record reports still takes the
    // spelling the configuration uses.
    PracticeRecord record("tessalind", "Memorizar.DB");
    EXPECT_TRUE(record.sessions().empty());
    // Constructing a record and reading its sessions must create nothing on disk. The practice
    // directory first appears with the first write below.
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/tessalind/practice"))) << "reading makes nothing";
    record.addSession(aSession(poem, 1767225600));
    // The alias as the configuration spells it, whatever case it was given in.
    EXPECT_EQ(record.databaseDirectory(), dir.file("data/tessalind/practice/Tessalind"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/tessalind/practice/Tessalind/Memorizar.DB.sessions")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("library/Memorizar.DB.sessions")));
    // Masking with perms::all and comparing the result with owner_all means the owner has every
    // permission and group and others have none.
    const auto perms = std::filesystem::status(record.databaseDirectory()).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST_F(PracticeRecordTest, SessionsComeBackAsRecordedByTextAndAll)
{
    {
        // The inner scope destroys the writing record before a new one reads, so the sessions
        // checked afterwards come back from the stored tables and not from any state held by the
        // first object.
        PracticeRecord record("Tessalind", "Memorizar.DB");
        record.addSession(aSession(poem, 1000));
        // The second session changes each optional part of a Session: no score, no missed words,
        // another mode and a part name. The reload then shows that each of them survives a round
        // trip.
        PracticeRecord::Session other = aSession(poem + 1, 2000);
        other.score.reset();
        other.missed.clear();
        other.mode = PracticeRecord::Mode::FirstLetters;
        other.part = QStringLiteral("3-9");
        record.addSession(other);
        record.addSession(aSession(poem, 3000));
    }
    PracticeRecord record("Tessalind", "Memorizar.DB");
    // With no argument, sessions() returns the sessions of every text in the order they were
    // added. With a text id, it returns only that text's sessions, still in that order.
    const std::vector<PracticeRecord::Session> all = record.sessions();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], aSession(poem, 1000));
    EXPECT_EQ(all[1].part, QStringLiteral("3-9"));
    EXPECT_EQ(all[1].score, std::nullopt);
    EXPECT_EQ(all[1].mode, PracticeRecord::Mode::FirstLetters);
    EXPECT_TRUE(all[1].missed.isEmpty());
    const std::vector<PracticeRecord::Session> mine = record.sessions(poem);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].start, 1000);
    EXPECT_EQ(mine[1].start, 3000);
    // An id with no sessions gives an empty list, not an error.
    EXPECT_TRUE(record.sessions(poem + 7).empty());
}

TEST_F(PracticeRecordTest, ATextKeepsItsMemoryAndSettings)
{
    const QString words = QStringLiteral("Minha terra tem palmeiras");
    PracticeRecord::Text text;
    text.title = QStringLiteral("Canção do exílio");
    text.author = QStringLiteral("Gonçalves Dias");
    // The memory is built over the four words the line yields, so missed(3, 500) records a miss on
    // index 3, "palmeiras".
    text.memory = WordMemory(TextWords::views(words, TextWords::find(words)));
    text.memory.missed(3, 500);
    text.settings.steps = 7;
    text.settings.style = StudySettings::Style::FirstLetters;
    {
        PracticeRecord record("Tessalind", "Memorizar.DB");
        // Before any save, text() returns nullopt rather than an empty Text.
        EXPECT_EQ(record.text(poem), std::nullopt);
        record.saveText(poem, text);
        // Changing the size between the two saves lets the reload prove that the second save's
        // settings replaced the first's.
        text.settings.size = 150;
        record.saveText(poem, text);  // the second save takes the place of the first
    }
    PracticeRecord record("Tessalind", "Memorizar.DB");
    const std::optional<PracticeRecord::Text> back = record.text(poem);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->memory, text.memory);
    EXPECT_EQ(back->settings, text.settings);
    EXPECT_EQ(back->author, text.author);
}

// A protected library's practice names its texts and the words the learner
// missed: it is kept encrypted with the library's own password, and opens
// only with it.
TEST_F(PracticeRecordTest, AProtectedLibrarysRecordIsProtectedWithItsPassword)
{
    // Engine is the same singleton the fixture uses. The library is protected with a password, and
    // the password is also given to the engine so that the record can be written.
    storage::Engine& engine = storage::Engine::instance();
    engine.protectTable("Tessalind", "Memorizar.DB", "senha do poeta");
    engine.addPassword("senha do poeta");
    {
        PracticeRecord record("Tessalind", "Memorizar.DB");
        record.addSession(aSession(poem, 1000));
        PracticeRecord::Text text;
        text.title = QStringLiteral("Canção do exílio");
        const QString words = QStringLiteral("Minha terra tem palmeiras");
        text.memory = WordMemory(TextWords::views(words, TextWords::find(words)));
        record.saveText(poem, text);
    }
    // The record's directory under the data home that the fixture points to. Both of its tables
    // are checked.
    const std::string directory = dir.file("data/tessalind/practice/Tessalind");
    for (const char* table : {"Memorizar.DB.sessions", "Memorizar.DB.texts"}) {
        EXPECT_TRUE(engine.tableProtected(directory, table)) << table;
        // The raw bytes contain neither a word of the memory nor the start of the title. So these
        // tables do not hold the session's title or the text's words in clear.
        const std::string bytes = bytesOf(directory + "/" + table);
        EXPECT_EQ(bytes.find("palmeiras"), std::string::npos) << table;
        EXPECT_EQ(bytes.find("Can"), std::string::npos) << table;
    }
    // Once the engine knows no password, constructing a record still succeeds. The failure comes
    // only on the first read, as storage::EngineError.
    engine.removeAllPasswords();
    PracticeRecord locked("Tessalind", "Memorizar.DB");
    EXPECT_THROW(locked.sessions(), storage::EngineError);
    engine.addPassword("senha do poeta");
    PracticeRecord open("Tessalind", "Memorizar.DB");
    EXPECT_EQ(open.sessions().size(), 1u);
}

// A record made while the library was plain is protected as soon as the
// library is found protected, and made plain again when the library is.
TEST_F(PracticeRecordTest, TheRecordFollowsTheLibrarysProtection)
{
    storage::Engine& engine = storage::Engine::instance();
    const std::string directory = dir.file("data/tessalind/practice/Tessalind");
    // A temporary record writes a session while the library is still plain, so its sessions table
    // starts out unprotected.
    PracticeRecord("Tessalind", "Memorizar.DB").addSession(aSession(poem, 1000));
    EXPECT_FALSE(engine.tableProtected(directory, "Memorizar.DB.sessions"));

    engine.protectTable("Tessalind", "Memorizar.DB", "nova senha");
    engine.addPassword("nova senha");
    // This write comes after the library became protected. It protects both of the record's
    // tables, including the texts table, which the write itself does not touch.
    PracticeRecord("Tessalind", "Memorizar.DB").addSession(aSession(poem, 2000));
    EXPECT_TRUE(engine.tableProtected(directory, "Memorizar.DB.sessions"));
    EXPECT_TRUE(engine.tableProtected(directory, "Memorizar.DB.texts"));

    // The library is made plain again and the engine forgets every password. The record's tables
    // are still protected, so opening them needs the password that onPassword supplies.
    engine.unprotectTable("Tessalind", "Memorizar.DB");
    engine.removeAllPasswords();
    // The record's password is asked for, as a protected table's is.
    int asked = 0;
    PracticeRecord record("Tessalind", "Memorizar.DB");
    // The callback adds the missing password and returns true, so the write goes on. The counter
    // proves that it is called exactly once for this write.
    record.onPassword = [&] {
        ++asked;
        engine.addPassword("nova senha");
        return true;
    };
    record.addSession(aSession(poem, 3000));
    EXPECT_EQ(asked, 1);
    // After that write the record follows the library back to plain. All three sessions survive
    // the change.
    EXPECT_FALSE(engine.tableProtected(directory, "Memorizar.DB.sessions"));
    EXPECT_EQ(record.sessions().size(), 3u);
}

TEST_F(PracticeRecordTest, ADamagedWordMemoryIsReportedNotRead)
{
    PracticeRecord record("Tessalind", "Memorizar.DB");
    // An empty Text is saved only so that the texts table has a row to damage.
    record.saveText(poem, PracticeRecord::Text{});
    auto table = storage::Engine::instance().openTable(record.databaseDirectory(), record.textsTable(),
                                                       storage::OpenMode::ReadWrite);
    storage::Row row = *table->first();
    // Column 4 of the row, where the test places the word memory, is overwritten with a memory
    // text that the reader must refuse. The table is closed through reset() before a new record
    // reads it.
    row.values[4] = "tessalind word memory 1\nnext 2\n1\t0\t0\t0\tduas palavras\n";
    table->update(row.id, row.values);
    table.reset();
    PracticeRecord again("Tessalind", "Memorizar.DB");
    // Reading the text throws Exception rather than returning a partial memory.
    EXPECT_THROW(again.text(poem), Exception);
}

}  // namespace
