// The formatting commands of the rich edit on an unbound control.
#include "richtext/wwcustomrichedit.h"
#include "richtext/wwfontdialog.h"
#include "tests/support/errorrecorder.h"
#include "tests/support/qtprinters.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QIntValidator>
#include <QLineEdit>
#include <QTest>
#include <QKeyEvent>
#include <QTimer>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh control and error recorder, so commands called without a new selection
// act on "two", positions 4 to 6. Members are built in declaration order, so the recorder exists
// before the control and outlives it.
class RichEditCommandsTest : public ::testing::Test {
protected:
    // "one two three" with "two" selected.
    void SetUp() override
    {
        edit.setText(QStringLiteral("one two three"));
        edit.setSelection(4, 3);
    }
    // Reading a format moves the selection, so after this call the selection is the one read, not
    // the one a command used. Tests therefore call setSelection again before the next command.
    CharFormat formatAt(int position, int length = 1)
    {
        edit.setSelection(position, length);
        return edit.selectionCharFormat();
    }

    ErrorRecorder errors;
    TwwCustomRichEdit edit;
};

TEST_F(RichEditCommandsTest, DefaultsOfTheProperties)
{
    // The default set has no bold, italic or underline items, but it does include the spell-check
    // item.
    EXPECT_EQ(edit.PopupOptions(), rpoPopupEdit | rpoPopupCut | rpoPopupCopy | rpoPopupPaste | rpoPopupFont |
                                       rpoPopupBullet | rpoPopupParagraph | rpoPopupTabs | rpoPopupFind |
                                       rpoPopupReplace | rpoPopupInsertObject | rpoPopupMSWordSpellCheck);
    EXPECT_TRUE(edit.EditorOptions().testFlag(reoShowSaveExit));
    EXPECT_TRUE(edit.EditorOptions().testFlag(reoShowMainMenuIcons));
    EXPECT_FALSE(edit.EditorOptions().testFlag(reoShowSaveAs));
    EXPECT_FALSE(edit.EditorOptions().testFlag(reoShowJustifyButton));
    EXPECT_EQ(edit.EditorCaption(), "Edit Rich Text");
    EXPECT_EQ(edit.MeasurementUnits(), TwwMeasurementUnits::muInches);
    EXPECT_EQ(edit.PrintMargins().Left, 1.0);
    EXPECT_EQ(edit.PrintPageSize(), 1);
    EXPECT_EQ(edit.RichEditVersion(), 2);
    EXPECT_EQ(edit.OleOptions(), TwwRichEditOleOptions(reoAdjustPopupMenu));
    EXPECT_EQ(edit.HighlightColor(), QColor(255, 255, 0));
    EXPECT_TRUE(edit.WordWrap());
    EXPECT_TRUE(edit.WantReturns());
    EXPECT_FALSE(edit.WantTabs());
    EXPECT_TRUE(edit.HideSelection());
    EXPECT_EQ(edit.MaxLength(), 0);
    EXPECT_EQ(edit.ScrollBars(), TwwCustomRichEdit::TScrollStyle::ssNone);
    EXPECT_FALSE(edit.ReadOnly());
}

// Each case pairs an effect with the CharFormat field that reports it, through a pointer to
// member, so one body checks all four effects.
TEST_F(RichEditCommandsTest, ToggleCharEffectChangesOnlyThatEffect)
{
    struct Case {
        TwwCharEffect effect;
        bool CharFormat::*member;
    };
    for (const Case c : {Case{ceBold, &CharFormat::bold}, Case{ceItalic, &CharFormat::italic},
                         Case{ceUnderline, &CharFormat::underline}, Case{ceStrikeOut, &CharFormat::strikeOut}}) {
        // The text is reset each round, so formats from the previous effect do not carry into the
        // next round.
        edit.setText(QStringLiteral("one two three"));
        // Another effect already on the selection stays.
        edit.setSelection(4, 3);
        // A companion effect is set first: italic when bold is tested, bold otherwise. This shows
        // that toggling one effect leaves the other alone.
        edit.ToggleCharEffect(c.effect == ceBold ? ceItalic : ceBold, true);
        edit.setSelection(4, 3);
        edit.ToggleCharEffect(c.effect, true);
        CharFormat two = formatAt(4, 3);
        EXPECT_TRUE(two.*c.member) << c.effect;
        EXPECT_TRUE(c.effect == ceBold ? two.italic : two.bold) << c.effect;
        // The neighbours "one" (0,3) and "three" (8,5) must stay untouched by a command on "two".
        EXPECT_FALSE(formatAt(0, 3).*c.member) << c.effect;
        EXPECT_FALSE(formatAt(8, 5).*c.member) << c.effect;
        edit.setSelection(4, 3);
        // Turning the effect off must still leave the companion effect on.
        edit.ToggleCharEffect(c.effect, false);
        two = formatAt(4, 3);
        EXPECT_FALSE(two.*c.member) << c.effect;
        EXPECT_TRUE(c.effect == ceBold ? two.italic : two.bold) << c.effect;
    }
}

