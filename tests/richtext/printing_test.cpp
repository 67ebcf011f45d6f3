// Printing a text to a PDF file, page by page within the print margins, and
// the page setup that chooses the margins.
#include "platform/core/exception.h"
#include "richtext/currentprinter.h"
#include "tests/richtext/editorfixture.h"

#include <QDoubleSpinBox>
#include <QImage>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Runs the program for up to 30 seconds and returns what it wrote to standard output; if the
// program is missing or times out, the result is whatever was read, possibly empty.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pageCount(const QString& pdf)
{
    // pdfinfo prints a "Pages:" line; without it the count is -1, so the checks fail on the number
    // instead of crashing.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pageText(const QString& pdf, int page)
{
    // -f and -l both name the same page, so only that page is extracted, and "-" sends the text to
    // standard output.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                             QString::number(page), pdf, QStringLiteral("-")});
}

// One word as pdftotext reports it, with its box in points.
struct PrintedWord {
    QString text;
    QRectF box;
};

// The words on the pages with their boxes, in points from the page's top
// left, in the order pdftotext reads them.
QList<PrintedWord> printedWords(const QString& pdf)
{
    // With -bbox, pdftotext writes HTML with one word element for each word, giving its corners in
    // points.
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<PrintedWord> words;
    // Static, so the pattern is compiled once. Captures 1 to 4 are xMin, yMin, xMax and yMax, and
    // capture 5 is the word's text.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words << PrintedWord{m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
    }
    return words;
}

// Only the boxes, for checks that need positions but not which word is where.
QList<QRectF> wordBoxes(const QString& pdf)
{
    QList<QRectF> boxes;
    for (const PrintedWord& w : printedWords(pdf))
        boxes << w.box;
    return boxes;
}

class PrintingTest : public EditorFixture {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the whole test body when the tools are missing.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "poppler-utils is not installed";
        // The printer is shared by the whole program, so each test points it at its own PDF file
        // and at an A5 portrait page, which fixes page counts and margins.
        QPrinter& printer = CurrentPrinter::printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setPageOrientation(QPageLayout::Portrait);
    }
    // 80 numbered lines and one long line that wraps.
    void writeText()
    {
        QStringList lines;
        for (int i = 1; i <= 80; ++i)
            lines << QStringLiteral("Line%1").arg(i, 2, 10, QLatin1Char('0'));
        // Thirty words on one line, wide enough to wrap on an A5 page.
        lines << QStringLiteral("wrapping ").repeated(30).trimmed();
        // A fixed font and size, so the page breaks do not depend on the system's default font.
        source.setTextFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        source.setText(lines.join(QLatin1Char('\n')));
    }

    // Declared before `pdf`, whose initializer calls dir.filePath; members are built in
    // declaration order.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
};

