// The paragraph and tab dialogs, opened on a rich edit as its commands open
// them, filled and confirmed as a user would.
#include "platform/core/exception.h"
#include "platform/richedit/paraformat.h"
#include "richtext/wwcustomrichedit.h"
#include "richtext/wwrichparagraphdialog.h"
#include "richtext/wwrichtabdialog.h"
#include "tests/support/accessiblenames.h"
#include "tests/support/errorrecorder.h"
#include "tests/support/modalscript.h"
#include "tests/support/qtprinters.h"
#include "ui_wwrichparagraphdialog.h"
#include "ui_wwrichtabdialog.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale brazilian(QLocale::Portuguese, QLocale::Brazil);

class ParagraphDialogTest : public ::testing::Test {
protected:
    ParagraphDialogTest()
    {
        // Every test starts in centimetres, so a bare number typed into a field is read as
        // centimetres unless a test switches units.
        edit.setMeasurementUnits(TwwMeasurementUnits::muCentimeters);
        // The caption test expects tooltips with this option and none once the options are
        // cleared, so the fixture starts with hints on.
        edit.setEditorOptions(reoShowHints);
        // Two paragraphs, with the selection collapsed at position 0, so the dialogs read and
        // write the paragraph at the start of the text.
        edit.setText(QStringLiteral("first\nsecond"));
        edit.setSelection(0, 0);
    }
    // Copies the given format so the caller's value is untouched, then sets its mask so that only
    // the fields the test names are meant to be applied.
    void setParagraph(unsigned mask, const ParaFormat& p)
    {
        ParaFormat f = p;
        f.mask = mask;
        edit.setParagraphFormat(f);
    }
    // Opens the paragraph dialog, lets `act` look and type, and answers
    // what the command answered.
    bool paragraphDialog(std::function<void(TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog&)> act)
    {
        // The handler must be registered before the command runs, because the command blocks in
        // the modal dialog until `act` closes it. The command answers true after OK and false
        // after Cancel or reject, as the tests below check.
        whenModal<TwwRichParagraphDialog>(
            [act](TwwRichParagraphDialog& d) { act(d, *d.controls()); });
        return edit.ShowParagraphDialog();
    }
    // Same pattern as paragraphDialog, for the tab dialog and its own command.
    bool tabDialog(std::function<void(TwwRichTabDialog&, Ui::TwwRichTabDialog&)> act)
    {
        whenModal<TwwRichTabDialog>([act](TwwRichTabDialog& d) { act(d, *d.controls()); });
        return edit.ShowTabDialog();
    }

    // Declared before `edit`, so the English locale is in force while the edit is built and is
    // restored only after the edit is destroyed.
    ScopedLocale locale{english};
    TwwCustomRichEdit edit;
};

TEST_F(ParagraphDialogTest, ShowsTheParagraphInTheUnitAndConfirmingUnchangedAppliesWhatItShowed)
{
    struct Case {
        TwwMeasurementUnits units;
        QLocale locale;
        // Twips as stored in the paragraph: the dialog shows Left as startIndent plus offset and
        // First line as minus offset, so 0 and 720 show as 1.3 cm and -1.3 cm.
        int startIndent, offset;
        const char *left, *firstLine;
        // What comes back after OK with nothing typed. The value goes back through the text shown,
        // so 720 twips shown as 1.3 cm return as 737, and 1440 shown as 2.55 cm return as 1447.
        int wantStart, wantOffset;
    };
    const auto cm = TwwMeasurementUnits::muCentimeters;
    const auto in = TwwMeasurementUnits::muInches;
    const Case cases[] = {
        // A bulleted paragraph: half an inch of hanging indent.
        {cm, english, 0, 720, "1.3 cm", "-1.3 cm", 0, 737},
        {cm, brazilian, 0, 720, "1,3 cm", "-1,3 cm", 0, 737},
        {cm, english, 567, 0, "1 cm", "0 cm", 567, 0},
        {cm, english, 1440, 0, "2.55 cm", "0 cm", 1447, 0},
        {in, english, 720, 0, "0.5''", "0''", 720, 0},
        {in, english, 180, 0, "0.125''", "0''", 180, 0},
    };
    for (const Case& c : cases) {
        // The locale changes only the decimal separator shown: the Brazilian case expects "1,3 cm"
        // for the same twips as "1.3 cm".
        ScopedLocale scoped(c.locale);
        edit.setMeasurementUnits(c.units);
        ParaFormat p;
        p.startIndent = c.startIndent;
        p.offset = c.offset;
        setParagraph(ParaFormat::StartIndent | ParaFormat::Offset, p);
        QString left, first;
        EXPECT_TRUE(paragraphDialog([&](TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog& ui) {
            left = ui.LeftEdit->text();
            first = ui.FirstLineEdit->text();
            ui.OKBtn->click();
        }));
        // The streamed indents name the failing case, since the same texts recur across locales.
        EXPECT_EQ(left, QString::fromLatin1(c.left)) << c.startIndent << "/" << c.offset;
        EXPECT_EQ(first, QString::fromLatin1(c.firstLine)) << c.startIndent << "/" << c.offset;
        const ParaFormat got = edit.paragraphFormat();
        EXPECT_EQ(got.startIndent, c.wantStart) << c.left;
        EXPECT_EQ(got.offset, c.wantOffset) << c.left;
    }
}

