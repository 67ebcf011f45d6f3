// The worksheet command, run as a user runs it, on a library of the test's
// own; the PDF it writes read back with poppler's pdftotext.
#include "platform/storage/common/storage.h"
#include "study/hidingschedule.h"
#include "study/practicerecord.h"
#include "study/textwords.h"
#include "tests/study/hiddenlines.h"
#include "tests/support/pdftext.h"
#include "tests/support/tempdir.h"
#include "tests/tools/toolrun.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QProcessEnvironment>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using ::testing::HasSubstr;

namespace {

// Two stanzas, the lines of each broken within one paragraph, as the
// register window's editor writes them.
const char kRtf[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
    "Ora (direis) ouvir estrelas! Certo\\line Perdeste o senso!\\par\\par "
    "E eu vos direi, no entanto,\\line Que, para ouvi-las, muita vez desperto\\par}";
// The lines the RTF holds: \line breaks a line, and \par\par leaves a blank line between the two
// stanzas.
const QStringList kLines = {QStringLiteral("Ora (direis) ouvir estrelas! Certo"), QStringLiteral("Perdeste o senso!"),
                            QString(), QStringLiteral("E eu vos direi, no entanto,"),
                            QStringLiteral("Que, para ouvi-las, muita vez desperto")};
// 5 + 3 words in the first stanza and 6 + 7 in the second, ouvi-las counting as two: 21, of which
// the second stanza's 13 are numbered 8 to 20.
constexpr int kWords = 21;

class WorksheetCommand : public ::testing::Test {
protected:
    // The variables are set in this process too, so the engine and PracticeRecord used directly by
    // the tests read the test's configuration and data directory; the destructor unsets them.
    WorksheetCommand()
    {
        config = dir.file("engine.ini");
        std::ofstream(config) << "[Aliases]\nLivros=" << dir.file("library") << "\n";
        ::setenv("TESSALIND_ENGINE_CONFIG", config.c_str(), 1);
        ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    }
    ~WorksheetCommand() override
    {
        ::unsetenv("TESSALIND_ENGINE_CONFIG");
        ::unsetenv("XDG_DATA_HOME");
    }

    void SetUp() override
    {
        // Without pdftotext the sheet cannot be read back, so every test is skipped.
        if (!havePdfToText())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        // The alias's directory must exist before the table is created in it.
        std::filesystem::create_directories(dir.file("library"));
        ASSERT_EQ(admin({"table", "create", "Livros", "Memorizar.DB"}).status, 0);
        auto table = storage::Engine::instance().openTable("Livros", "Memorizar.DB", storage::OpenMode::ReadWrite);
        // The poem as row 1; its id keys the practice record.
        id = table->insert(std::nullopt, {"Via Láctea", "Olavo Bilac", "Sonetos", "Ora (direis)", kRtf});
    }

    // The tool gets the same configuration and data directory, and the offscreen platform.
    ToolRun admin(const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALIND_ENGINE_CONFIG"), QString::fromStdString(config));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dir.file("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return runAdmin(args, env);
    }
    // Every run asks for row 1, with the options after.
    ToolRun worksheet(QStringList options)
    {
        return admin(QStringList{QStringLiteral("worksheet"), QStringLiteral("Livros"), QStringLiteral("Memorizar.DB"),
                                 QStringLiteral("1")} + options);
    }

    TempDir dir;
    std::string config;
    storage::RowId id = 0;
    // Built from dir, which is declared before it and so is constructed first.
    QString pdf = QString::fromStdString(dir.file("folha.pdf"));
};

TEST_F(WorksheetCommand, AStepWithASeedHidesTheStudysWords)
{
    const ToolRun run = worksheet({"--step", "2", "--seed", "42", "--output", pdf});
    ASSERT_EQ(run.status, 0) << run.err;
    // Five steps, as no study of the text is recorded, and seed 42; step 2 of that schedule is
    // what the sheet must hide.
    const HidingSchedule schedule(kWords, 5, 42);
    const QStringList expected = hiddenLines(kLines, [&](int w) { return schedule.hiddenAt(w, 2); }, false);
    const QStringList printed = pdfLines(pdf);
    // firstMissingInOrder gives an empty string when every expected line is found among the
    // printed ones in order; the title and author come before the text.
    EXPECT_EQ(firstMissingInOrder(printed, QStringList{"Via Láctea", "Olavo Bilac"} + expected), QString())
        << printed.join(u'\n').toStdString();
    // The date is printed in Brazilian Portuguese: day, month name and year.
    const QString today = QLocale(QLocale::Portuguese, QLocale::Brazil)
                              .toString(QDate::currentDate(), QStringLiteral("d 'de' MMMM 'de' yyyy"));
    EXPECT_THAT(printed.join(u' ').toStdString(), HasSubstr(today.toStdString()));
    EXPECT_THAT(printed.join(u' ').toStdString(), HasSubstr("Passo 2 de 5: 8 de 21 palavras ocultas"));

    // The same seed, the same sheet; the steps given, a share of them.
    const QString again = QString::fromStdString(dir.file("again.pdf"));
    // The options in another order give the same printed lines.
    ASSERT_EQ(worksheet({"--seed", "42", "--output", again, "--step", "2"}).status, 0);
    EXPECT_EQ(pdfLines(again), printed);
    // With --steps 2, step 1 hides 11 of the 21 words.
    ASSERT_EQ(worksheet({"--step", "1", "--steps", "2", "--seed", "42", "--output", again}).status, 0);
    EXPECT_THAT(pdfLines(again).join(u' ').toStdString(), HasSubstr("Passo 1 de 2: 11 de 21 palavras ocultas"));
}

// What the person studied of the text: the steps of the last study, and the
// words missed lately hidden from the first step, as the window does.
TEST_F(WorksheetCommand, TheWordsMissedLatelyComeFirstInTheStepsOfTheLastStudy)
{
    const QString text = kLines.join(u'\n');
    // The words found in the same text, so the indices below match the sheet's.
    const std::vector<TextWord> words = TextWords::find(text);
    ASSERT_EQ(int(words.size()), kWords);
    WordMemory memory(TextWords::views(text, words));
    // Times order the misses: estrelas, missed at 2000, is the latest.
    memory.missed(19, 1000);  // "vez"
    memory.missed(3, 2000);   // "estrelas", the latest
    StudySettings settings;
    // The saved study has 4 steps, which the tool uses when --steps is not given.
    settings.steps = 4;
    PracticeRecord("Livros", "Memorizar.DB").saveText(id, {"Via Láctea", "Olavo Bilac", memory, settings});

    const ToolRun run = worksheet({"--step", "1", "--seed", "3", "--output", pdf});
    ASSERT_EQ(run.status, 0) << run.err;
    // The schedule with the missed words 3 and 19 put first.
    const HidingSchedule schedule(kWords, 4, 3, {3, 19});
    const QStringList expected = hiddenLines(kLines, [&](int w) { return schedule.hiddenAt(w, 1); }, false);
    // estrelas, eight letters, already shows as eight underscores at step 1.
    EXPECT_TRUE(expected[0].contains(QStringLiteral(" ________!"))) << expected[0].toStdString();
    const QStringList printed = pdfLines(pdf);
    EXPECT_EQ(firstMissingInOrder(printed, expected), QString()) << printed.join(u'\n').toStdString();
    // Step 1 of 4 hides 5 of the 21 words.
    EXPECT_THAT(printed.join(u' ').toStdString(), HasSubstr("Passo 1 de 4: 5 de 21 palavras ocultas"));

    // The steps given win over the last study's; the stanza's own words
    // missed come first in its hiding.
    ASSERT_EQ(worksheet({"--step", "1", "--steps", "10", "--stanza", "2", "--seed", "3", "--output", pdf}).status, 0);
    const QStringList stanza = pdfLines(pdf);
    EXPECT_THAT(stanza.join(u' ').toStdString(), HasSubstr("Passo 1 de 10: 1 de 13 palavras ocultas"));
    EXPECT_EQ(firstMissingInOrder(stanza, {QStringLiteral("Que, para ouvi-las, muita ___ desperto")}), QString())
        << stanza.join(u'\n').toStdString();
    // The saved four steps bound --step: 5 is refused with exactly this line.
    EXPECT_EQ(worksheet({"--step", "5", "--output", pdf}).err, "tessalind-admin: --step must be from 0 to 4 (the steps), not 5\n");
}

TEST_F(WorksheetCommand, FirstLettersOfAStanzaAlone)
{
    // A first-letters sheet needs neither step nor seed.
    const ToolRun run = worksheet({"--first-letters", "--stanza", "2", "--output", pdf});
    ASSERT_EQ(run.status, 0) << run.err;
    const QStringList printed = pdfLines(pdf);
    // Each word keeps its first letter and the rest turn to underscores, one per letter;
    // punctuation and the hyphen stay.
    const QStringList expected = {QStringLiteral("E e_ v__ d____, n_ e______,"),
                                  QStringLiteral("Q__, p___ o___-l__, m____ v__ d_______")};
    EXPECT_EQ(firstMissingInOrder(printed, QStringList{"Via Láctea", "Olavo Bilac"} + expected), QString())
        << printed.join(u'\n').toStdString();
    EXPECT_THAT(printed.join(u' ').toStdString(), HasSubstr("Estrofe 2"));
    // Nothing of the first stanza, whose first word would show as O__.
    EXPECT_THAT(printed.join(u' ').toStdString(), ::testing::Not(HasSubstr("O__")));
}

TEST_F(WorksheetCommand, WrongRequestsAreClearErrorsAndWriteNothing)
{
    struct Case {
        QStringList args;
        const char* error;
    };
    const QString elsewhere = QString::fromStdString(dir.file("nao-ha/folha.pdf"));
    // No study is saved here, so the steps are 5; --steps is bounded at 20, and elsewhere lies in
    // a directory that does not exist, so the sheet cannot be written.
    const Case cases[] = {
        {{"--step", "6", "--output", pdf}, "--step must be from 0 to 5"},
        {{"--step", "-1", "--output", pdf}, "--step must be from 0 to 5"},
        {{"--step", "dois", "--output", pdf}, "--step needs a whole number"},
        {{"--step", "1", "--steps", "21", "--output", pdf}, "--steps must be from 1 to 20"},
        {{"--step", "1", "--first-letters", "--output", pdf}, "give either --step K or --first-letters"},
        {{"--output", pdf}, "give either --step K or --first-letters"},
        {{"--first-letters"}, "--output FILE.pdf is needed"},
        {{"--first-letters", "--stanza", "3", "--output", pdf}, "no stanza 3 (it has 2)"},
        {{"--first-letters", "--stanza", "0", "--output", pdf}, "--stanza must be 1 or more"},
        {{"--step", "1", "--seed", "x", "--output", pdf}, "--seed needs a whole number"},
        {{"--first-letters", "--output", elsewhere}, "Não foi possível gravar a folha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ToolRun run = worksheet(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr(c.error));
    }
    // Row 2 does not exist in a table of one row.
    const ToolRun missing = admin({"worksheet", "Livros", "Memorizar.DB", "2", "--first-letters", "--output", pdf});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("there is no row 2: the table has 1 row"));
    // Not one of the refused runs wrote the sheet.
    EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