TEST_F(PrintingTest, AThreePageTextPrintsEachLineOnceWithinTheMargins)
{
    writeText();
    // Centimetres at 2.537 to the inch: 2 cm is 1,135 twips, 56.75 points.
    source.setPrintMargins(TwwPrintMargins{3.0, 1.5, 2.0, 2.5});
    source.PrintText(QStringLiteral("Three pages"));

    ASSERT_EQ(pageCount(pdf), 3);
    QStringList seen;
    for (int page = 1; page <= 3; ++page) {
        const QString text = pageText(pdf, page);
        // The pages' words, split on white space; a line lost or repeated at a page break shows up
        // in the comparison below.
        const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        EXPECT_FALSE(words.isEmpty()) << page;
        for (const QString& w : words)
            if (w.startsWith(QLatin1String("Line")))
                seen << w;
    }
    QStringList expected;
    for (int i = 1; i <= 80; ++i)
        expected << QStringLiteral("Line%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(seen, expected) << "every line once, in order";
    EXPECT_TRUE(pageText(pdf, 3).contains(QStringLiteral("wrapping")));

    // The words stand inside the page rectangle the margins leave.
    const double pointsPerTwip = 1 / 20.0;
    // A5 is about 419.5 by 595.3 points.
    const QSizeF page = QPageSize(QPageSize::A5).size(QPageSize::Point);
    const double left = UnitsToTwips(2.0, TwwMeasurementUnits::muCentimeters) * pointsPerTwip;
    const double right = page.width() - UnitsToTwips(2.5, TwwMeasurementUnits::muCentimeters) * pointsPerTwip;
    const double top = UnitsToTwips(3.0, TwwMeasurementUnits::muCentimeters) * pointsPerTwip;
    const double bottom = page.height() - UnitsToTwips(1.5, TwwMeasurementUnits::muCentimeters) * pointsPerTwip;
    const QList<QRectF> boxes = wordBoxes(pdf);
    ASSERT_FALSE(boxes.isEmpty());
    double minX = 1e9, maxX = 0, minY = 1e9, maxY = 0;
    for (const QRectF& b : boxes) {
        minX = std::min(minX, b.left());
        maxX = std::max(maxX, b.right());
        minY = std::min(minY, b.top());
        maxY = std::max(maxY, b.bottom());
    }
    // The leftmost word starts at the 2 cm left margin, 56.75 points.
    EXPECT_NEAR(minX, left, 2.0);
    EXPECT_LE(maxX, right + 1.0);
    // The long line must reach close to the right margin, so the printed width is the full width
    // between the margins.
    EXPECT_GT(maxX, right - 60.0) << "the long line wraps near the right margin";
    EXPECT_GE(minY, top - 1.0);
    // The first line sits at the top margin, less than 6 points below it.
    EXPECT_LT(minY, top + 6.0);
    EXPECT_LE(maxY, bottom + 1.0);
    EXPECT_TRUE(errors.messages().isEmpty());
}

// Paragraph lengths are the text's own, in twips, and must print at their
// size whatever the printer's resolution: indents, first-line and hanging
// offsets, right indents, space before a paragraph, and the bullets that
// stand in a list paragraph's hanging indent.
TEST_F(PrintingTest, IndentsOffsetsSpacingAndBulletsPrintAtTheirSize)
{
    // Each paragraph's words begin with its own letter, so that a word says
    // which paragraph it belongs to; the long ones wrap.
    const auto fill = [](const char* word) { return (QByteArray(word) + ' ').repeated(24).trimmed(); };
    // \fs20 sets a 10-point font. \li, \fi, \ri and \sb give twips for the left indent, first-line
    // offset, right indent and space before. Each \pn group makes a bulleted paragraph with its
    // bullet in the hanging indent.
    source.streamIn("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 "
                    "\\pard Aplain\\par "
                    "\\pard\\li1440 Bindented\\par "
                    "\\pard\\fi1135 Cfirst " + fill("cword") + "\\par "
                    "\\pard\\li1440\\fi-720 Dhanging " + fill("dword") + "\\par "
                    "\\pard\\ri1440 Eright " + fill("eword") + "\\par "
                    "\\pard\\sb720 Fspaced\\par "
                    "\\pard\\li1080\\fi-720{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}Gbullet\\par "
                    "\\pard\\li1080\\fi-720{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}Hbullet\\par }",
                    RichEdit::Stream::Rtf);
    // Fails here if the stream was not read, before any print checks run.
    ASSERT_GT(source.textLength(), 0);
    source.setPrintMargins(TwwPrintMargins{2.0, 2.0, 2.0, 2.0});
    source.PrintText(QStringLiteral("Indents"));
    ASSERT_EQ(pageCount(pdf), 1);

    constexpr double pointsPerTwip = 1 / 20.0;
    const double margin = UnitsToTwips(2.0, TwwMeasurementUnits::muCentimeters) * pointsPerTwip;
    const double rightEdge = QPageSize(QPageSize::A5).size(QPageSize::Point).width() - margin;
    const QList<PrintedWord> words = printedWords(pdf);
    // Case-insensitive, so "Cfirst" and "cword" both belong to paragraph C.
    const auto of = [&](QChar paragraph) {
        QList<QRectF> boxes;
        for (const PrintedWord& w : words)
            if (w.text.startsWith(paragraph, Qt::CaseInsensitive))
                boxes << w.box;
        return boxes;
    };
    // The left of a paragraph's first line, and of its later lines.
    const auto firstLeft = [&](QChar paragraph) { return of(paragraph).value(0).left(); };
    // A word whose top lies below the first word's bottom is on a later line. With no such word
    // the result stays 1e9 and the check fails.
    const auto laterLeft = [&](QChar paragraph) {
        const QList<QRectF> boxes = of(paragraph);
        double left = 1e9;
        for (const QRectF& b : boxes)
            if (b.top() > boxes.value(0).bottom())
                left = std::min(left, b.left());
        return left;
    };
    // The glyphs start a point or so right of their pen position.
    constexpr double slack = 1.5;
    EXPECT_NEAR(firstLeft('A'), margin, slack);
    EXPECT_NEAR(firstLeft('B'), margin + 1440 * pointsPerTwip, slack);
    EXPECT_NEAR(firstLeft('C'), margin + 1135 * pointsPerTwip, slack);
    EXPECT_NEAR(laterLeft('C'), margin, slack);
    // D's first line starts at \li1440 plus \fi-720, which is 720 twips, or 36 points.
    EXPECT_NEAR(firstLeft('D'), margin + 720 * pointsPerTwip, slack);
    EXPECT_NEAR(laterLeft('D'), margin + 1440 * pointsPerTwip, slack);
    double right = 0;
    for (const QRectF& b : of('E'))
        right = std::max(right, b.right());
    // E's right indent of 1440 twips, 72 points, sets the right limit of its words.
    EXPECT_LE(right, rightEdge - 1440 * pointsPerTwip + slack);
    EXPECT_GT(right, rightEdge - 1440 * pointsPerTwip - 40) << "the paragraph wraps near its right indent";
    EXPECT_NEAR(laterLeft('E'), margin, slack);
    // 36 points of space over a line of about 12.
    const double gap = of('F').value(0).top() - of('E').last().bottom();
    EXPECT_GT(gap, 720 * pointsPerTwip);
    EXPECT_LT(gap, 720 * pointsPerTwip + 12);
    // The text of a bulleted paragraph starts at its 1080-twip left indent, after the hanging
    // bullet.
    EXPECT_NEAR(firstLeft('G'), margin + 1080 * pointsPerTwip, slack);

    // The bullets are drawn, not written: look for them on the page as
    // rendered, in the hanging indent left of each bulleted paragraph.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    constexpr int dpi = 144;
    // -singlefile writes one image with no page number in its name, so the file is page.png in the
    // temporary folder.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // Converts a rectangle in points to pixels at dpi/72 and counts the pixels darker than
    // mid-gray.
    const auto inked = [&](const QRectF& points) {
        const QRect px = QRectF(points.topLeft() * dpi / 72.0, points.bottomRight() * dpi / 72.0).toAlignedRect();
        int dark = 0;
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x)
                dark += qGray(page.pixel(x, y)) < 128;
        return dark;
    };
    for (QChar paragraph : {QChar('G'), QChar('H')}) {
        const QRectF text = of(paragraph).value(0);
        // Between the start indent (the left margin and 18 points) and the text.
        const QRectF hang(QPointF(margin + 360 * pointsPerTwip - slack, text.top()),
                          QPointF(text.left() - 0.5, text.bottom()));
        EXPECT_GT(inked(hang), 4) << "no bullet before " << QString(paragraph).toStdString();
        // Nothing may be drawn between 30 points left of the margin and the hanging line's start
        // of 18 points.
        EXPECT_EQ(inked(QRectF(QPointF(margin - 30, text.top()), QPointF(margin + 360 * pointsPerTwip - slack,
                                                                          text.bottom()))), 0)
            << "ink left of the start indent of " << QString(paragraph).toStdString();
    }
    EXPECT_TRUE(errors.messages().isEmpty()) << errors.messages().join('\n').toStdString();
}