TEST_F(ParagraphDialogTest, TypedIndentsSpacingsAndAlignmentAreApplied)
{
    EXPECT_TRUE(paragraphDialog([](TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog& ui) {
        // The alignment is chosen by its entry text, so this breaks if the combo's texts change.
        ui.AlignmentCombo->setCurrentIndex(ui.AlignmentCombo->findText(QStringLiteral("Right")));
        ui.LeftEdit->setText(QStringLiteral("1 cm"));
        // Further out than the left indent: the offset stops at it, and the
        // first line starts left of the edge.
        ui.FirstLineEdit->setText(QStringLiteral("-2"));
        ui.RightEdit->setText(QStringLiteral("0.5cm"));
        ui.BeforeParagraphEdit->setText(QStringLiteral("0.42 cm"));
        // A bare "1" is taken in the edit's unit, centimetres here, and gives 567 twips.
        ui.AfterParagraphEdit->setText(QStringLiteral("1"));
        ui.OKBtn->click();
    }));
    const ParaFormat p = edit.paragraphFormat();
    EXPECT_EQ(p.alignment, ParaFormat::Align::Right);
    // The requested offset is 2 cm, 1135 twips, but it is held at the 1 cm left indent, 567.
    EXPECT_EQ(p.offset, 567);
    // The start indent is Left plus First line, 567 − 1135 = −568, without the hold applied to the
    // offset.
    EXPECT_EQ(p.startIndent, -1135 + 567);
    // 0.5 cm comes back as 283 twips and 0.42 cm as 238: the conversion drops the fraction of a
    // twip.
    EXPECT_EQ(p.rightIndent, 283);
    EXPECT_EQ(p.spaceBefore, 238);
    EXPECT_EQ(p.spaceAfter, 567);

    // Spacings show on a grid of hundredths.
    QString before;
    // Cancel answers false, so the command reports no change.
    EXPECT_FALSE(paragraphDialog([&](TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog& ui) {
        before = ui.BeforeParagraphEdit->text();
        ui.CancelBtn->click();
    }));
    EXPECT_EQ(before, QStringLiteral("0.42 cm"));
}

