// A person's way through the editor: a double click on the register window's
// text opens it; the format bar, the colour menu, the ruler and both
// paragraph dialogs format it; "&Save and Exit" brings it back formatted
// into the register window, which posts it; LibreOffice then opens the
// stored text with the same formats. Escape on a changed text asks, and
// "No" leaves the stored text as it was.
//
// LibreOffice converts the stored field to a flat OpenDocument text, whose
// styles say what it read.
#include "dataset/field.h"
#include "dataset/wwtable.h"
#include "library/cadmemoria.h"
#include "library/textstable.h"
#include "dbcontrols/wwrecorddialogs.h"
#include "platform/storage/common/storage.h"
#include "platform/ui/messagedlg.h"
#include "richtext/wwcolormenu.h"
#include "richtext/wwdbrichedit.h"
#include "richtext/wwrichparagraphdialog.h"
#include "richtext/wwricheditform.h"
#include "richtext/wwrulerpanel.h"
#include "richtext/wwrichtabdialog.h"
#include "tests/support/errorrecorder.h"
#include "tests/support/libreoffice.h"
#include "tests/support/modalscript.h"
#include "tests/support/qtprinters.h"
#include "tests/support/tempdir.h"
#include "ui_cadmemoria.h"
#include "ui_wwrichparagraphdialog.h"
#include "ui_wwricheditform.h"
#include "ui_wwrichtabdialog.h"

#include <QComboBox>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr const char* kStanzas[] = {"Primeira estrofe", "Segunda estrofe", "Terceira estrofe"};

// Where paragraph `n` of the stanzas starts, counting each break as one.
int paragraphStart(int n)
{
    int at = 0;
    for (int i = 0; i < n; ++i)
        at += int(std::strlen(kStanzas[i])) + 1;
    return at;
}

// What a flat OpenDocument text says of each paragraph and each span: the
// properties of its automatic style (paragraph, text and tab stops together).
struct OdfText {
    struct Piece {
        QString text;
        QMap<QString, QString> style;
    };
    std::vector<Piece> paragraphs;
    std::vector<Piece> spans;

    static OdfText read(const QByteArray& xml)
    {
        QMap<QString, QMap<QString, QString>> styles;
        std::vector<std::pair<QString, QString>> paragraphStyles, spanStyles;  // style, text
        QXmlStreamReader r(xml);
        QString style;
        int tabs = 0;
        std::vector<std::pair<QString, QString>>* open = nullptr;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                const QString name = r.qualifiedName().toString();
                const QXmlStreamAttributes a = r.attributes();
                if (name == QLatin1String("style:style")) {
                    style = a.value(QLatin1String("style:name")).toString();
                    tabs = 0;
                } else if (name == QLatin1String("style:paragraph-properties") ||
                           name == QLatin1String("style:text-properties")) {
                    for (const QXmlStreamAttribute& at : a)
                        styles[style][at.qualifiedName().toString()] = at.value().toString();
                } else if (name == QLatin1String("style:tab-stop")) {
                    styles[style][QStringLiteral("tab%1").arg(tabs++)] =
                        a.value(QLatin1String("style:position")).toString();
                } else if (name == QLatin1String("text:p")) {
                    paragraphStyles.emplace_back(a.value(QLatin1String("text:style-name")).toString(), QString());
                    open = &paragraphStyles;
                } else if (name == QLatin1String("text:span")) {
                    spanStyles.emplace_back(a.value(QLatin1String("text:style-name")).toString(), QString());
                    if (!paragraphStyles.empty())
                        open = &spanStyles;
                }
            } else if (r.isCharacters() && open && !open->empty()) {
                open->back().second += r.text();
                if (open == &spanStyles && !paragraphStyles.empty())
                    paragraphStyles.back().second += r.text();
            } else if (r.isEndElement()) {
                const QString name = r.qualifiedName().toString();
                if (name == QLatin1String("text:span"))
                    open = &paragraphStyles;
                else if (name == QLatin1String("text:p"))
                    open = nullptr;
            }
        }
        OdfText text;
        for (const auto& [name, t] : paragraphStyles)
            text.paragraphs.push_back({t, styles.value(name)});
        for (const auto& [name, t] : spanStyles)
            text.spans.push_back({t, styles.value(name)});
        return text;
    }

    const Piece* paragraph(const QString& text) const
    {
        for (const Piece& p : paragraphs)
            if (p.text.trimmed() == text)
                return &p;
        return nullptr;
    }
    const Piece* span(const QString& text) const
    {
        for (const Piece& s : spans)
            if (s.text == text)
                return &s;
        return nullptr;
    }
};

