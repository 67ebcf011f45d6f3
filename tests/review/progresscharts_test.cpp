// The progress pictures: what they show of their data, the states without
// data, and the pictures they save.
#include "platform/core/exception.h"
#include "review/libraryprogresschart.h"
#include "review/practisecalendar.h"
#include "review/textprogresschart.h"
#include "tests/support/accessiblenames.h"
#include "tests/support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QXmlStreamReader>

#include <cmath>

using ::testing::HasSubstr;

namespace {

std::int64_t at(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();
}

// Every text of an SVG file, a line each, in document order; the file
// must be well-formed XML with an <svg> root.
QString svgTexts(const QString& path)
{
    // A failed open is recorded but the reading still runs, so the test goes on and reports
    // whatever the parser then finds.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString texts;
    // True until the first start element, which must be <svg>; after the loop it also tells
    // whether any element was met at all.
    bool root = true;
    while (!xml.atEnd()) {
        // Only start elements matter here; text, comments and end elements are passed over.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (root) {
            EXPECT_EQ(xml.name(), QStringLiteral("svg"));
        }
        root = false;
        // IncludeChildElements gathers the text of nested elements too, and simplified() collapses
        // whitespace, so each text is exactly one line and a test can match a whole text as
        // "\n13\n".
        if (xml.name() == QStringLiteral("text"))
            texts += xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified() + u'\n';
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    EXPECT_FALSE(root) << "no element at all";
    return texts;
}

// Runs save and returns the Exception's message, or "saved" when nothing is thrown, so a test can
// look for words in the message with HasSubstr; other exception types pass straight through.
std::string saveError(QWidget& chart, const std::function<void(const QString&)>& save, const QString& path)
{
    (void)chart;
    try {
        save(path);
    } catch (const Exception& e) {
        return e.message();
    }
    return "saved";
}

// Each test gets a fresh TempDir, and file() joins a bare name onto its path with '/'.
class ChartsTest : public ::testing::Test {
protected:
    TempDir dir;
    QString file(const char* name) const { return QString::fromStdString(dir.path()) + u'/' + QLatin1String(name); }
};

TEST_F(ChartsTest, TextChartSavesPngAndSvgWithItsTexts)
{
    TextProgressChart chart;
    chart.resize(600, 360);
    // The scores are given out of time order; the description checked below names 97 % as the last
    // one, the score with the latest time.
    chart.setScores({{at(2026, 3, 2), 0.9}, {at(2026, 3, 1), 0.55}, {at(2026, 3, 5), 0.97}});
    chart.setRecallCurve({{at(2026, 3, 5), 1.0}, {at(2026, 3, 12), 0.93}, {at(2026, 3, 30), 0.82}});

    chart.saveAs(file("texto.png"));
    const QImage image(file("texto.png"));
    ASSERT_FALSE(image.isNull());
    // The PNG keeps the widget's own size, 600 by 360.
    EXPECT_EQ(image.size(), QSize(600, 360));
    // Something was drawn: not one colour all over.
    const QRgb corner = image.pixel(0, 0);
    // Every third pixel in each direction is compared with the top-left one; any difference means
    // more than a plain background was drawn.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; y += 3)
        for (int x = 0; x < image.width() && !drawn; x += 3)
            drawn = image.pixel(x, y) != corner;
    EXPECT_TRUE(drawn);

    // The upper-case extension is still written as SVG, since svgTexts requires well-formed XML
    // with an <svg> root.
    chart.saveAs(file("texto.SVG"));
    const QString texts = svgTexts(file("texto.SVG"));
    EXPECT_THAT(texts.toStdString(), HasSubstr("Notas e recordação prevista"));
    EXPECT_THAT(texts.toStdString(), HasSubstr("Recordação prevista"));
    EXPECT_THAT(texts.toStdString(), HasSubstr("Nota"));
    EXPECT_THAT(texts.toStdString(), HasSubstr("100 %"));

    // What a screen reader hears of it: the scores in time order.
    EXPECT_EQ(chart.accessibleName(), QStringLiteral("Notas e recordação prevista"));
    // All three scores are counted, whatever order they were given in.
    EXPECT_THAT(chart.accessibleDescription().toStdString(), HasSubstr("3 estudos com nota"));
    EXPECT_THAT(chart.accessibleDescription().toStdString(), HasSubstr("a última, 97 %"));
}

TEST_F(ChartsTest, WithoutDataTheChartsSayThereIsNothingYet)
{
    TextProgressChart text;
    text.resize(400, 300);
    // The empty state is a QLabel inside the chart's QStackedLayout, so which page is current
    // shows whether the chart thinks it has data.
    const auto* label = text.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(text.findChild<QStackedLayout*>()->currentWidget(), label);
    text.saveAs(file("vazio.svg"));
    EXPECT_THAT(svgTexts(file("vazio.svg")).toStdString(), HasSubstr("Ainda não há notas"));

    // Data given and taken away again goes back to the same state.
    text.setScores({{at(2026, 1, 1), 0.5}});
    EXPECT_NE(text.findChild<QStackedLayout*>()->currentWidget(), label);
    text.setScores({});
    EXPECT_EQ(text.findChild<QStackedLayout*>()->currentWidget(), label);

    LibraryProgressChart library;
    library.resize(560, 480);
    library.setToday(QDate(2026, 6, 10));
    // A count of zero is dropped: no week is made for it and weeklyDue stays empty.
    library.setDueCounts({{QDate(2026, 6, 12), 0}});
    EXPECT_TRUE(library.weeklyDue().empty());
    library.saveAs(file("biblioteca.png"));
    EXPECT_EQ(QImage(file("biblioteca.png")).size(), QSize(560, 480));
    library.saveAs(file("biblioteca.svg"));
    const std::string texts = svgTexts(file("biblioteca.svg")).toStdString();
    EXPECT_THAT(texts, HasSubstr("Ainda não há revisões previstas"));
    EXPECT_THAT(texts, HasSubstr("Nenhum dia praticado nas últimas 26 semanas"));
    EXPECT_THAT(unnamedControls(library), ::testing::IsEmpty());
}

TEST_F(ChartsTest, OneScoreAloneIsDrawnOverDaysNamedOnce)
{
    TextProgressChart chart;
    chart.resize(500, 300);
    chart.setScores({{at(2026, 2, 1), 1.0}});
    chart.saveAs(file("um.svg"));
    const std::string texts = svgTexts(file("um.svg")).toStdString();
    EXPECT_THAT(texts, HasSubstr("Nota"));
    // Days around it, each named once, not one day named over and over.
    for (const char* day : {"30/01\n", "31/01\n", "01/02\n", "02/02\n", "03/02\n"}) {
        EXPECT_THAT(texts, HasSubstr(day));
        EXPECT_EQ(texts.find(day), texts.rfind(day)) << day;
    }
}

TEST_F(ChartsTest, DueCountsGoIntoWeeksFromToday)
{
    LibraryProgressChart chart;
    chart.resize(560, 480);
    chart.setToday(QDate(2026, 6, 10));
    chart.setDueCounts({
        {QDate(2026, 6, 1), 4},   // late: due now
        {QDate(2026, 6, 10), 2},  // today
        {QDate(2026, 6, 16), 1},  // the last day of the first week
        {QDate(2026, 6, 17), 3},  // the first of the second
        {QDate(2026, 7, 15), 5},  // the sixth week
        {QDate(2027, 1, 1), 9},   // past the weeks shown
    });
    // Weeks run seven days from today, 10 June: week 0 covers 10 to 16 June and gets 4 late + 2 +
    // 1 = 7; 17 June opens week 1 with 3; 15 July is 35 days on, so week 5 gets 5; 1 January 2027
    // is past the twelve weeks and is counted nowhere.
    EXPECT_EQ(chart.weeklyDue(), (std::vector<int>{7, 3, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0}));

    chart.setDueCounts({{QDate(2026, 6, 11), 1}});
    // A single count on the next day still gives four weeks.
    EXPECT_EQ(chart.weeklyDue(), (std::vector<int>{1, 0, 0, 0})) << "a few weeks at least";

    // 11 June falls in week 0 and 20 June in week 1, so both bars and both of their labels below
    // are drawn.
    chart.setDueCounts({{QDate(2026, 6, 11), 13}, {QDate(2026, 6, 20), 29}});
    chart.saveAs(file("semanas.svg"));
    const std::string texts = svgTexts(file("semanas.svg")).toStdString();
    EXPECT_THAT(texts, HasSubstr("Revisões previstas por semana"));
    // Each week is labelled with its first day.
    EXPECT_THAT(texts, HasSubstr("10/06"));
    EXPECT_THAT(texts, HasSubstr("17/06"));
    // Each bar's count on it (neither is a mark of the scale, 0 to 30 by 6).
    EXPECT_THAT(texts, HasSubstr("\n13\n"));
    EXPECT_THAT(texts, HasSubstr("\n29\n"));
    EXPECT_THAT(unnamedControls(chart), ::testing::IsEmpty());
}

TEST_F(ChartsTest, CalendarCountsTheDaysItShows)
{
    PractiseCalendar calendar;
    calendar.setToday(QDate(2026, 6, 10));  // a Wednesday
    // 10 June is a Wednesday, so its week starts on Sunday 7 June; 25 whole weeks before that, the
    // calendar covers 26 weeks.
    EXPECT_EQ(calendar.firstDay(), QDate(2026, 6, 7).addDays(-7 * 25));
    EXPECT_EQ(calendar.firstDay().dayOfWeek(), 7) << "a week starts on Sunday";
    calendar.setDays({QDate(2026, 6, 10), QDate(2026, 6, 10), QDate(2026, 6, 1), calendar.firstDay(),
                      calendar.firstDay().addDays(-1), QDate(2026, 6, 11), QDate()});
    // Traced: 10 June counts once despite appearing twice, 1 June and the first day count, while
    // the day before the first day, 11 June (after today) and the invalid QDate do not, giving 3.
    EXPECT_EQ(calendar.daysShown(), 3) << "repeats once, none before the first day or after today";
    EXPECT_EQ(calendar.accessibleDescription(), QStringLiteral("3 dias praticados nas últimas 26 semanas."));
}

TEST_F(ChartsTest, BadValuesAndBadPathsAreRefusedClearly)
{
    TextProgressChart chart;
    chart.resize(400, 300);
    chart.setScores({{at(2026, 1, 1), 0.5}});
    // Scores and recall values must lie within 0 to 1; below, above and NaN are each refused by
    // both setters.
    for (double bad : {-0.1, 1.5, std::nan("")}) {
        EXPECT_THROW(chart.setScores({{at(2026, 1, 2), bad}}), Exception);
        EXPECT_THROW(chart.setRecallCurve({{at(2026, 1, 2), bad}}), Exception);
    }
    EXPECT_THAT(chart.accessibleDescription().toStdString(), HasSubstr("1 estudos com nota"))
        << "a refused value leaves the picture as it was";

    LibraryProgressChart library;
    EXPECT_THROW(library.setDueCounts({{QDate(2026, 1, 1), -1}}), Exception);
    // A negative count and an invalid date are each refused.
    EXPECT_THROW(library.setDueCounts({{QDate(), 1}}), Exception);

    const auto save = [&](const QString& path) { chart.saveAs(path); };
    // Only .png and .svg are accepted, and a name with no extension fails the same way; for a
    // directory that does not exist, the PNG message names the path and the SVG message says the
    // file could not be written.
    EXPECT_THAT(saveError(chart, save, file("grafico.jpg")), HasSubstr(".png ou .svg"));
    EXPECT_THAT(saveError(chart, save, file("grafico")), HasSubstr(".png ou .svg"));
    EXPECT_THAT(saveError(chart, save, file("nao-existe/grafico.png")), HasSubstr("nao-existe/grafico.png"));
    EXPECT_THAT(saveError(chart, save, file("nao-existe/grafico.svg")), HasSubstr("Não foi possível gravar"));
    // The refused .jpg left no file behind.
    EXPECT_FALSE(QFile::exists(file("grafico.jpg")));

    // A picture that cannot be written leaves the one there as it was.
    chart.saveAs(file("grafico.png"));
    // The directory is made read-only for its owner; the check runs only where this really stops
    // writing.
    QFile::setPermissions(QString::fromStdString(dir.path()), QFile::ReadOwner | QFile::ExeOwner);
    if (!QFileInfo(QString::fromStdString(dir.path())).isWritable()) {
        EXPECT_THAT(saveError(chart, save, file("grafico.png")), HasSubstr("grafico.png"));
    }
    // Write permission comes back so the directory is as before for whatever follows.
    QFile::setPermissions(QString::fromStdString(dir.path()),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The PNG saved before the refused write can still be read.
    EXPECT_FALSE(QImage(file("grafico.png")).isNull());
}

}  // namespace