TEST_F(RichEditCommandsTest, FaceSizeAndColourOfTheSelection)
{
    // These act on the fixture's selection "two".
    edit.SetSelectionFace(QStringLiteral("Liberation Mono"));
    edit.SetSelectionSize(18);
    edit.SetSelectionColor(QColor(200, 0, 0));
    const CharFormat two = formatAt(4, 3);
    EXPECT_EQ(two.face, "Liberation Mono");
    // Sizes are stored in twips, 20 per point, so 18 points gives 360.
    EXPECT_EQ(two.sizeTwips, 360);
    EXPECT_FALSE(two.autoColor);
    EXPECT_EQ(two.color, QColor(200, 0, 0));
    EXPECT_NE(formatAt(0, 3).face, "Liberation Mono");

    // The window-text colour is the automatic colour, not a colour of its own.
    edit.setSelection(4, 3);
    // Setting the palette's window-text colour marks the run as automatic colour, not as that RGB
    // value.
    edit.SetSelectionColor(QApplication::palette().color(QPalette::WindowText));
    EXPECT_TRUE(formatAt(4, 3).autoColor);

    // A face name keeps at most 31 characters.
    edit.setSelection(4, 3);
    // A 40-character name comes back cut to its first 31 characters.
    edit.SetSelectionFace(QString(40, QLatin1Char('F')));
    EXPECT_EQ(formatAt(4, 3).face, QString(31, QLatin1Char('F')));
}

TEST_F(RichEditCommandsTest, TheFontDialogAppliesWhatWasChosenOnOK)
{
    // "one" red, "two" blue: a selection of mixed colours.
    edit.setSelection(0, 3);
    edit.SetSelectionColor(QColor(Qt::red));
    edit.setSelection(4, 3);
    edit.SetSelectionColor(QColor(Qt::blue));
    struct Case {
        bool ok;
        const char* colour;  // nullptr: left alone
        bool oneRed, twoBlue, bothGreen;
    };
    // Cancel with green picked changes nothing. OK with the colour list untouched keeps red and
    // blue. OK with green picked recolours both words.
    for (const Case c : {Case{false, "Green", true, true, false}, Case{true, nullptr, true, true, false},
                         Case{true, "Green", false, false, true}}) {
        // Selecting 0 to 7 spans red "one" and blue "two", so the dialog opens on mixed colours.
        edit.setSelection(0, 7);
        // -2 cannot be a combo-box index, while -1 means no current item. If the lambda never ran,
        // the check below fails.
        int seenColour = -2;
        // A zero timer fires only once an event loop runs, and the only one here is inside
        // ShowFontDialog. The lambda works on the open dialog and closes it, so that call can
        // return.
        QTimer::singleShot(0, &edit, [&] {
            TwwFontDialog* d = edit.FontDialog();
            seenColour = d->colorList()->currentIndex();
            // A 20-point bold italic font is chosen in every case, so the colour is the only thing
            // the cases vary.
            d->fontChooser()->setCurrentFont(QFont(QStringLiteral("Liberation Serif"), 20, QFont::Bold, true));
            if (c.colour)
                d->colorList()->setCurrentIndex(d->colorList()->findText(QString::fromLatin1(c.colour)));
            if (c.ok)
                d->accept();
            else
                d->reject();
        });
        edit.ShowFontDialog();
        EXPECT_EQ(seenColour, -1) << "mixed colours show no colour";
        const CharFormat one = formatAt(0, 3);
        const CharFormat two = formatAt(4, 3);
        EXPECT_EQ(one.face == "Liberation Serif", c.ok) << c.ok;
        if (c.ok) {
            // 20 points times 20 twips per point gives 400.
            EXPECT_EQ(two.sizeTwips, 400);
            EXPECT_TRUE(two.bold);
            EXPECT_TRUE(two.italic);
            EXPECT_FALSE(two.underline);
        }
        EXPECT_EQ(one.color == QColor(Qt::red), c.oneRed) << c.ok;
        EXPECT_EQ(two.color == QColor(Qt::blue), c.twoBlue) << c.ok;
        // The list's "Green" is compared as QColor(0, 128, 0). Both words must carry it only when
        // green was picked and OK pressed.
        EXPECT_EQ(one.color == QColor(0, 128, 0) && two.color == QColor(0, 128, 0), c.bothGreen) << c.ok;
        // "three" lies outside the selection and must not get the chosen bold.
        EXPECT_FALSE(formatAt(8, 5).bold);
    }
}

