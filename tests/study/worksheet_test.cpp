// Worksheets: the lines they print, the hidden words as the study hides
// them, and the PDF a reader gets, checked with poppler's pdftotext.
#include "platform/core/exception.h"
#include "study/hidingschedule.h"
#include "study/textwords.h"
#include "study/worksheet.h"
#include "tests/study/hiddenlines.h"
#include "tests/support/pdftext.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using ::testing::HasSubstr;

namespace {

// Two stanzas: lines broken within a paragraph, a blank line between.
const QString kRaw = QStringLiteral(
    "Minha terra tem palmeiras,\u2028Onde canta o Sabiá;\u2028As aves, que aqui gorjeiam,\u2028Não gorjeiam como lá."
    "\u2029\u2029Nosso céu tem mais estrelas,\u2028Nossas várzeas têm mais flores,\u2028Nossos bosques têm mais vida,"
    "\u2028Nossa vida mais amores.");
const QStringList kLines = {QStringLiteral("Minha terra tem palmeiras,"), QStringLiteral("Onde canta o Sabiá;"),
                            QStringLiteral("As aves, que aqui gorjeiam,"), QStringLiteral("Não gorjeiam como lá."),
                            QString(),
                            QStringLiteral("Nosso céu tem mais estrelas,"), QStringLiteral("Nossas várzeas têm mais flores,"),
                            QStringLiteral("Nossos bosques têm mais vida,"), QStringLiteral("Nossa vida mais amores.")};
const QString kTitle = QStringLiteral("Canção do Exílio");
const QString kAuthor = QStringLiteral("Gonçalves Dias");

class WorksheetTest : public ::testing::Test {
protected:
    TempDir dir;
    QString pdf = QString::fromStdString(dir.path()) + QStringLiteral("/folha.pdf");
    Worksheet sheet{kRaw, kTitle, kAuthor, QDate(2026, 12, 13)};