TEST_F(ParagraphDialogTest, LineSpacingEntriesFillTheAtFieldAndOneAndAHalfComesBackAsAMultiple)
{
    // setCurrentIndex alone does not emit `activated`, which Qt emits only for user choices, so
    // the signal is emitted by hand to run the dialog's handler as a click would. The lambda
    // returns the At field as the handler left it.
    const auto choose = [](Ui::TwwRichParagraphDialog& ui, const char* entry) {
        const int index = ui.LineSpacingComboBox->findText(QString::fromLatin1(entry));
        ui.LineSpacingComboBox->setCurrentIndex(index);
        emit ui.LineSpacingComboBox->activated(index);
        return ui.WithinParagraphEdit->text();
    };
    EXPECT_TRUE(paragraphDialog([&](TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog& ui) {
        EXPECT_EQ(choose(ui, "At least"), QStringLiteral("0.42 cm"));
        EXPECT_EQ(choose(ui, "Multiple"), QStringLiteral("1"));
        EXPECT_EQ(choose(ui, "Exactly"), QStringLiteral("0.42 cm"));
        // Double and 1.5 Lines need no value, so the At field is emptied.
        EXPECT_EQ(choose(ui, "Double"), QString());
        EXPECT_EQ(choose(ui, "1.5 Lines"), QString());
        ui.OKBtn->click();
    }));
    ParaFormat p = edit.paragraphFormat();
    // Rule 5 holds a multiple in twentieths of a line: 1.5 lines is stored as 30.
    EXPECT_EQ(p.lineSpacingRule, 5);
    EXPECT_EQ(p.lineSpacing, 30);

    // Reopening shows the stored 1.5 as Multiple, not as the 1.5 Lines entry, with the locale's
    // decimal separator.
    for (const QLocale& l : {english, brazilian}) {
        ScopedLocale scoped(l);
        QString entry, at;
        paragraphDialog([&](TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog& ui) {
            entry = ui.LineSpacingComboBox->currentText();
            at = ui.WithinParagraphEdit->text();
            ui.CancelBtn->click();
        });
        EXPECT_EQ(entry, QStringLiteral("Multiple"));
        EXPECT_EQ(at, l == english ? QStringLiteral("1.5") : QStringLiteral("1,5"));
    }

    // In inches, a sixth of an inch cut to hundredths.
    edit.setMeasurementUnits(TwwMeasurementUnits::muInches);
    paragraphDialog([&](TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog& ui) {
        EXPECT_EQ(choose(ui, "At least"), QStringLiteral("0.16''"));
        ui.CancelBtn->click();
    });
    // Back to centimetres, which the checks that follow expect.
    edit.setMeasurementUnits(TwwMeasurementUnits::muCentimeters);

    // Typing a number while a named spacing is chosen makes it a multiple.
    EXPECT_TRUE(paragraphDialog([&](TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog& ui) {
        // Start from a named spacing, so that only the typing can move the combo to Multiple.
        choose(ui, "Single");
        ui.WithinParagraphEdit->setFocus();
        // keyClicks sends real key events, as a user's typing would; setText would not report an
        // edit.
        QTest::keyClicks(ui.WithinParagraphEdit, QStringLiteral("2.5"));
        EXPECT_EQ(ui.LineSpacingComboBox->currentText(), QStringLiteral("Multiple"));
        ui.OKBtn->click();
    }));
    p = edit.paragraphFormat();
    EXPECT_EQ(p.lineSpacingRule, 5);
    // 2.5 lines in twentieths is 50.
    EXPECT_EQ(p.lineSpacing, 50);

    // Exactly a length.
    EXPECT_TRUE(paragraphDialog([&](TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog& ui) {
        choose(ui, "Exactly");
        ui.WithinParagraphEdit->setText(QStringLiteral("1 cm"));
        ui.OKBtn->click();
    }));
    p = edit.paragraphFormat();
    // Rule 4 holds an exact length in twips; the tolerance leaves room for the conversion of 1 cm,
    // which comes to 567 twips elsewhere in these tests.
    EXPECT_EQ(p.lineSpacingRule, 4);
    EXPECT_NEAR(p.lineSpacing, 567, 15);
}