TEST_F(PrintingTest, ThePrintCommandAsksThePrintDialogWithCollateTicked)
{
    writeText();
    bool collate = false;
    withEditor(source, [&](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        // Reads the print dialog's collate setting, then accepts the dialog so the print goes to
        // the PDF file set up in SetUp.
        whenModal<QPrintDialog>([&](QPrintDialog& d) {
            collate = d.printer()->collateCopies();
            d.accept();
        });
        ui.PrintButton->click();
        // Closes the form, so withEditor returns once the print has run.
        form.done(QDialog::Rejected);
    });
    EXPECT_TRUE(collate);
    EXPECT_EQ(pageCount(pdf), 3);
    EXPECT_EQ(CurrentPrinter::printer().docName(), QStringLiteral("Tessalind de Textos"));
    EXPECT_TRUE(errors.messages().isEmpty()) << errors.messages().join('\n').toStdString();
}

TEST_F(PrintingTest, WithNothingToPrintOnItSaysSo)
{
    QPrinter& printer = CurrentPrinter::printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    // A PDF printer with no file name has nowhere to print.
    printer.setOutputFileName(QString());
    try {
        source.PrintText(QStringLiteral("job"));
        ADD_FAILURE() << "printed on nothing";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "There is no default printer currently selected");
    }
    // Where no printer is set up, the print command offers a PDF file.
    CurrentPrinter::offerPdfWhereNoPrinter(QStringLiteral("My job"));
    // Checked only if the printer is still set to PDF after the offer.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        EXPECT_TRUE(printer.outputFileName().endsWith(QStringLiteral("My job.pdf")));
        EXPECT_TRUE(CurrentPrinter::canPrint());
    }
}

