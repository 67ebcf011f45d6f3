// The administrator's study commands, run as a user runs them: recall check
// over files, and history over a practice record the test writes as the
// study window does, in a data directory of the test's own.
#include "platform/storage/common/storage.h"
#include "study/practicerecord.h"
#include "tests/study/sessionsample.h"
#include "tests/tools/adminfixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using ::testing::HasSubstr;

namespace {

// Adds file helpers over the directory and admin() that AdminFixture gives.
class StudyCommands : public AdminFixture {
protected:
    // Writes the bytes unchanged into the test's directory, replacing any file of that name, and
    // gives its path; check() reuses the names text and typed on each call.
    QString writeFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
        return QString::fromStdString(dir.file(name));
    }

    // Runs recall check on the two strings, each written as a file.
    ToolRun check(const std::string& text, const std::string& typed)
    {
        return admin({"recall", "check", "--text", writeFile("text", text), "--typed", writeFile("typed", typed)});
    }
};

// Each output line is a text word, the typed word set against it and a verdict, then a score line.
// The scores fit right counting 1 and near one half over the text's words: (6 + 2 × 0.5) / 8 =
// 0.875 and 3 / 5 = 0.600, while an extra word adds nothing and a text with no words gives 0.000.
TEST_F(StudyCommands, RecallCheckPrintsTheAlignmentInTheTextsOrderAndTheScore)
{
    struct Case {
        const char* name;
        std::string text;
        std::string typed;
        std::string out;
    } cases[] = {
        {"an RTF text against plain typing: case, a letter, an accent, a word added",
         "{\\rtf1\\ansi Minha terra tem {\\b palmeiras},\\line Onde canta o Sabi\\'e1;\\par}",
         "minha terra tem palmeira\nonde canta o sabia cantando",
         "Minha\tminha\tright\nterra\tterra\tright\ntem\ttem\tright\npalmeiras\tpalmeira\tnear\n"
         "Onde\tonde\tright\ncanta\tcanta\tright\no\to\tright\nSabiá\tsabia\tnear\n\tcantando\textra\n"
         "score\t0.875\n"},
        {"a word missed and a word wrong", "As aves que aqui gorjeiam", "As aves aqui gorjeavam",
         "As\tAs\tright\naves\taves\tright\nque\t\tmissing\naqui\taqui\tright\ngorjeiam\tgorjeavam\twrong\n"
         "score\t0.600\n"},
        {"nothing typed", "Palavra.", "", "Palavra\t\tmissing\nscore\t0.000\n"},
        {"a text without words", "...", "algo", "\talgo\textra\nscore\t0.000\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = check(c.text, c.typed);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.name;
    }
}

TEST_F(StudyCommands, RecallCheckRefusesWhatItCannotRead)
{
    // Without --typed, the usage line is printed.
    const ToolRun noTyped = admin({"recall", "check", "--text", writeFile("text", "um")});
    EXPECT_EQ(noTyped.status, 1);
    EXPECT_THAT(noTyped.err, HasSubstr("usage: tessalind-admin recall check --text FILE --typed FILE"));
    // An unreadable typed file is refused before anything goes to standard output.
    const ToolRun missing = admin({"recall", "check", "--text", writeFile("text", "um"), "--typed", "/nonexistent/x"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("cannot read /nonexistent/x"));
    EXPECT_TRUE(missing.out.empty());
}

TEST_F(StudyCommands, HistoryListsTheSessionsOfTheTableOrOfOneText)
{
    ASSERT_EQ(admin({"table", "create", "Livros", "Memorizar.DB"}).status, 0) << "the library";
    std::vector<storage::RowId> ids;
    {
        // The table is opened in a block of its own, so it is closed before the record is written
        // and the tool runs.
        auto table = storage::Engine::instance().openTable("Livros", "Memorizar.DB", storage::OpenMode::ReadWrite);
        // Fields in order: title, author, subject, first line and RTF text.
        ids.push_back(table->insert(std::nullopt, {"Via Láctea", "Olavo Bilac", "S", "L", "{\\rtf1 Ora}"}));
        ids.push_back(table->insert(std::nullopt, {"Canção do exílio", "Gonçalves Dias", "S", "L", "{\\rtf1 Minha}"}));
    }
    const std::int64_t day = QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC).toSecsSinceEpoch();
    PracticeRecord record("Livros", "Memorizar.DB");
    // Session a is on the second row inserted, Canção do exílio.
    PracticeRecord::Session a = aSession(ids[1], day);
    a.mode = PracticeRecord::Mode::FirstLetters;
    // A first-letters session without a score prints an empty score column.
    a.score.reset();
    a.words = 16;
    a.missed = QStringList{QStringLiteral("Sabiá"), QStringLiteral("gorjeiam")};
    record.addSession(a);
    // The second session copies the first, moved an hour later onto the first row as a scored
    // recall of one part, with no words missed.
    PracticeRecord::Session b = a;
    b.text = ids[0];
    b.title = QStringLiteral("Via Láctea");
    b.start = day + 3600;
    b.mode = PracticeRecord::Mode::Recall;
    b.score = 0.75;
    b.part = QStringLiteral("Ora…ouvir");
    b.missed.clear();
    record.addSession(b);

    // Columns: start in UTC to the minute, title, part, mode in Portuguese, the two numbers
    // aSession gives, score to three decimals or empty, word count and missed words separated by
    // spaces.
    const std::string first = "2026-03-14 09:30\tCanção do exílio\t\tiniciais\t5\t95\t\t16\tSabiá gorjeiam\n";
    const std::string second = "2026-03-14 10:30\tVia Láctea\tOra…ouvir\trecordar\t5\t95\t0.750\t16\t\n";
    const ToolRun all = admin({"history", "Livros", "Memorizar.DB"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, first + second);
    // The row number counts from 1 in the table's order, so 2 is the second row inserted, ids[1],
    // the text of session a.
    const ToolRun one = admin({"history", "Livros", "Memorizar.DB", "2"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, first) << "text 2 in the table's order";

    // A row past the end and a word in place of a number are both refused with status 1.
    const ToolRun none = admin({"history", "Livros", "Memorizar.DB", "3"});
    EXPECT_EQ(none.status, 1);
    EXPECT_THAT(none.err, HasSubstr("there is no row 3: the table has 2 rows"));
    const ToolRun word = admin({"history", "Livros", "Memorizar.DB", "dois"});
    EXPECT_EQ(word.status, 1);
    EXPECT_THAT(word.err, HasSubstr("'dois' is not a row number"));
}

TEST_F(StudyCommands, HistoryOfATableNeverStudiedIsEmpty)
{
    ASSERT_EQ(admin({"table", "create", "Livros", "Memorizar.DB"}).status, 0);
    // With no practice record at all, the listing is empty and the status still 0.
    const ToolRun run = admin({"history", "Livros", "Memorizar.DB"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