// An OpenDocument length ("1.27cm", "0.5in", "12pt") in twips.
double twips(const QString& length)
{
    static const QRegularExpression form(QStringLiteral("^(-?[0-9.]+)(cm|mm|in|pt)$"));
    const QRegularExpressionMatch m = form.match(length);
    EXPECT_TRUE(m.hasMatch()) << length.toStdString();
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (unit == QLatin1String("cm"))
        return v * 1440 / 2.54;
    if (unit == QLatin1String("mm"))
        return v * 144 / 2.54;
    if (unit == QLatin1String("in"))
        return v * 1440;
    return v * 20;
}

class EditorInteropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (LibreOffice::find().isEmpty())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
        registerRecordDialogs();
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTessalind=" << dir.path() << "\n";
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable("Tessalind", "Memorizar.DB", TextsTable::schema());
        engine.openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadWrite)
            ->insert(std::nullopt, {"Canção", "Autor", "Assunto", "Primeira estrofe",
                                    "{\\rtf1\\ansi Primeira estrofe\\par Segunda estrofe\\par Terceira estrofe}"});
    }
    void TearDown() override { ::unsetenv("TESSALIND_ENGINE_CONFIG"); }

    static std::string stored()
    {
        auto table = storage::Engine::instance().openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadOnly);
        return *table->first()->values[4];
    }
    TempDir dir;
    LibreOffice office;
    ErrorRecorder errors;
};

// Drags a ruler marker by the mouse to `x` pixels from the scale's origin.
void drag(TwwRulerPanel& ruler, TwwRulerPanel::Marker marker, int x)
{
    const QPoint from = ruler.markerCentre(marker);
    const QPoint to(ruler.origin() + x, from.y());
    QTest::mousePress(&ruler, Qt::LeftButton, {}, from);
    QTest::mouseMove(&ruler, (from + to) / 2);
    QTest::mouseMove(&ruler, to);
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, to);
}