TEST_F(PrintingTest, PageSetupShowsAndTakesTheMarginsInTheTextsUnit)
{
    // Top 1 cm, bottom 1.25 cm, left 2 cm, right 2.5 cm, in the same field order as above.
    source.setPrintMargins(TwwPrintMargins{1.0, 1.25, 2.0, 2.5});
    EXPECT_TRUE(withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        // Cancel changes nothing.
        whenModal<QPageSetupDialog>([](QPageSetupDialog& d) {
            // Changed only to show that Cancel discards it.
            d.findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin"))->setValue(33);
            d.reject();
        });
        ui.PageSetup1->trigger();
        EXPECT_EQ(form.RichEdit1->PrintMargins().Left, 2.0);

        QPoint at;
        QSize size;
        double shownLeft = 0, shownBottom = 0;
        whenModal<QPageSetupDialog>([&](QPageSetupDialog& d) {
            at = d.pos();
            size = d.frameGeometry().size();
            shownLeft = d.findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin"))->value();
            shownBottom = d.findChild<QDoubleSpinBox*>(QStringLiteral("bottomMargin"))->value();
            d.findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin"))->setValue(30);
            d.findChild<QDoubleSpinBox*>(QStringLiteral("topMargin"))->setValue(15.5);
            d.accept();
        });
        ui.PageSetup1->trigger();
        // In millimetres, a tenth of the centimetres.
        EXPECT_DOUBLE_EQ(shownLeft, 20);
        EXPECT_DOUBLE_EQ(shownBottom, 12.5);
        const QRect screen = form.screen()->geometry();
        // The dialog is centred across the screen and placed a third of the way down; the frame
        // size is used so the window decorations are included.
        EXPECT_EQ(at, QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 3));
        // 30 mm comes back as 3.0 cm and 15.5 mm as 1.55 cm.
        EXPECT_DOUBLE_EQ(form.RichEdit1->PrintMargins().Left, 3.0);
        EXPECT_DOUBLE_EQ(form.RichEdit1->PrintMargins().Top, 1.55);
        // The page size is the A5 set in SetUp, given by its Windows paper number.
        EXPECT_EQ(form.RichEdit1->PrintPageSize(), QPageSize(QPageSize::A5).windowsId());
        // Save and Exit closes the form and copies its edit's settings back to `source`.
        ui.SaveExit1->trigger();
    }));
    // Save and Exit takes them back.
    EXPECT_DOUBLE_EQ(source.PrintMargins().Left, 3.0);
    // The right margin was not touched in the dialog, so it keeps its 2.5 cm.
    EXPECT_DOUBLE_EQ(source.PrintMargins().Right, 2.5);
}

}  // namespace