TEST_F(RichEditCommandsTest, TheFontDialogOpensOnTheSelectionsFont)
{
    // Face, size, underline and colour are set on "two" before the dialog reads them back.
    edit.SetSelectionFace(QStringLiteral("Liberation Mono"));
    edit.SetSelectionSize(14);
    edit.ToggleCharEffect(ceUnderline, true);
    edit.SetSelectionColor(QColor(Qt::red));
    edit.setSelection(4, 3);
    QFont seen;
    QString face;
    QString colour;
    // The lambda only reads the dialog's state and then cancels, so the selection's format is left
    // as set.
    QTimer::singleShot(0, &edit, [&] {
        seen = edit.FontDialog()->fontChooser()->currentFont();
        face = edit.FontDialog()->faceField()->text();
        colour = edit.FontDialog()->colorList()->currentText();
        edit.FontDialog()->reject();
    });
    edit.ShowFontDialog();
    EXPECT_EQ(face, "Liberation Mono");
    EXPECT_EQ(seen.family(), "Liberation Mono");
    // A 14-point size set as 280 twips must show as 14 points in the chooser.
    EXPECT_EQ(seen.pointSize(), 14);
    EXPECT_TRUE(seen.underline());
    EXPECT_EQ(colour, "Red");
}

// The faces the program's texts use are often not installed ("MS Sans
// Serif", "Arial": substitutes show them). The dialog shows the face by its
// own name with the selection's style, and OK changes only what the user
// changed: nothing at all, or the size alone.
TEST_F(RichEditCommandsTest, TheFontDialogKeepsWhatTheUserLeftAlone)
{
    // Two of the faces may be missing on the machine. Each face runs once with the size left alone
    // and once with the size changed.
    for (const char* faceName : {"MS Sans Serif", "Arial", "Liberation Serif"}) {
        // 0 means "leave the size field untouched". 16 is typed into it.
        for (const int newSize : {0, 16}) {
            const QString face = QString::fromLatin1(faceName);
            SCOPED_TRACE(std::string(faceName) + (newSize ? ", size changed" : ", nothing changed"));
            // The text and format are rebuilt every round, so each round starts from 12-point bold
            // italic red on "two".
            edit.setText(QStringLiteral("one two three"));
            edit.setSelection(4, 3);
            edit.SetSelectionFace(face);
            edit.SetSelectionSize(12);
            edit.ToggleCharEffect(ceBold, true);
            edit.ToggleCharEffect(ceItalic, true);
            edit.SetSelectionColor(QColor(Qt::red));
            edit.setSelection(4, 3);
            QString shownFace;
            QFont shown;
            QTimer::singleShot(0, &edit, [&] {
                TwwFontDialog* d = edit.FontDialog();
                shownFace = d->faceField()->text();
                shown = d->fontChooser()->currentFont();
                if (newSize) {
                    // The size field is taken to be the chooser's line edit whose validator is a
                    // QIntValidator. Setting its text stands for the user typing a size.
                    for (QLineEdit* field : d->fontChooser()->findChildren<QLineEdit*>())
                        if (qobject_cast<const QIntValidator*>(field->validator()))
                            field->setText(QString::number(newSize));
                }
                d->accept();
            });
            edit.ShowFontDialog();
            EXPECT_EQ(shownFace, face);
            EXPECT_TRUE(shown.bold());
            EXPECT_TRUE(shown.italic());
            // The dialog must show the stored 12 points even when the face falls back to a
            // substitute.
            EXPECT_EQ(shown.pointSize(), 12);
            const CharFormat two = formatAt(4, 3);
            EXPECT_EQ(two.face, face);
            EXPECT_TRUE(two.bold);
            EXPECT_TRUE(two.italic);
            EXPECT_FALSE(two.underline);
            EXPECT_EQ(two.color, QColor(Qt::red));
            // Twips are 20 per point: 16 changed gives 320, unchanged 12 gives 240.
            EXPECT_EQ(two.sizeTwips, (newSize ? newSize : 12) * 20);
            EXPECT_FALSE(formatAt(0, 3).bold);
        }
    }
}