TEST_F(ParagraphDialogTest, TheFirstFieldOutOfRangeOrNotANumberTakesTheFocusAndTheDialogStaysOpen)
{
    struct Case {
        // The object name of the field to fill, looked up with findChild, so it must match the
        // name in the form.
        const char* field;
        const char* text;
    };
    // 31,680 twips are 55.81 cm.
    const Case cases[] = {{"LeftEdit", "55.9 cm"},           {"FirstLineEdit", "-56"},
                          {"RightEdit", "abc"},              {"BeforeParagraphEdit", "1.2.3"},
                          {"AfterParagraphEdit", "100 cm"},  {"WithinParagraphEdit", "x"}};
    // Each case checks that nothing is applied by comparing the start indent before and after.
    for (const Case& c : cases) {
        const ParaFormat before = edit.paragraphFormat();
        QString focused;
        bool stillOpen = false;
        EXPECT_FALSE(paragraphDialog([&](TwwRichParagraphDialog& d, Ui::TwwRichParagraphDialog&) {
            // Activated so that focusWidget reports the field the dialog moves focus to.
            d.activateWindow();
            auto* field = d.findChild<QLineEdit*>(QString::fromLatin1(c.field));
            field->setText(QString::fromLatin1(c.text));
            // A later field out of range as well: the earlier one is named.
            if (field != d.controls()->WithinParagraphEdit)
                d.controls()->WithinParagraphEdit->setText(QStringLiteral("99 cm"));
            // Calls the OK handler directly, so the lambda can inspect the dialog afterwards and
            // then close it itself.
            d.OKBtnClick();
            stillOpen = d.isVisible();
            focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            // The dialog stays open after a rejected OK, so it must be closed here or the command
            // would never return.
            d.reject();
        }));
        EXPECT_TRUE(stillOpen) << c.field;
        // For LeftEdit, 55.9 cm is past the 55.81 cm limit, and the 99 cm in the At field is also
        // out of range; the focus must still go to LeftEdit, the earlier field.
        EXPECT_EQ(focused, QString::fromLatin1(c.field));
        EXPECT_EQ(edit.paragraphFormat().startIndent, before.startIndent) << c.field;
    }
    // The limit itself is accepted.
    EXPECT_TRUE(paragraphDialog([](TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog& ui) {
        // 55.8 cm is 31,672 twips, under the 31,680 limit, so the dialog accepts it and closes.
        ui.LeftEdit->setText(QStringLiteral("55.8 cm"));
        ui.OKBtn->click();
    }));
    EXPECT_EQ(edit.paragraphFormat().startIndent, 31672);
}

TEST_F(ParagraphDialogTest, AFieldWithoutANumberClosesTheDialogWithTheConversionErrorAndAppliesNothing)
{
    ParaFormat p;
    p.startIndent = 567;
    setParagraph(ParaFormat::StartIndent, p);
    // Both an empty field and a bare unit leave no number. Unlike "abc" in the test above, this
    // does not keep the dialog open: the conversion error escapes the command.
    for (const char* typed : {"", "cm"}) {
        try {
            paragraphDialog([&](TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog& ui) {
                ui.RightEdit->setText(QString::fromLatin1(typed));
                ui.LeftEdit->setText(QStringLiteral("3 cm"));
                ui.OKBtn->click();
            });
            // Reached only if the command returned normally.
            ADD_FAILURE() << "no error for '" << typed << "'";
        } catch (const Exception& e) {
            // The message quotes an empty text even for "cm": the unit is taken off before the
            // number is read.
            EXPECT_EQ(e.message(), "'' is not a valid floating point value");
        }
        // The left indent typed before OK must not be applied when another field fails.
        EXPECT_EQ(edit.paragraphFormat().startIndent, 567) << typed;
    }
    // So is an empty At field with a multiple chosen.
    EXPECT_THROW(paragraphDialog([&](TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog& ui) {
                     // The index is given as the dialog's own Multiple value. Without an
                     // `activated` signal the At field is not refilled, so clearing it leaves it
                     // empty.
                     ui.LineSpacingComboBox->setCurrentIndex(TwwRichParagraphDialog::Multiple);
                     ui.WithinParagraphEdit->clear();
                     ui.LeftEdit->setText(QStringLiteral("3 cm"));
                     ui.OKBtn->click();
                 }),
                 Exception);
    EXPECT_EQ(edit.paragraphFormat().startIndent, 567);
}

TEST_F(ParagraphDialogTest, AJustifiedParagraphStaysJustifiedWhenTheListDoesNotOfferIt)
{
    ParaFormat p;
    p.alignment = ParaFormat::Align::Justify;
    // The option reoShowJustifyButton is not set, so the alignment list has no Justify entry to
    // select.
    setParagraph(ParaFormat::Alignment, p);
    QStringList entries;
    QString shown;
    EXPECT_TRUE(paragraphDialog([&](TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog& ui) {
        for (int i = 0; i < ui.AlignmentCombo->count(); ++i)
            entries << ui.AlignmentCombo->itemText(i);
        // With no matching entry the combo has no current index, and what it displays is its
        // placeholder text.
        shown = ui.AlignmentCombo->currentIndex() < 0 ? ui.AlignmentCombo->placeholderText()
                                                      : ui.AlignmentCombo->currentText();
        ui.OKBtn->click();
    }));
    EXPECT_EQ(entries, (QStringList{"Left", "Center", "Right"}));
    EXPECT_EQ(shown, QStringLiteral("Justify"));
    // OK with the alignment untouched must keep Justify and not fall back to an offered entry.
    EXPECT_EQ(edit.paragraphFormat().alignment, ParaFormat::Align::Justify);

    // This replaces the hints option with the justify option, and the list then offers Justify as
    // an entry.
    edit.setEditorOptions(reoShowJustifyButton);
    paragraphDialog([&](TwwRichParagraphDialog&, Ui::TwwRichParagraphDialog& ui) {
        EXPECT_EQ(ui.AlignmentCombo->currentText(), QStringLiteral("Justify"));
        ui.CancelBtn->click();
    });
}