    void SetUp() override
    {
        if (!havePdfToText())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
};

TEST_F(WorksheetTest, AStepHidesTheStudysWordsAndKeepsEveryLine)
{
    ASSERT_EQ(sheet.words().size(), 36u);
    const HidingSchedule schedule(36, 5, 2026, {3, 7});
    for (int step : {0, 2, 5}) {
        SCOPED_TRACE(step);
        sheet.hideAtStep(schedule, step);
        const QStringList expected = hiddenLines(kLines, [&](int w) { return schedule.hiddenAt(w, step); }, false);
        EXPECT_EQ(sheet.lines(), expected);
        sheet.saveAsPdf(pdf);
        const QStringList printed = pdfLines(pdf);
        EXPECT_EQ(firstMissingInOrder(printed, QStringList{kTitle, kAuthor} + expected), QString()) << printed.join(u'\n').toStdString();
        const int hidden = HidingSchedule::hiddenCount(36, 5, step);
        int blanks = 0;
        for (auto it = QRegularExpression(QStringLiteral("_+")).globalMatch(printed.join(u' ')); it.hasNext(); it.next())
            ++blanks;
        EXPECT_EQ(blanks, hidden);
        EXPECT_THAT(printed.join(u' ').toStdString(), HasSubstr("13 de dezembro de 2026"));
        EXPECT_THAT(printed.join(u' ').toStdString(),
                    HasSubstr(QStringLiteral("Passo %1 de 5: %2 de 36 palavras ocultas").arg(step).arg(hidden).toStdString()));
    }
    // In the study's other style, the hidden words keep their first letters.
    sheet.hideAtStep(schedule, 3, true);
    EXPECT_EQ(sheet.lines(), hiddenLines(kLines, [&](int w) { return schedule.hiddenAt(w, 3); }, true));
    EXPECT_TRUE(sheet.caption().endsWith(QStringLiteral("22 de 36 palavras ocultas, com a primeira letra")));

    // The words missed lately are the first hidden.
    sheet.hideAtStep(schedule, 1);
    EXPECT_TRUE(sheet.lines()[0].endsWith(QStringLiteral(" _________,"))) << sheet.lines()[0].toStdString();  // word 3
    EXPECT_TRUE(sheet.lines()[1].endsWith(QStringLiteral(" _____;"))) << sheet.lines()[1].toStdString();      // word 7
}

TEST_F(WorksheetTest, FirstLettersShowEveryWordAsItBegins)
{
    sheet.showFirstLetters();
    const QStringList expected = hiddenLines(kLines, [](int) { return true; }, true);
    EXPECT_EQ(expected[0], QStringLiteral("M____ t____ t__ p________,"));
    EXPECT_EQ(sheet.lines(), expected);
    sheet.saveAsPdf(pdf);
    const QStringList printed = pdfLines(pdf);
    EXPECT_EQ(firstMissingInOrder(printed, QStringList{kTitle, kAuthor} + expected), QString()) << printed.join(u'\n').toStdString();
    EXPECT_THAT(printed.join(u' ').toStdString(), HasSubstr("Primeiras letras"));
}

TEST_F(WorksheetTest, AStanzaAlonePrintsOnlyItsLines)
{
    sheet.setStanza(1);
    EXPECT_EQ(sheet.part(), std::make_pair(17, 35));
    const HidingSchedule schedule(19, 4, 7);
    sheet.hideAtStep(schedule, 2);
    const QStringList expected =
        hiddenLines(kLines.mid(5), [&](int w) { return schedule.hiddenAt(w - 17, 2); }, false, 17);
    EXPECT_EQ(sheet.lines(), expected);
    sheet.saveAsPdf(pdf);
    const QStringList printed = pdfLines(pdf);
    EXPECT_EQ(firstMissingInOrder(printed, QStringList{kTitle, kAuthor} + expected), QString());
    EXPECT_THAT(printed.join(u' ').toStdString(), HasSubstr("Estrofe 2"));
    EXPECT_THAT(printed.join(u' ').toStdString(), ::testing::Not(HasSubstr("palmeiras")));

    // A schedule over other words than the part's, a step past its last and
    // stanzas the text does not have are refused.
    EXPECT_THROW(sheet.hideAtStep(HidingSchedule(36, 4, 7), 2), Exception);
    EXPECT_THROW(sheet.hideAtStep(schedule, 5), Exception);
    EXPECT_THROW(sheet.hideAtStep(schedule, -1), Exception);
    EXPECT_THROW(sheet.setStanza(2), Exception);
    EXPECT_THROW(sheet.setStanza(-1), Exception);
}

TEST_F(WorksheetTest, PlainTextKeepsItsLinesAndBlankLinesAndLeavesPicturesOut)
{
    Worksheet plain(QStringLiteral("Ora (direis) ouvir estrelas!\r\nCerto\uFFFC\r\n\r\n\r\nPerdeste o senso!"), QString(), QString(),
                    QDate(2026, 1, 2));
    plain.showFirstLetters();
    EXPECT_EQ(plain.lines(), (QStringList{QStringLiteral("O__ (d_____) o____ e_______!"), QStringLiteral("C____"), QString(),
                                         QString(), QStringLiteral("P_______ o s____!")}));
    EXPECT_EQ(plain.stanzas().size(), 2u);
    plain.saveAsPdf(pdf);
    EXPECT_EQ(pdfLines(pdf).value(0), QStringLiteral("(sem título)"));
}

TEST_F(WorksheetTest, AFileThatCannotBeWrittenIsAClearErrorAndLeavesTheOldOne)
{
    sheet.showFirstLetters();
    try {
        sheet.saveAsPdf(QString::fromStdString(dir.path()) + QStringLiteral("/nao-ha/folha.pdf"));
        ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
        EXPECT_THAT(e.message(), HasSubstr("nao-ha/folha.pdf"));
        EXPECT_THAT(e.message(), HasSubstr("Não foi possível gravar a folha"));
    }
    sheet.saveAsPdf(pdf);
    const QByteArray before = [&] {
        QFile f(pdf);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ASSERT_TRUE(before.startsWith("%PDF"));
    QFile::setPermissions(QString::fromStdString(dir.path()), QFile::ReadOwner | QFile::ExeOwner);
    if (!QFileInfo(QString::fromStdString(dir.path())).isWritable()) {
        sheet.hideAtStep(HidingSchedule(36, 5, 1), 1);
        EXPECT_THROW(sheet.saveAsPdf(pdf), Exception);
        QFile f(pdf);
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), before);
    }
    QFile::setPermissions(QString::fromStdString(dir.path()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