// Enter and Escape in the face field close the dialog as OK and Cancel; the
// chooser inside is there again at the next opening.
TEST_F(RichEditCommandsTest, EnterAndEscapeInTheFontDialogAreItsOKAndCancel)
{
    edit.SetSelectionFace(QStringLiteral("Liberation Mono"));
    edit.setSelection(4, 3);
    // The second Enter, after an Escape, checks that the chooser is shown again once the dialog
    // was cancelled.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Enter");
        bool chooserShown = false;
        QTimer::singleShot(0, &edit, [&] {
            TwwFontDialog* d = edit.FontDialog();
            chooserShown = d->fontChooser()->isVisible();
            // A face picked from the list, then the key in the face field.
            d->fontChooser()->setCurrentFont(QFont(QStringLiteral("Liberation Serif"), 12));
            // The dialog is made the active window and the face field takes focus, so the
            // synthetic key reaches that field.
            QApplication::setActiveWindow(d);
            d->faceField()->setFocus();
            QTest::keyClick(QApplication::focusWidget(), key);
            // If the key did not close the dialog, a failure is recorded and the dialog is
            // cancelled, so ShowFontDialog returns and the loop goes on.
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                d->reject();
            }
        });
        edit.ShowFontDialog();
        EXPECT_TRUE(chooserShown);
        EXPECT_EQ(formatAt(4, 3).face,
                  key == Qt::Key_Return ? QStringLiteral("Liberation Serif") : QStringLiteral("Liberation Mono"));
        // The face and selection are put back, so the next key starts from "Liberation Mono" on
        // "two".
        edit.SetSelectionFace(QStringLiteral("Liberation Mono"));
        edit.setSelection(4, 3);
    }
}

TEST_F(RichEditCommandsTest, HighlightOnAndOffCollapsesTheSelection)
{
    // This acts on the fixture's "two". Afterwards the caret sits at 4 with nothing selected.
    edit.SetHighlight(true);
    EXPECT_EQ(edit.selStart(), 4);
    EXPECT_EQ(edit.selLength(), 0);
    CharFormat two = formatAt(4, 3);
    EXPECT_FALSE(two.noBackColor);
    // The background is the default highlight colour (255, 255, 0), while "one" keeps no
    // background.
    EXPECT_EQ(two.backColor, QColor(255, 255, 0));
    EXPECT_TRUE(formatAt(0, 3).noBackColor);

    edit.setSelection(4, 3);
    edit.SetHighlight(false);
    two = formatAt(4, 3);
    EXPECT_NE(two.backColor, QColor(255, 255, 0));
    // Removing the highlight must leave the characters unchanged.
    EXPECT_EQ(edit.text(), "one two three");
}

TEST_F(RichEditCommandsTest, HighlightNeedsVersionTwo)
{
    // Under version 1 the highlight command leaves the background unset.
    edit.setRichEditVersion(1);
    edit.SetHighlight(true);
    EXPECT_TRUE(formatAt(4, 3).noBackColor);
}

TEST_F(RichEditCommandsTest, RemoveHighlightKeepsTheLiteralText)
{
    // The text names the control word itself. Highlighted apart from it, or
    // right after its backslash (where the RTF holds an escaped backslash
    // followed by a real control word).
    struct Case {
        int start;
        int length;
    };
    // In "see \highlight1 here", (16,4) is "here", (5,10) starts at the "h" just after the
    // backslash, and (0,20) is the whole text.
    for (const Case c : {Case{16, 4}, Case{5, 10}, Case{0, 20}}) {
        edit.setText(QStringLiteral("see \\highlight1 here"));
        edit.setSelection(c.start, c.length);
        edit.SetHighlight(true);
        // The highlight must be in place first, or the removal check below would prove nothing.
        ASSERT_FALSE(formatAt(c.start).noBackColor) << c.start;
        // A length of -1 selects the whole text.
        edit.setSelection(0, -1);
        edit.RemoveHighlight();
        EXPECT_EQ(edit.text(), "see \\highlight1 here") << c.start;
        // Every single character must be without a background, not just the selection as a whole.
        for (int i = 0; i < edit.textLength(); ++i)
            EXPECT_TRUE(formatAt(i).noBackColor) << c.start << " at " << i;
    }
    // The text read back is selected again.
    edit.setSelection(0, -1);
    edit.RemoveHighlight();
    EXPECT_EQ(edit.selStart(), 0);
    EXPECT_EQ(edit.selLength(), edit.textLength());
}

