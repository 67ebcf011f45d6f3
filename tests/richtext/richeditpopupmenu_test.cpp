// The rich edit's context menu: which items show, which are enabled and
// checked, and what they do.
#include "richtext/wwfinddialog.h"
#include "richtext/wwrichpopupmenu.h"
#include "tests/richtext/dbricheditfixture.h"

#include <QAction>
#include <QClipboard>

namespace {

// The register window's configuration: every item but spelling.
const TwwRichEditPopupOptions editaTexto = rpoPopupEdit | rpoPopupCut | rpoPopupCopy | rpoPopupPaste | rpoPopupBold |
                                           rpoPopupItalic | rpoPopupUnderline | rpoPopupFont | rpoPopupBullet |
                                           rpoPopupParagraph | rpoPopupTabs | rpoPopupFind | rpoPopupReplace |
                                           rpoPopupInsertObject;

// Lists visible items by object name with "-" for separators, so comparisons cover the order and
// the placing of separators as well.
QStringList shown(const QMenu& menu)
{
    QStringList names;
    for (const QAction* a : menu.actions())
        if (a->isVisible())
            names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return names;
}

// Only visible, enabled, non-separator items, so an item that is shown but greyed out is left out.
QStringList enabled(const QMenu& menu)
{
    QStringList names;
    for (const QAction* a : menu.actions())
        if (a->isVisible() && !a->isSeparator() && a->isEnabled())
            names << a->objectName();
    return names;
}

TEST(RichEditPopupMenuTest, ItemsAndSeparatorsFollowTheOptions)
{
    struct Case {
        const char* what;
        TwwRichEditPopupOptions options;
        const char* items;
    };
    // The cases show a separator only between two groups that both have a visible item: never
    // leading, trailing or doubled.
    const Case cases[] = {
        {"the register window's", editaTexto,
         "Edit1 - Cut1 Copy1 Paste1 - Bold1 Italic1 Underline1 - Font1 BulletStyle1 Paragraph1 Tabs1 - Find1 "
         "Replace1 - InsertObject1"},
        {"the defaults", TwwCustomRichEdit().PopupOptions(),
         "Edit1 - Cut1 Copy1 Paste1 - Font1 BulletStyle1 Paragraph1 Tabs1 - Find1 Replace1 - InsertObject1"},
        {"the editor's text", rpoPopupCut | rpoPopupCopy | rpoPopupPaste | rpoPopupFont | rpoPopupBullet |
                                  rpoPopupParagraph,
         "Cut1 Copy1 Paste1 - Font1 BulletStyle1 Paragraph1"},
        {"find alone", rpoPopupFind, "Find1"},
        {"edit alone", rpoPopupEdit, "Edit1"},
        {"edit and find", rpoPopupEdit | rpoPopupFind, "Edit1 - Find1"},
        {"copy and find", rpoPopupCopy | rpoPopupFind, "Copy1 - Find1"},
        {"cut and font", rpoPopupCut | rpoPopupFont, "Cut1 - Font1"},
        {"effects and search", rpoPopupBold | rpoPopupReplace, "Bold1 - Replace1"},
        {"font and search", rpoPopupFont | rpoPopupFind, "Font1 - Find1"},
        {"tabs and objects", rpoPopupTabs | rpoPopupInsertObject, "Tabs1 - InsertObject1"},
        {"objects alone", rpoPopupInsertObject, "InsertObject1"},
        {"search and objects", rpoPopupFind | rpoPopupInsertObject, "Find1 - InsertObject1"},
        {"copy and paragraph", rpoPopupCopy | rpoPopupParagraph, "Copy1 - Paragraph1"},
        {"spelling", rpoPopupCopy | rpoPopupMSWordSpellCheck, "Copy1"},
    };
    for (const Case& c : cases) {
        TwwCustomRichEdit edit;
        edit.setPopupOptions(c.options);
        edit.PreparePopupMenu();
        EXPECT_EQ(shown(*edit.PopupMenu()).join(QLatin1Char(' ')), QString::fromLatin1(c.items)) << c.what;
        // After setPopupOptions and PreparePopupMenu, the spelling flag is gone from the options,
        // even for the defaults that start with it.
        EXPECT_FALSE(edit.PopupOptions().testFlag(rpoPopupMSWordSpellCheck)) << c.what;
    }
}

TEST(RichEditPopupMenuTest, CaptionsAreTheMenusOwn)
{
    TwwCustomRichEdit edit;
    QStringList captions;
    for (const QAction* a : edit.PopupMenu()->actions())
        if (!a->isSeparator())
            captions << a->text();
    // All 14 items keep these captions in this order on a new control, whatever is visible.
    EXPECT_EQ(captions, (QStringList{"&Edit", "Cu&t", "&Copy", "&Paste", "B&old", "&Italic", "&Underline", "&Font",
                                     "&Bullet Style", "P&aragraph", "&Tabs", "Fin&d", "&Replace",
                                     "Insert &Object..."}));
}

TEST(RichEditPopupMenuTest, EnablingAndChecksFollowTheSelection)
{
    ErrorRecorder errors;
    TwwCustomRichEdit edit;
    edit.setPopupOptions(editaTexto);
    // The plain text is "plain bold under": "bold" sits at 6 to 9 in bold italic, "under" at 11 to
    // 15 underlined.
    edit.streamIn("{\\rtf1\\ansi plain {\\b\\i bold} {\\ul under}\\par}", RichEdit::Stream::Rtf);
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    TwwRichEditPopupMenu& menu = *edit.PopupMenu();

    // With only a caret at 2, cut and copy are disabled. Paste stays enabled because the clipboard
    // holds text.
    edit.setSelection(2, 0);
    edit.PreparePopupMenu();
    EXPECT_EQ(enabled(menu).join(QLatin1Char(' ')),
              "Edit1 Paste1 Bold1 Italic1 Underline1 Font1 BulletStyle1 Paragraph1 Tabs1 Find1 Replace1 "
              "InsertObject1");
    EXPECT_FALSE(menu.boldItem()->isChecked());

    edit.setSelection(6, 4);  // "bold"
    edit.PreparePopupMenu();
    EXPECT_TRUE(menu.cutItem()->isEnabled());
    EXPECT_TRUE(menu.copyItem()->isEnabled());
    EXPECT_TRUE(menu.boldItem()->isChecked());
    EXPECT_TRUE(menu.italicItem()->isChecked());
    EXPECT_FALSE(menu.underlineItem()->isChecked());

    // (6,10) covers "bold under", whose effects are mixed, so neither bold nor underline is
    // checked.
    edit.setSelection(6, 10);  // bold and underlined, in part
    edit.PreparePopupMenu();
    EXPECT_FALSE(menu.boldItem()->isChecked());
    EXPECT_FALSE(menu.underlineItem()->isChecked());

    // With nothing to paste, paste is disabled.
    QGuiApplication::clipboard()->clear();
    edit.PreparePopupMenu();
    EXPECT_FALSE(menu.pasteItem()->isEnabled());

    edit.SetBullets(true);
    edit.PreparePopupMenu();
    EXPECT_TRUE(menu.bulletItem()->isChecked());
}

// In round 0 every item starts unchecked and triggering turns it on. In round 1 each is checked
// and triggering turns it off.
TEST(RichEditPopupMenuTest, ItemsApplyTheOppositeOfTheirCheck)
{
    ErrorRecorder errors;
    TwwCustomRichEdit edit;
    edit.setPopupOptions(editaTexto);
    edit.setText(QStringLiteral("some words"));
    TwwRichEditPopupMenu& menu = *edit.PopupMenu();
    edit.setSelection(0, 4);
    for (int round = 0; round < 2; ++round) {
        const bool on = round == 0;
        for (QAction* item : {menu.boldItem(), menu.italicItem(), menu.underlineItem(), menu.bulletItem()}) {
            // The menu is prepared before each trigger, so the check reflects the format left by
            // the previous item.
            edit.PreparePopupMenu();
            EXPECT_NE(item->isChecked(), on) << item->objectName().toStdString();
            item->trigger();
        }
        edit.setSelection(0, 4);
        const CharFormat f = edit.selectionCharFormat();
        EXPECT_EQ(f.bold, on);
        EXPECT_EQ(f.italic, on);
        EXPECT_EQ(f.underline, on);
        EXPECT_EQ(edit.paragraphFormat().numbering != ParaFormat::Number::None, on);
    }
    EXPECT_EQ(errors.messages(), QStringList());
}

TEST(RichEditPopupMenuTest, TheSearchItemsOpenTheDialogs)
{
    TwwCustomRichEdit edit;
    edit.setText(QStringLiteral("find me"));
    edit.setSelection(5, 2);
    // The find dialog opens pre-filled with the selected text, "me" at (5,2).
    edit.PopupMenu()->findItem()->trigger();
    EXPECT_TRUE(edit.FindDialog()->isVisible());
    EXPECT_EQ(edit.FindDialog()->FindText(), "me");
    edit.PopupMenu()->replaceItem()->trigger();
    EXPECT_TRUE(edit.ReplaceDialog()->isVisible());
    // Both dialogs are closed so they do not outlive the control.
    edit.FindDialog()->close();
    edit.ReplaceDialog()->close();
}

using DBRichEditPopupMenuTest = DBRichEditFixture;

TEST_F(DBRichEditPopupMenuTest, AReadOnlyControlNarrowsTheMenu)
{
    // The second argument is true here and false further down, matching the read-only and editable
    // halves of this test.
    openWith({"{\\rtf1\\ansi read only}"}, true);
    edit->setPopupOptions(editaTexto);
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    edit->setSelection(0, 4);
    edit->PreparePopupMenu();
    // Read-only shows only the Edit, clipboard and Find groups. Cut and Paste stay visible but
    // disabled, and Edit is captioned "&View".
    EXPECT_EQ(shown(*edit->PopupMenu()).join(QLatin1Char(' ')), "Edit1 - Cut1 Copy1 Paste1 - Find1");
    EXPECT_EQ(enabled(*edit->PopupMenu()).join(QLatin1Char(' ')), "Edit1 Copy1 Find1");
    EXPECT_EQ(edit->PopupMenu()->editItem()->text(), QStringLiteral("&View"));
    // The configured set is back right after.
    EXPECT_EQ(edit->PopupOptions(), editaTexto);
    // Once editable, everything shows again.
    openWith({"{\\rtf1\\ansi writable}"}, false);
    edit->setPopupOptions(editaTexto);
    edit->setSelection(0, 4);
    edit->PreparePopupMenu();
    EXPECT_EQ(enabled(*edit->PopupMenu()).join(QLatin1Char(' ')),
              "Edit1 Cut1 Copy1 Paste1 Bold1 Italic1 Underline1 Font1 BulletStyle1 Paragraph1 Tabs1 Find1 "
              "Replace1 InsertObject1");
    EXPECT_EQ(edit->PopupMenu()->editItem()->text(), QStringLiteral("&Edit"));
}

TEST_F(DBRichEditPopupMenuTest, MenuCommandsStartEditingAndAreStored)
{
    openWith({"{\\rtf1\\ansi one two}"});
    edit->setPopupOptions(editaTexto);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted "));
    edit->setSelection(0, 0);
    edit->PreparePopupMenu();
    // Pasting at 0 through the menu must put the table into edit state and give "pasted one two".
    edit->PopupMenu()->pasteItem()->trigger();
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(edit->text(), "pasted one two");
    table->Post();
    // In "pasted one two", (7,3) is "one", so cutting it leaves "pasted  two" with two spaces.
    edit->setSelection(7, 3);
    edit->PreparePopupMenu();
    edit->PopupMenu()->cutItem()->trigger();
    EXPECT_EQ(table->State(), dsEdit);
    table->Post();
    // After Post, the stored value must contain the cut result.
    EXPECT_TRUE(stored().contains("pasted  two"));
    EXPECT_EQ(errors.messages(), QStringList());
}

}  // namespace