TEST_F(ParagraphDialogTest, CaptionsHintsAndNamesAreTheRunTimeOnes)
{
    paragraphDialog([](TwwRichParagraphDialog& d, Ui::TwwRichParagraphDialog& ui) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Paragraph"));
        // Fixed dialog size; a change to the form's layout shows up here.
        EXPECT_EQ(d.size(), QSize(331, 229));
        const std::pair<QLabel*, const char*> labels[] = {
            {ui.Label4, "Alignment"},   {ui.Label1, "Left:"},  {ui.Label2, "Right:"},
            {ui.Label3, "First line:"}, {ui.BeforeParagraphLabel, "&Before"}, {ui.AfterParagraphLabel, "Aft&er"},
            {ui.WithinParagraphLabel, "Li&ne Spacing"}, {ui.WithinParagraphAt, "&At"}};
        for (const auto& [label, text] : labels)
            EXPECT_EQ(label->text(), QString::fromLatin1(text));
        EXPECT_EQ(ui.GroupBox1->title(), QStringLiteral("Indentation"));
        EXPECT_EQ(ui.SpacingGroup->title(), QStringLiteral("Spacing"));
        EXPECT_EQ(ui.OKBtn->text(), QStringLiteral("&OK"));
        EXPECT_TRUE(ui.OKBtn->isDefault());
        EXPECT_EQ(ui.LeftEdit->toolTip(), QStringLiteral("Left Indentation"));
        EXPECT_EQ(ui.AlignmentCombo->toolTip(), QStringLiteral("Changes Alignment of Paragraph"));
        QStringList spacings;
        for (int i = 0; i < ui.LineSpacingComboBox->count(); ++i)
            spacings << ui.LineSpacingComboBox->itemText(i);
        EXPECT_EQ(spacings, (QStringList{"Single", "1.5 Lines", "Double", "At least", "Exactly", "Multiple"}));
        // The dialog opens with the focus on the alignment combo.
        EXPECT_EQ(d.focusWidget(), ui.AlignmentCombo);
        // Every control must carry an accessible name; the list names any that do not.
        EXPECT_EQ(unnamedControls(d), QStringList());
        // The accessible name is the label's text without its accelerator mark.
        EXPECT_EQ(ui.BeforeParagraphEdit->accessibleName(), QStringLiteral("Before"));
        d.reject();
    });
    // Without hints, none.
    edit.setEditorOptions({});
    paragraphDialog([](TwwRichParagraphDialog& d, Ui::TwwRichParagraphDialog& ui) {
        EXPECT_TRUE(ui.LeftEdit->toolTip().isEmpty());
        d.reject();
    });
}

// Reuses the same edit setup, in centimetres under the English locale, for the tab dialog.
class TabDialogTest : public ParagraphDialogTest {};