TEST_F(RichEditCommandsTest, RemovingTheHighlightNeverChangesTheText)
{
    // The background is written right after the run's effects, so taking it
    // away must not glue the run's first letter, digit or minus sign onto
    // the effect's control word.
    struct Text {
        const char* text;
        int start, length;
    };
    // 4 effects times 5 texts times 2 ways of removing make 40 rounds. The runs start with a
    // letter, a digit ("2nd"), a minus sign ("-1"), or follow two spaces.
    for (const TwwCharEffect effect : {ceBold, ceItalic, ceUnderline, ceStrikeOut})
        for (const Text t : {Text{"one two three", 4, 3}, Text{"alpha beta", 0, 5}, Text{"one 2nd three", 4, 3},
                             Text{"a -1 b", 2, 2}, Text{"see  two", 5, 3}})
            for (const bool throughSetHighlight : {false, true}) {
                const QString text = QString::fromLatin1(t.text);
                const auto label = [&] {
                    return std::string(t.text) + " effect " + std::to_string(effect) +
                           (throughSetHighlight ? " SetHighlight(false)" : " RemoveHighlight");
                };
                edit.setText(text);
                edit.setSelection(t.start, t.length);
                // The effect is applied before the highlight, so the background lands right after
                // the effect in each run.
                edit.ToggleCharEffect(effect, true);
                edit.setSelection(t.start, t.length);
                edit.SetHighlight(true);
                edit.setSelection(0, -1);
                if (throughSetHighlight)
                    edit.SetHighlight(false);
                else
                    edit.RemoveHighlight();
                EXPECT_EQ(edit.text(), text) << label();
                const CharFormat word = formatAt(t.start, t.length);
                const bool on = effect == ceBold        ? word.bold
                                : effect == ceItalic    ? word.italic
                                : effect == ceUnderline ? word.underline
                                                        : word.strikeOut;
                EXPECT_TRUE(on) << label();
                // SetHighlight(false) is only held here to keep the text and the effect, not to
                // clear the background.
                if (!throughSetHighlight) {
                    EXPECT_TRUE(word.noBackColor) << label();
                }
            }
}

TEST_F(RichEditCommandsTest, BulletsOnOffAndOnAgain)
{
    // Bullets also set a hanging offset of 720 twips, half an inch. Turning them off resets it to
    // 0, and turning them on again restores it.
    edit.SetBullets(true);
    ParaFormat p = edit.paragraphFormat();
    EXPECT_EQ(p.numbering, ParaFormat::Number::Bullet);
    EXPECT_EQ(p.offset, 720);
    edit.SetBullets(false);
    p = edit.paragraphFormat();
    EXPECT_EQ(p.numbering, ParaFormat::Number::None);
    EXPECT_EQ(p.offset, 0);
    edit.SetBullets(true);
    p = edit.paragraphFormat();
    EXPECT_EQ(p.numbering, ParaFormat::Number::Bullet);
    EXPECT_EQ(p.offset, 720);
}