TEST_F(EditorInteropTest, TextFormattedInTheEditorIsStoredAndOpensTheSameInLibreOffice)
{
    TCadMemoria window(nullptr);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    TwwDBRichEdit* text = window.controls()->EditaTexto;

    // What the editor applied, as its own text reports it, for comparison
    // with what LibreOffice reads.
    ParaFormat ruled, spaced;
    whenModal<TwwRichEditForm>([&](TwwRichEditForm& form) {
        QApplication::setActiveWindow(&form);
        Ui::TwwRichEditForm& ui = *form.controls();
        TwwCustomRichEdit& edit = *form.RichEdit1;
        // The first stanza's first word: bold, 18 points, red; the stanza centred.
        edit.setSelection(0, 8);
        ui.BoldButton->click();
        const int size = ui.FontSizeCombo->findText(QStringLiteral("18"));
        ui.FontSizeCombo->setCurrentIndex(size);
        emit ui.FontSizeCombo->activated(size);
        form.PopupMenu1->entries()[9]->trigger();  // "Red"
        ui.CenterButton->click();
        // The second stanza indented on the ruler: the left marker to 2 cm.
        edit.setSelection(paragraphStart(1) + 2, 0);
        TwwRulerPanel& ruler = *form.Ruler;
        drag(ruler, TwwRulerPanel::LeftIndent, int(std::lround(2 * ruler.pixelsPerUnit())));
        ruled = edit.paragraphFormat();
        // The third: 0.5 cm before it and lines one and a half apart, then a
        // tab stop at 2.5 cm.
        edit.setSelection(paragraphStart(2) + 2, 0);
        whenModal<TwwRichParagraphDialog>([](TwwRichParagraphDialog& d) {
            d.controls()->BeforeParagraphEdit->setText(QStringLiteral("0.5"));
            d.controls()->LineSpacingComboBox->setCurrentIndex(1);  // "1.5 Lines"
            d.controls()->OKBtn->click();
        });
        ui.Paragraph1->trigger();
        whenModal<TwwRichTabDialog>([](TwwRichTabDialog& d) {
            d.controls()->Edit1->setText(QStringLiteral("2.5"));
            d.controls()->Button1->click();
            d.controls()->OKButton->click();
        });
        ui.Tabs1->trigger();
        spaced = edit.paragraphFormat();
        ui.SaveExit1->trigger();
    });
    {
        ScopedLocale english{QLocale(QLocale::English, QLocale::UnitedStates)};
        QTest::mouseDClick(text->viewport(), Qt::LeftButton, {}, text->positionRect(3).center());
    }
    ASSERT_TRUE(errors.messages().isEmpty()) << errors.messages().join('\n').toStdString();

    // Back in the register window, formatted, the row being edited.
    EXPECT_EQ(window.TabMemoria->State(), dsEdit);
    text->setSelection(0, 8);
    const CharFormat first = text->selectionCharFormat();
    EXPECT_TRUE(first.bold);
    EXPECT_EQ(first.sizeTwips, 360);
    EXPECT_EQ(first.color, QColor(255, 0, 0));
    EXPECT_EQ(text->paragraphFormat().alignment, ParaFormat::Align::Center);
    text->setSelection(paragraphStart(1) + 2, 0);
    // The left marker moves the lines after the first: a hanging indent.
    EXPECT_EQ(ruled.startIndent, 0);
    EXPECT_NEAR(ruled.offset, 1135, 1);
    EXPECT_EQ(text->paragraphFormat().startIndent, ruled.startIndent);
    EXPECT_EQ(text->paragraphFormat().offset, ruled.offset);
    text->setSelection(paragraphStart(2) + 2, 0);
    const ParaFormat third = text->paragraphFormat();
    // 0.5 cm and 2.5 cm at 2.537 cm to the inch.
    EXPECT_NEAR(spaced.spaceBefore, 284, 1);
    ASSERT_EQ(spaced.tabs.size(), 1u);
    EXPECT_NEAR(spaced.tabs[0], 1419, 1);
    EXPECT_EQ(third.spaceBefore, spaced.spaceBefore);
    // One and a half lines, by either of its two names.
    EXPECT_TRUE(third.lineSpacingRule == 1 || (third.lineSpacingRule == 5 && third.lineSpacing == 30))
        << third.lineSpacingRule << " " << third.lineSpacing;
    EXPECT_EQ(spaced.lineSpacingRule, 5);
    EXPECT_EQ(spaced.lineSpacing, 30);
    EXPECT_EQ(third.tabs, spaced.tabs);
    window.TabMemoria->Post();
    EXPECT_EQ(window.TabMemoria->State(), dsBrowse);

    // LibreOffice reads the same.
    const std::string rtf = stored();
    const QByteArray xml = office.convertBytes(QByteArray::fromStdString(rtf), QStringLiteral("stored.rtf"),
                                               QStringLiteral("fodt"), QStringLiteral("fodt"));
    ASSERT_FALSE(xml.isEmpty());
    const OdfText odf = OdfText::read(xml);
    const auto* p1 = odf.paragraph(QString::fromLatin1(kStanzas[0]));
    const auto* p2 = odf.paragraph(QString::fromLatin1(kStanzas[1]));
    const auto* p3 = odf.paragraph(QString::fromLatin1(kStanzas[2]));
    ASSERT_TRUE(p1 && p2 && p3) << xml.constData();
    EXPECT_EQ(p1->style.value(QStringLiteral("fo:text-align")), QStringLiteral("center")) << xml.constData();
    const auto* word = odf.span(QStringLiteral("Primeira"));
    ASSERT_NE(word, nullptr) << xml.constData();
    EXPECT_EQ(word->style.value(QStringLiteral("fo:font-weight")), QStringLiteral("bold"));
    EXPECT_EQ(word->style.value(QStringLiteral("fo:font-size")), QStringLiteral("18pt"));
    EXPECT_EQ(word->style.value(QStringLiteral("fo:color")).toLower(), QStringLiteral("#ff0000"));
    EXPECT_NEAR(twips(p2->style.value(QStringLiteral("fo:margin-left"))), ruled.startIndent + ruled.offset, 2)
        << xml.constData();
    EXPECT_NEAR(twips(p2->style.value(QStringLiteral("fo:text-indent"))), -ruled.offset, 2);
    EXPECT_NEAR(twips(p3->style.value(QStringLiteral("fo:margin-top"))), spaced.spaceBefore, 2);
    EXPECT_EQ(p3->style.value(QStringLiteral("fo:line-height")), QStringLiteral("150%"));
    EXPECT_NEAR(twips(p3->style.value(QStringLiteral("tab0"))), spaced.tabs[0], 2);

    // Escape on a changed text asks; "No" leaves the stored text as it was.
    const std::string before = stored();
    MessageDlgScript script({mrNo});
    whenModal<TwwRichEditForm>([](TwwRichEditForm& form) {
        QApplication::setActiveWindow(&form);
        form.RichEdit1->setSelection(0, 0);
        QTest::keyClicks(form.RichEdit1, QStringLiteral("Nova "));
        QTest::keyClick(form.RichEdit1, Qt::Key_Escape);
    });
    QTest::keyClick(text, Qt::Key_F2);
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.requests()[0].text,
              QStringLiteral("Changes have been made!  Do you wish to save your changes?"));
    EXPECT_EQ(window.TabMemoria->State(), dsBrowse);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("Primeira estrofe")));
}

}  // namespace