TEST_F(TabDialogTest, ShowsTheStopsAndAppliesTheListInOrder)
{
    ParaFormat p;
    // 720 and 1440 twips show as 1.27 cm and 2.54 cm, rounded to hundredths, unlike the paragraph
    // dialog's 1.3 and 2.55.
    p.tabs = {720, 1440};
    setParagraph(ParaFormat::TabStops, p);
    QStringList shown;
    EXPECT_TRUE(tabDialog([&](TwwRichTabDialog& d, Ui::TwwRichTabDialog& ui) {
        shown = d.entries();
        // Stops are entered in any order; the list keeps them sorted by position, as the expected
        // list below shows.
        ui.Edit1->setText(QStringLiteral("2"));
        ui.Button1->click();
        ui.Edit1->setText(QStringLiteral("0.5 cm"));
        ui.Button1->click();
        ui.Edit1->setText(QStringLiteral("9"));
        ui.Button1->click();
        EXPECT_EQ(d.entries(), (QStringList{"0.5 cm", "1.27 cm", "2 cm", "2.54 cm", "9 cm"}));
        // A Set that adds a stop empties the field for the next one.
        EXPECT_TRUE(ui.Edit1->text().isEmpty());
        // Clear takes every selected entry, Clear All the rest.
        ui.ListBox1->item(0)->setSelected(true);
        ui.ListBox1->item(3)->setSelected(true);
        ui.Button2->click();
        EXPECT_EQ(d.entries(), (QStringList{"1.27 cm", "2 cm", "9 cm"}));
        // 1.27 cm returns as 720, 2 cm as 1135 and 9 cm as 5108, with the fraction of a twip
        // dropped.
        ui.OKButton->click();
    }));
    EXPECT_EQ(shown, (QStringList{"1.27 cm", "2.54 cm"}));
    EXPECT_EQ(edit.paragraphFormat().tabs, (std::vector<int>{720, 1135, 5108}));

    EXPECT_TRUE(tabDialog([&](TwwRichTabDialog&, Ui::TwwRichTabDialog& ui) {
        // Button4 is Clear All.
        ui.Button4->click();
        EXPECT_EQ(ui.ListBox1->count(), 0);
        ui.OKButton->click();
    }));
    EXPECT_TRUE(edit.paragraphFormat().tabs.empty());

    // Cancel changes nothing.
    EXPECT_FALSE(tabDialog([&](TwwRichTabDialog&, Ui::TwwRichTabDialog& ui) {
        ui.Edit1->setText(QStringLiteral("3"));
        ui.Button1->click();
        // Button3 is Cancel: the stop set in the list is discarded and the command answers false.
        ui.Button3->click();
    }));
    EXPECT_TRUE(edit.paragraphFormat().tabs.empty());
}

TEST_F(TabDialogTest, APositionIsSetOnceWhateverItsSpellingAndOnlyWithinTheRange)
{
    ScopedLocale scoped(brazilian);
    tabDialog([&](TwwRichTabDialog& d, Ui::TwwRichTabDialog& ui) {
        // Under the Brazilian locale the comma is the decimal separator.
        ui.Edit1->setText(QStringLiteral("2,5"));
        ui.Button1->click();
        EXPECT_EQ(d.entries(), QStringList{"2,5 cm"});
        ui.Edit1->setText(QStringLiteral("2,5 cm"));
        // The same position spelled with its unit is a duplicate, so no second entry is made.
        ui.Button1->click();
        EXPECT_EQ(d.entries(), QStringList{"2,5 cm"});
        EXPECT_EQ(ui.Edit1->text(), QStringLiteral("2,5 cm")) << "not added, so kept";
        // Below zero, past the 55.81 cm limit, or not a number: nothing is added, and the field
        // keeps the text so it can be corrected.
        for (const char* outside : {"-1", "56 cm", "abc"}) {
            ui.Edit1->setText(QString::fromLatin1(outside));
            ui.Button1->click();
            EXPECT_EQ(d.entries(), QStringList{"2,5 cm"}) << outside;
            EXPECT_EQ(ui.Edit1->text(), QString::fromLatin1(outside));
        }
        d.reject();
    });
    // A text with no number sets nothing and says why.
    ErrorRecorder errors;
    tabDialog([&](TwwRichTabDialog& d, Ui::TwwRichTabDialog& ui) {
        ui.Edit1->setText(QStringLiteral("cm"));
        ui.Button1->click();
        EXPECT_TRUE(d.entries().isEmpty());
        d.reject();
    });
    // The tab dialog reports the conversion error through the error recorder, and the dialog stays
    // usable.
    EXPECT_EQ(errors.messages(), QStringList{"'' is not a valid floating point value"});
}