TEST_F(RichEditCommandsTest, SetParagraphFormatReadsItsArguments)
{
    struct Case {
        const char* alignment;
        ParaFormat::Align expected;
        int spacingIndex;
        int lineSpacing;
        int rule;
        int value;
    };
    // Every paragraph bit except tab stops, so each field set below is applied.
    const unsigned all = ParaFormat::Alignment | ParaFormat::Offset | ParaFormat::RightIndent |
                         ParaFormat::StartIndent | ParaFormat::SpaceBefore | ParaFormat::SpaceAfter |
                         ParaFormat::LineSpacing;
    // The spacing index picks the rule: 0 gives rule 0, 1 and 2 give rule 5 with 30 and 40, 3 and
    // 4 pass the line spacing as rules 3 and 4. An unknown alignment name reads as Center.
    for (const Case c : {Case{"Left", ParaFormat::Align::Left, 0, 0, 0, 0},
                         Case{"Right", ParaFormat::Align::Right, 1, 0, 5, 30},
                         Case{"Justify", ParaFormat::Align::Justify, 2, 0, 5, 40},
                         Case{"Center", ParaFormat::Align::Center, 4, 480, 4, 480},
                         Case{"anything else", ParaFormat::Align::Center, 3, 300, 3, 300}}) {
        TwwCustomRichEdit::ParagraphSettings s;
        s.mask = all;
        s.alignment = QString::fromLatin1(c.alignment);
        s.spacingIndex = c.spacingIndex;
        s.lineSpacing = c.lineSpacing;
        s.spaceAfter = 120;
        s.spaceBefore = 240;
        s.startIndent = 1440;
        s.rightIndent = 360;
        s.offset = -360;
        edit.SetParagraphFormat(s);
        const ParaFormat p = edit.paragraphFormat();
        EXPECT_EQ(p.alignment, c.expected) << c.alignment;
        // One and a half and double lines are sent as 30 and 40 twentieths,
        // which the control reports as it was given them.
        EXPECT_EQ(p.lineSpacingRule, c.rule) << c.alignment;
        // Rule 5 values are compared exactly. Rules 3 and 4 allow 15 twips, and rule 0 carries no
        // value to check.
        if (c.rule == 5) {
            EXPECT_EQ(p.lineSpacing, c.value) << c.alignment;
        } else if (c.rule >= 3) {
            EXPECT_NEAR(p.lineSpacing, c.value, 15) << c.alignment;
        }
        // Indents and spacings may come back rounded, so they are checked within 15 twips.
        EXPECT_NEAR(p.startIndent, 1440, 15);
        EXPECT_NEAR(p.rightIndent, 360, 15);
        EXPECT_NEAR(p.offset, -360, 15);
        EXPECT_NEAR(p.spaceBefore, 240, 15);
        EXPECT_NEAR(p.spaceAfter, 120, 15);
    }
}

TEST_F(RichEditCommandsTest, SetParagraphFormatAppliesOnlyTheMask)
{
    TwwCustomRichEdit::ParagraphSettings s;
    s.mask = ParaFormat::Alignment;
    s.alignment = QStringLiteral("Right");
    s.startIndent = 2880;
    edit.SetParagraphFormat(s);
    ParaFormat p = edit.paragraphFormat();
    EXPECT_EQ(p.alignment, ParaFormat::Align::Right);
    // The start indent was filled in but not in the mask, so it stays 0.
    EXPECT_EQ(p.startIndent, 0);

    // At most 32 tab stops are taken.
    std::vector<int> tabs;
    // 40 stops at 360, 720 and so on up to 14400 twips.
    for (int i = 1; i <= 40; ++i)
        tabs.push_back(i * 360);
    s = {};
    s.mask = ParaFormat::TabStops;
    s.tabs = tabs;
    edit.SetParagraphFormat(s);
    p = edit.paragraphFormat();
    // Only tab stops are in the mask, so the earlier Right alignment stays.
    EXPECT_EQ(p.alignment, ParaFormat::Align::Right);
    ASSERT_EQ(p.tabs.size(), 32u);
    // The last stop kept is the 32nd, 32 times 360 = 11520 twips.
    EXPECT_NEAR(p.tabs.back(), 32 * 360, 15);

    // The short record of version 1 has no spacings.
    edit.setRichEditVersion(1);
    s = {};
    s.mask = ParaFormat::SpaceBefore | ParaFormat::Alignment;
    s.alignment = QStringLiteral("Left");
    s.spaceBefore = 600;
    edit.SetParagraphFormat(s);
    p = edit.paragraphFormat();
    EXPECT_EQ(p.alignment, ParaFormat::Align::Left);
    // Under version 1, alignment from the same call applies while the space before stays 0.
    EXPECT_EQ(p.spaceBefore, 0);
}

TEST_F(RichEditCommandsTest, ReadOnlyControlMovesButDoesNotType)
{
    edit.setReadOnly(true);
    EXPECT_TRUE(edit.ReadOnly());
    EXPECT_TRUE(edit.isReadOnly());
    edit.setSelection(0, 0);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // The Right arrow still moves the caret from 0 to 1 on a read-only control.
    QApplication::sendEvent(&edit, &right);
    EXPECT_EQ(edit.selStart(), 1);
    QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&edit, &x);
    EXPECT_EQ(edit.text(), "one two three");
    edit.setReadOnly(false);
    // Editable again with the caret at 1, "x" lands after "o", giving "oxne two three".
    QApplication::sendEvent(&edit, &x);
    EXPECT_EQ(edit.text(), "oxne two three");
}

}  // namespace