TEST_F(TabDialogTest, OKTakesAPendingPositionWhenItCan)
{
    struct Case {
        const char* pending;
        bool closes;
        std::vector<int> tabs;
    };
    const Case cases[] = {
        {"3", true, {720, 1702}},
        {"-3", true, {720}},   // out of range: dropped
        {"cm", true, {720}},   // no number: dropped
        {"", true, {720}},
        {"abc", false, {}},    // not valid: the field takes the focus
    };
    for (const Case& c : cases) {
        ParaFormat p;
        // Each case starts from the same single stop.
        p.tabs = {720};
        setParagraph(ParaFormat::TabStops, p);
        bool open = false;
        QString focused;
        tabDialog([&](TwwRichTabDialog& d, Ui::TwwRichTabDialog& ui) {
            ui.Edit1->setText(QString::fromLatin1(c.pending));
            // Calls the OK handler directly, so the lambda can see whether the dialog stayed open.
            d.OKButtonClick();
            open = d.isVisible();
            focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            // Closed only if OK left it open, or the command would never return.
            if (open)
                d.reject();
        });
        EXPECT_EQ(open, !c.closes) << c.pending;
        if (c.closes) {
            EXPECT_EQ(edit.paragraphFormat().tabs, c.tabs) << c.pending;
        } else {
            EXPECT_EQ(focused, QStringLiteral("Edit1"));
        }
    }
}

TEST_F(TabDialogTest, EnterSetsFromTheFieldAndClosesWhenItIsEmpty)
{
    EXPECT_TRUE(tabDialog([&](TwwRichTabDialog& d, Ui::TwwRichTabDialog& ui) {
        // Focus changes are only told to an active window: wait until it
        // is one, which takes a round trip to the X server under load.
        d.activateWindow();
        if (!QTest::qWaitForWindowActive(&d)) {
            ADD_FAILURE() << "the dialog never became active";
            d.reject();
            return;
        }
        ui.Edit1->setFocus();
        // While the field has the focus, OK is not the default button, so Return goes to Set.
        EXPECT_FALSE(ui.OKButton->isDefault()) << "Enter belongs to the field";
        QTest::keyClicks(ui.Edit1, QStringLiteral("4"));
        QTest::keyClick(ui.Edit1, Qt::Key_Return);
        // Return with a position in the field sets the stop and keeps the dialog open.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.entries(), QStringList{"4 cm"});
        ui.ListBox1->setFocus();
        // Once the focus leaves the field, OK is the default button again.
        EXPECT_TRUE(ui.OKButton->isDefault());
        ui.Edit1->setFocus();
        // Return in an empty field acts as OK: the dialog closes and 4 cm applies as 2270 twips.
        QTest::keyClick(ui.Edit1, Qt::Key_Return);
    }));
    EXPECT_EQ(edit.paragraphFormat().tabs, std::vector<int>{2270});
}

TEST_F(TabDialogTest, OnlyTheFirst32StopsApply)
{
    EXPECT_TRUE(tabDialog([&](TwwRichTabDialog& d, Ui::TwwRichTabDialog& ui) {
        // Bare numbers 1 to 34 are read as centimetres.
        for (int i = 1; i <= 34; ++i) {
            ui.Edit1->setText(QString::number(i));
            ui.Button1->click();
        }
        // The list itself holds all 34; the limit of 32 applies only when the stops are applied.
        EXPECT_EQ(d.entries().size(), 34);
        ui.OKButton->click();
    }));
    const std::vector<int> tabs = edit.paragraphFormat().tabs;
    ASSERT_EQ(tabs.size(), 32u);
    // Compared through the same conversion the dialog uses, so the check does not depend on how
    // the twips are rounded.
    EXPECT_EQ(tabs.back(), UnitsToTwips(QStringLiteral("32"), TwwMeasurementUnits::muCentimeters));
}

TEST_F(TabDialogTest, CaptionsHaveNoAcceleratorsWhereTheyLostThem)
{
    tabDialog([](TwwRichTabDialog& d, Ui::TwwRichTabDialog& ui) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Tab"));
        EXPECT_EQ(d.size(), QSize(257, 192));
        // The group box keeps its accelerator while the buttons have none.
        EXPECT_EQ(ui.GroupBox1->title(), QStringLiteral("&Tab Stop Position"));
        EXPECT_EQ(ui.Button1->text(), QStringLiteral("Set"));
        EXPECT_EQ(ui.Button2->text(), QStringLiteral("Clear"));
        EXPECT_EQ(ui.Button4->text(), QStringLiteral("Clear All"));
        EXPECT_EQ(ui.Button3->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(ui.Edit1->toolTip(), QStringLiteral("Tab Position Edit Box"));
        EXPECT_EQ(ui.Button4->toolTip(), QStringLiteral("Clear all the tabs"));
        // Every control must carry an accessible name.
        EXPECT_EQ(unnamedControls(d), QStringList());
        d.reject();
    });
}

}  // namespace
