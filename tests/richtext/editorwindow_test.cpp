// The editor window as OpenEditor shows it: its layout for the register
// window's options, its hints, its keys, the state it shows, its commands
// and the question on leaving.
#include "platform/ui/messagedlg.h"
#include "richtext/wwcolormenu.h"
#include "tests/richtext/editorfixture.h"
#include "tests/support/accessiblenames.h"

#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidgetAction>

namespace {

QStringList shownItems(const QMenu* menu)
{
    QStringList items;
    for (const QAction* a : menu->actions())
        if (a->isVisible())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return items;
}

QStringList shownMenus(const QMenuBar* bar)
{
    QStringList menus;
    for (const QAction* a : bar->actions())
        if (a->isVisible())
            menus << a->text();
    return menus;
}

using EditorWindowTest = EditorFixture;

TEST_F(EditorWindowTest, MenusFollowTheRegisterWindowsOptions)
{
    EXPECT_FALSE(withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Inserção/Alteração/Edição de Textos para memorização"));
        EXPECT_EQ(shownMenus(ui.MainMenu1), (QStringList{"&File", "&Edit", "&View", "&Insert", "F&ormat"}));
        EXPECT_EQ(shownItems(ui.File1), (QStringList{"&Load", "Save &As", "&Save and Exit", "-", "&Print",
                                                     "Page Set&up", "-", "E&xit"}));
        EXPECT_EQ(shownItems(ui.Edit1), (QStringList{"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "Cle&ar",
                                                     "Select A&ll", "-", "&Find", "Find &Next", "R&eplace"}));
        EXPECT_EQ(shownItems(ui.View1), (QStringList{"&Toolbar", "&Format Bar", "&Status Bar", "&Ruler"}));
        EXPECT_EQ(shownItems(ui.Insert1), QStringList{"&Object..."});
        EXPECT_EQ(shownItems(ui.Format1), (QStringList{"&Font", "&Bullet Style", "&Paragraph", "&Tabs"}));
        EXPECT_EQ(ui.Spelling1->text(), QStringLiteral("Check &Spelling"));
        for (QAction* check : {ui.Toolbar1, ui.FormatBar1, ui.StatusBar1, ui.Ruler1})
            EXPECT_TRUE(check->isChecked()) << check->objectName().toStdString();
        const std::pair<QAction*, const char*> shortcuts[] = {
            {ui.SaveExit1, "Ctrl+S"}, {ui.Print1, "Ctrl+P"}, {ui.Undo1, "Ctrl+Z"},    {ui.Redo1, "Ctrl+Y"},
            {ui.Cut1, "Ctrl+X"},      {ui.Copy1, "Ctrl+C"},  {ui.Paste1, "Ctrl+V"},   {ui.SelectAll1, "Ctrl+A"},
            {ui.Find1, "Ctrl+F"},     {ui.FindNext1, "F3"},  {ui.Replace1, "Ctrl+H"}};
        for (const auto& [item, keys] : shortcuts)
            EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(keys))) << keys;
        form.reject();
    }));
}

TEST_F(EditorWindowTest, BarsAreLaidOutWithoutTheirHiddenButtons)
{
    withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        // The tool bar: new, print | find | cut, copy, paste | undo, redo.
        QStringList tools;
        for (QObject* o : ui.Toolbar->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisibleTo(ui.Toolbar))
                tools << QStringLiteral("%1@%2").arg(w->objectName()).arg(w->x());
        EXPECT_EQ(tools, (QStringList{"NewButton@2", "PrintButton@25", "ToolbarSep1@48", "FindButton@56",
                                      "ToolbarSep2@79", "CutButton@87", "CopyButton@110", "PasteButton@133",
                                      "ToolbarSep3@156", "UndoButton@164", "RedoButton@187"}));
        // Without the justify button the bullets close up on the alignment.
        EXPECT_FALSE(ui.JustifyButton->isVisibleTo(&form));
        EXPECT_EQ(ui.FormatBarSep2->x(), 485);
        EXPECT_EQ(ui.BulletButton->x(), 490);
        EXPECT_EQ(ui.HighlightButton->x(), 514);
        EXPECT_EQ(ui.BoldButton->size(), QSize(23, 22));

        // Top to bottom: tool bar, format bar, ruler, text, status bar.
        const int w = ui.ClientArea->width();
        EXPECT_EQ(ui.Toolbar->geometry(), QRect(0, 2, w, 24));
        EXPECT_EQ(ui.FormatBar->geometry(), QRect(0, 28, w, 26));
        EXPECT_EQ(ui.RulerBevel->y(), 54);
        EXPECT_EQ(form.Ruler->geometry(), QRect(0, 56, w, 25));
        EXPECT_EQ(form.RichEdit1->geometry().top(), 81);
        EXPECT_EQ(form.RichEdit1->width(), w);
        EXPECT_EQ(ui.StatusBar->geometry().top(), form.RichEdit1->geometry().bottom() + 1);
        EXPECT_EQ(ui.StatusBar->geometry().bottom(), ui.ClientArea->height() - 1);
        EXPECT_EQ(ui.StatusPanel0->width(), w - 82);
        EXPECT_EQ(ui.StatusPanel1->width(), 32);
        EXPECT_EQ(ui.StatusPanel2->width(), 32);
        EXPECT_EQ(ui.StatusPanel3->geometry().right(), w - 1);

        // Hiding the tool bar and showing it again keeps it above the format bar.
        ui.Toolbar1->trigger();
        EXPECT_FALSE(ui.Toolbar1->isChecked());
        EXPECT_EQ(ui.FormatBar->y(), 2);
        EXPECT_EQ(form.RichEdit1->geometry().top(), 55);
        ui.Toolbar1->trigger();
        EXPECT_TRUE(ui.Toolbar1->isChecked());
        EXPECT_EQ(ui.Toolbar->y(), 2);
        EXPECT_EQ(ui.FormatBar->y(), 28);
        // The text takes what the ruler and the status bar leave.
        const int bottom = form.RichEdit1->geometry().bottom();
        ui.Ruler1->trigger();
        ui.StatusBar1->trigger();
        EXPECT_FALSE(form.Ruler->isVisible());
        EXPECT_EQ(form.RichEdit1->geometry().top(), 54);
        EXPECT_EQ(form.RichEdit1->geometry().bottom(), ui.ClientArea->height() - 1);
        ui.Ruler1->trigger();
        ui.StatusBar1->trigger();
        EXPECT_EQ(form.RichEdit1->geometry().bottom(), bottom);
        form.reject();
    });
}

TEST_F(EditorWindowTest, AReadOnlyTextShowsNoBarsAndCannotBeSavedIntoTheText)
{
    source.setReadOnly(true);
    withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        EXPECT_TRUE(form.RichEdit1->ReadOnly());
        EXPECT_EQ(shownMenus(ui.MainMenu1), (QStringList{"&File", "&Edit"}));
        EXPECT_EQ(shownItems(ui.File1), (QStringList{"&Print", "Page Set&up", "-", "E&xit"}));
        for (QWidget* bar : {ui.Toolbar, ui.FormatBar, static_cast<QWidget*>(form.Ruler), ui.StatusBar})
            EXPECT_FALSE(bar->isVisibleTo(&form)) << bar->objectName().toStdString();
        EXPECT_FALSE(ui.NewButton->isVisibleTo(&form));
        EXPECT_FALSE(ui.Replace1->isEnabled());
        EXPECT_FALSE(ui.Paste1->isEnabled());
        EXPECT_EQ(form.RichEdit1->geometry().top(), 0);
        // Escape closes without a question.
        MessageDlgScript script;
        pressKey(form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(script.requests().empty());
    });
}

TEST_F(EditorWindowTest, HintsSplitIntoTooltipAndStatusBarAndNameTheControls)
{
    withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        EXPECT_EQ(ui.BoldButton->toolTip(), QStringLiteral("Bold"));
        EXPECT_EQ(ui.BoldButton->statusTip(), QStringLiteral("Makes the selection bold (toggle)"));
        EXPECT_EQ(ui.FontNameCombo->toolTip(), QStringLiteral("Font"));
        EXPECT_EQ(ui.SpellButton->toolTip(), QStringLiteral("Check spelling"));
        // Menu items speak in the status bar only, some with their button's words.
        EXPECT_EQ(ui.SaveExit1->statusTip(), QStringLiteral("Saves changes and exits editor"));
        EXPECT_EQ(ui.Load1->statusTip(), QStringLiteral("Load from file"));
        EXPECT_EQ(ui.BulletStyle1->statusTip(), QStringLiteral("Inserts a bullet on this line (toggle)"));
        EXPECT_EQ(ui.Exit1->statusTip(), QStringLiteral("Exit"));
        EXPECT_TRUE(ui.Redo1->statusTip().isEmpty());
        EXPECT_TRUE(ui.Ruler1->statusTip().isEmpty());

        // What the mouse is over shows in the first panel.
        QStatusTipEvent overButton(ui.CutButton->statusTip());
        QApplication::sendEvent(ui.CutButton, &overButton);
        EXPECT_EQ(ui.StatusPanel0->text(), QStringLiteral("Cuts the selection and puts it on the Clipboard"));
        ui.Replace1->showStatusText(ui.MainMenu1);
        EXPECT_EQ(ui.StatusPanel0->text(), QStringLiteral("Replaces specific text with different text"));

        // Every control a person reaches has a name.
        EXPECT_EQ(unnamedControls(form), QStringList());
        EXPECT_EQ(ui.UnderlineButton->accessibleName(), QStringLiteral("Underline"));
        form.reject();
    });

    // Without hints nothing shows them.
    source.setEditorOptions(editaTextoOptions & ~TwwRichEditOptions(reoShowHints));
    withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        EXPECT_TRUE(ui.BoldButton->toolTip().isEmpty());
        EXPECT_TRUE(ui.SaveExit1->statusTip().isEmpty());
        QStatusTipEvent tip(QStringLiteral("anything"));
        QApplication::sendEvent(ui.CutButton, &tip);
        EXPECT_TRUE(ui.StatusPanel0->text().isEmpty());
        EXPECT_EQ(ui.BoldButton->accessibleName(), QStringLiteral("Bold"));
        form.reject();
    });
}

// Leaving: which ways ask, and what each answer does.
TEST_F(EditorWindowTest, LeavingAChangedTextAsksAndTheAnswerDecides)
{
    enum Way { SaveAndExit, Exit, Escape, CloseBox };
    struct Case {
        const char* what;
        Way way;
        bool change;
        int answer;
        bool asked, closes, ok;
    };
    const Case cases[] = {
        {"save and exit, changed", SaveAndExit, true, mrNone, false, true, true},
        {"save and exit, unchanged", SaveAndExit, false, mrNone, false, true, true},
        {"exit, unchanged", Exit, false, mrNone, false, true, false},
        {"escape, unchanged", Escape, false, mrNone, false, true, false},
        {"exit, yes", Exit, true, mrYes, true, true, true},
        {"escape, no", Escape, true, mrNo, true, true, false},
        {"close box, cancel", CloseBox, true, mrCancel, true, false, false},
        {"close box, no", CloseBox, true, mrNo, true, true, false},
    };
    for (const Case& c : cases) {
        source.setText(QStringLiteral("the text"));
        bool stillOpen = false;
        std::vector<MessageRequest> asked;
        const bool ok = withEditor(source, [&](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
            if (c.change) {
                form.RichEdit1->setSelection(0, 3);
                QTest::keyClicks(form.RichEdit1, QStringLiteral("a"));
            }
            MessageDlgScript script({c.answer});
            switch (c.way) {
            case SaveAndExit: ui.SaveExit1->trigger(); break;
            case Exit: ui.Exit1->trigger(); break;
            case Escape: pressKey(form, Qt::Key_Escape); break;
            case CloseBox: form.close(); break;
            }
            asked = script.requests();
            stillOpen = form.isVisible();
            if (stillOpen)
                form.done(QDialog::Rejected);
        });
        EXPECT_EQ(!asked.empty(), c.asked) << c.what;
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].text, QStringLiteral("Changes have been made!  Do you wish to save your changes?"));
            EXPECT_EQ(asked[0].type, MsgDlgType::mtConfirmation);
            EXPECT_EQ(asked[0].buttons, mbYes | mbNo | mbCancel);
        }
        EXPECT_EQ(!stillOpen, c.closes) << c.what;
        if (c.closes) {
            EXPECT_EQ(ok, c.ok) << c.what;
            EXPECT_EQ(source.text(), c.ok && c.change ? QStringLiteral("a text") : QStringLiteral("the text"))
                << c.what;
        }
    }
}

TEST_F(EditorWindowTest, WithoutConfirmationLeavingKeepsTheChanges)
{
    source.setEditorOptions(editaTextoOptions | reoNoConfirmation);
    MessageDlgScript script;
    EXPECT_TRUE(withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm&) {
        form.RichEdit1->setSelection(0, 0);
        QTest::keyClicks(form.RichEdit1, QStringLiteral("new "));
        pressKey(form, Qt::Key_Escape);
    }));
    EXPECT_TRUE(script.requests().empty());
    EXPECT_TRUE(source.text().startsWith(QStringLiteral("new first line")));
}

TEST_F(EditorWindowTest, EscapeUndoesWhenItDoesNotClose)
{
    source.setEditorOptions(editaTextoOptions & ~TwwRichEditOptions(reoCloseOnEscape));
    withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm&) {
        form.RichEdit1->setSelection(0, 5);
        form.RichEdit1->ToggleCharEffect(ceBold, true);
        pressKey(form, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible());
        form.RichEdit1->setSelection(0, 5);
        EXPECT_FALSE(form.RichEdit1->selectionCharFormat().bold);
        form.done(QDialog::Rejected);
    });
}

TEST_F(EditorWindowTest, CtrlZUndoesExactlyOneStepPerPress)
{
    withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        TwwCustomRichEdit& text = *form.RichEdit1;
        text.setSelection(0, 5);
        ui.BoldButton->click();
        ui.ItalicButton->click();
        ui.UnderlineButton->click();
        const auto effects = [&text] {
            text.setSelection(0, 5);
            const CharFormat f = text.selectionCharFormat();
            return QStringLiteral("%1%2%3").arg(f.bold ? "b" : "").arg(f.italic ? "i" : "").arg(f.underline ? "u" : "");
        };
        ASSERT_EQ(effects(), QStringLiteral("biu"));
        // Pressing only brings the Edit items up to date; letting go undoes.
        QTest::keyPress(&text, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(effects(), QStringLiteral("biu"));
        EXPECT_TRUE(ui.Redo1->isEnabled() == false);
        QTest::keyRelease(&text, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(effects(), QStringLiteral("bi"));
        pressKey(form, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(effects(), QStringLiteral("b"));
        EXPECT_TRUE(ui.Redo1->isEnabled());
        ui.Redo1->trigger();
        EXPECT_EQ(effects(), QStringLiteral("bi"));
        form.done(QDialog::Rejected);
    });
}

TEST_F(EditorWindowTest, CtrlBUAndIToggleTheSelectionsEffects)
{
    withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        TwwCustomRichEdit& text = *form.RichEdit1;
        text.setSelection(6, 4);
        pressKey(form, Qt::Key_B, Qt::ControlModifier);
        pressKey(form, Qt::Key_U, Qt::ControlModifier);
        pressKey(form, Qt::Key_I, Qt::ControlModifier);
        CharFormat f = text.selectionCharFormat();
        EXPECT_TRUE(f.bold && f.underline && f.italic);
        EXPECT_TRUE(ui.BoldButton->isChecked());
        EXPECT_EQ(text.text(), QStringLiteral("first line\r\nsecond line\r\nthird line")) << "the keys type nothing";
        pressKey(form, Qt::Key_B, Qt::ControlModifier);
        f = text.selectionCharFormat();
        EXPECT_FALSE(f.bold);
        EXPECT_TRUE(f.italic);
        EXPECT_FALSE(ui.BoldButton->isChecked());
        form.done(QDialog::Rejected);
    });
}

TEST_F(EditorWindowTest, TheBarsShowTheSelectionsFormat)
{
    source.streamIn("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}{\\f1 No Such Face;}}"
                    "{\\colortbl;\\red255\\green255\\blue0;}"
                    "\\pard\\qc{\\f0\\fs28\\b centred}\\par"
                    "\\pard\\fi-360\\li720{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}{\\f1\\fs24\\highlight1 bulleted} plain\\par}",
                    RichEdit::Stream::Rtf);
    withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        TwwCustomRichEdit& text = *form.RichEdit1;
        text.setSelection(2, 0);
        EXPECT_TRUE(ui.BoldButton->isChecked());
        EXPECT_TRUE(ui.CenterButton->isChecked());
        EXPECT_FALSE(ui.LeftButton->isChecked());
        EXPECT_EQ(ui.FontNameCombo->currentText(), QStringLiteral("Liberation Serif"));
        EXPECT_EQ(ui.FontNameCombo->palette().color(QPalette::Text), form.palette().color(QPalette::WindowText));
        EXPECT_EQ(ui.FontSizeCombo->currentText(), QStringLiteral("14"));
        EXPECT_FALSE(ui.BulletButton->isChecked());

        // Bullets and a highlight at the caret: one group, only the highlight down.
        text.setSelection(10, 0);
        EXPECT_EQ(text.paragraphFormat().numbering, ParaFormat::Number::Bullet);
        EXPECT_TRUE(ui.HighlightButton->isChecked());
        EXPECT_FALSE(ui.BulletButton->isChecked());
        EXPECT_TRUE(ui.BulletStyle1->isChecked());
        EXPECT_TRUE(ui.LeftButton->isChecked());
        EXPECT_FALSE(ui.BoldButton->isChecked());
        // A face the screen does not have shows in red until the list opens.
        EXPECT_EQ(ui.FontNameCombo->currentText(), QStringLiteral("No Such Face"));
        EXPECT_EQ(ui.FontNameCombo->palette().color(QPalette::Text), QColor(Qt::red));
        ui.FontNameCombo->showPopup();
        EXPECT_NE(ui.FontNameCombo->palette().color(QPalette::Text), QColor(Qt::red));
        ui.FontNameCombo->hidePopup();
        // After the highlight, outside it, the bullet shows down.
        text.setSelection(20, 0);
        EXPECT_TRUE(ui.BulletButton->isChecked());
        EXPECT_FALSE(ui.HighlightButton->isChecked());
        // A selection mixing faces shows the first.
        text.setSelection(2, 12);
        EXPECT_EQ(ui.FontNameCombo->currentText(), QStringLiteral("Liberation Serif"));

        // Enabled items follow the selection and the text.
        text.setSelection(0, 0);
        form.RichEdit1SelectionChange();
        EXPECT_FALSE(ui.Cut1->isEnabled());
        EXPECT_FALSE(ui.CopyButton->isEnabled());
        EXPECT_FALSE(ui.Clear1->isEnabled());
        EXPECT_TRUE(ui.SelectAll1->isEnabled());
        EXPECT_TRUE(ui.FindButton->isEnabled());
        EXPECT_FALSE(ui.FindNext1->isEnabled()) << "nothing searched for yet";
        EXPECT_FALSE(ui.Undo1->isEnabled());
        text.setSelection(0, 4);
        EXPECT_TRUE(ui.Cut1->isEnabled());
        EXPECT_TRUE(ui.Clear1->isEnabled());
        ui.Clear1->trigger();
        EXPECT_TRUE(ui.Undo1->isEnabled());
        EXPECT_TRUE(ui.UndoButton->isEnabled());
        ui.SelectAll1->trigger();
        ui.Clear1->trigger();
        EXPECT_FALSE(ui.SelectAll1->isEnabled());
        EXPECT_FALSE(ui.Find1->isEnabled());
        EXPECT_FALSE(ui.Replace1->isEnabled());
        form.done(QDialog::Rejected);
    });
}

TEST_F(EditorWindowTest, FormatBarCommandsApplyToTheSelection)
{
    withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        TwwCustomRichEdit& text = *form.RichEdit1;
        text.setSelection(0, 5);
        const int face = ui.FontNameCombo->findText(QStringLiteral("DejaVu Sans"));
        ASSERT_GE(face, 0);
        ui.FontNameCombo->setCurrentIndex(face);
        emit ui.FontNameCombo->activated(face);
        const int size = ui.FontSizeCombo->findText(QStringLiteral("20"));
        ui.FontSizeCombo->setCurrentIndex(size);
        emit ui.FontSizeCombo->activated(size);
        text.setSelection(0, 5);
        CharFormat f = text.selectionCharFormat();
        EXPECT_EQ(f.face, QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(f.sizeTwips, 400);

        ui.RightButton->click();
        EXPECT_EQ(text.paragraphFormat().alignment, ParaFormat::Align::Right);
        EXPECT_TRUE(ui.RightButton->isChecked());
        EXPECT_FALSE(ui.LeftButton->isChecked());
        ui.BulletButton->click();
        EXPECT_EQ(text.paragraphFormat().numbering, ParaFormat::Number::Bullet);
        EXPECT_EQ(text.paragraphFormat().offset, 720);
        ui.BulletStyle1->trigger();
        EXPECT_EQ(text.paragraphFormat().numbering, ParaFormat::Number::None);
        EXPECT_EQ(text.paragraphFormat().offset, 0);

        text.setSelection(12, 6);
        ui.HighlightButton->click();
        text.setSelection(12, 6);
        f = text.selectionCharFormat();
        EXPECT_FALSE(f.noBackColor);
        EXPECT_EQ(f.backColor, QColor(255, 255, 0));
        EXPECT_EQ(text.selLength(), 6);
        ui.HighlightButton->click();
        text.setSelection(12, 6);
        EXPECT_NE(text.selectionCharFormat().backColor, QColor(255, 255, 0));

        // A size typed that is no whole number says so.
        ErrorRecorder errors;
        ui.FontSizeCombo->setEditText(QStringLiteral("big"));
        emit ui.FontSizeCombo->activated(0);
        EXPECT_EQ(errors.messages(), QStringList{"'big' is not a valid integer value"});
        form.done(QDialog::Rejected);
    });
}

// The bars follow the text whoever changes it: here the control is changed
// directly, with no command of the window and no call to refresh them.
TEST_F(EditorWindowTest, TheBarsFollowChangesMadeOnTheControlItself)
{
    withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        TwwCustomRichEdit& text = *form.RichEdit1;
        // Only the format typing would give: the text itself is unchanged.
        text.setSelection(3, 0);
        ASSERT_FALSE(ui.BoldButton->isChecked());
        text.ToggleCharEffect(ceBold, true);
        EXPECT_TRUE(ui.BoldButton->isChecked());
        text.ToggleCharEffect(ceBold, false);
        EXPECT_FALSE(ui.BoldButton->isChecked());

        // A paragraph format moves neither the cursor nor the selection.
        text.setSelection(12, 3);
        ParaFormat centre;
        centre.mask = ParaFormat::Alignment;
        centre.alignment = ParaFormat::Align::Center;
        text.setParagraphFormat(centre);
        EXPECT_TRUE(ui.CenterButton->isChecked());
        EXPECT_FALSE(ui.LeftButton->isChecked());
        EXPECT_TRUE(ui.Undo1->isEnabled());
        EXPECT_FALSE(ui.RedoButton->isEnabled());

        // Nor does an undo.
        text.undo();
        EXPECT_TRUE(ui.LeftButton->isChecked());
        EXPECT_FALSE(ui.CenterButton->isChecked());
        EXPECT_TRUE(ui.Redo1->isEnabled());
        EXPECT_TRUE(ui.RedoButton->isEnabled());

        // Clicking the button already down changes nothing, and it stays down.
        ui.LeftButton->click();
        EXPECT_TRUE(ui.LeftButton->isChecked());
        EXPECT_EQ(text.paragraphFormat().alignment, ParaFormat::Align::Left);
        form.done(QDialog::Rejected);
    });
}

// A command with a menu item and a tool button is one command: the button
// runs the item's action and is enabled with it, and keeps its own picture,
// hint and name, without a caption.
TEST_F(EditorWindowTest, AButtonRunsItsMenuItemsCommandAndIsEnabledWithIt)
{
    withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        const struct {
            QAction* item;
            QToolButton* button;
            const char* tooltip;
        } commands[] = {{ui.Load1, ui.LoadButton1, "Load"}, {ui.SaveAs1, ui.SaveAsButton, "Save As"},
                        {ui.Print1, ui.PrintButton, "Print"}, {ui.Find1, ui.FindButton, "Find"},
                        {ui.Cut1, ui.CutButton, "Cut"},       {ui.Copy1, ui.CopyButton, "Copy"},
                        {ui.Paste1, ui.PasteButton, "Paste"}, {ui.Undo1, ui.UndoButton, "Undo"},
                        {ui.Redo1, ui.RedoButton, "Redo"}};
        for (const auto& c : commands) {
            const std::string name = c.button->objectName().toStdString();
            for (bool enabled : {false, true, false}) {
                c.item->setEnabled(enabled);
                EXPECT_EQ(c.button->isEnabled(), enabled) << name;
            }
            EXPECT_TRUE(c.button->text().isEmpty()) << name;
            EXPECT_FALSE(c.button->icon().isNull()) << name;
            EXPECT_EQ(c.button->toolTip(), QString::fromLatin1(c.tooltip)) << name;
            EXPECT_EQ(c.button->accessibleName(), QString::fromLatin1(c.tooltip)) << name;
        }

        // The buttons of the edit commands run them (the others open dialogs).
        TwwCustomRichEdit& text = *form.RichEdit1;
        form.RichEdit1SelectionChange();
        text.setSelection(0, 4);
        const QString word = text.selectedPlainText();
        ui.CutButton->click();
        EXPECT_EQ(text.selLength(), 0);
        EXPECT_FALSE(text.text().startsWith(word));
        ui.UndoButton->click();
        EXPECT_TRUE(text.text().startsWith(word));
        ui.RedoButton->click();
        EXPECT_FALSE(text.text().startsWith(word));
        ui.PasteButton->click();
        EXPECT_TRUE(text.text().startsWith(word));
        form.done(QDialog::Rejected);
    });
}

TEST_F(EditorWindowTest, TheColourMenuOffersSeventeenColours)
{
    withEditor(source, [](TwwRichEditForm& form, Ui::TwwRichEditForm&) {
        TwwColorMenu& menu = *form.PopupMenu1;
        QStringList names;
        for (QAction* a : menu.entries())
            names << a->text();
        EXPECT_EQ(names, (QStringList{"Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray", "Silver",
                                      "Red", "Lime", "Yellow", "Blue", "Fuchsia", "Aqua", "White", "Automatic"}));
        EXPECT_EQ(TwwColorMenu::colorOf(menu.entries()[7]), QColor(128, 128, 128));
        const QFontMetrics fm(menu.font());
        auto* entry = static_cast<QWidgetAction*>(menu.entries()[9])->defaultWidget();
        EXPECT_EQ(entry->sizeHint(), QSize(fm.horizontalAdvance(QStringLiteral("Red")) + 45, fm.height() + 2));

        TwwCustomRichEdit& text = *form.RichEdit1;
        text.setSelection(0, 5);
        menu.entries()[9]->trigger();
        text.setSelection(0, 5);
        CharFormat f = text.selectionCharFormat();
        EXPECT_FALSE(f.autoColor);
        EXPECT_EQ(f.color, QColor(255, 0, 0));
        menu.entries()[16]->trigger();
        text.setSelection(0, 5);
        EXPECT_TRUE(text.selectionCharFormat().autoColor);
        form.done(QDialog::Rejected);
    });
}

TEST_F(EditorWindowTest, NewClearsTheTextWhenConfirmed)
{
    for (const int answer : {int(mrCancel), int(mrOk)}) {
        source.setText(QStringLiteral("keep me"));
        withEditor(source, [answer](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
            MessageDlgScript script({answer});
            ui.NewButton->click();
            ASSERT_EQ(script.requests().size(), 1u);
            EXPECT_EQ(script.requests()[0].text, QStringLiteral("Clear entire text?"));
            EXPECT_EQ(script.requests()[0].buttons, mbOK | mbCancel);
            EXPECT_EQ(form.RichEdit1->text().isEmpty(), answer == mrOk);
            EXPECT_EQ(form.RichEdit1->isModified(), answer == mrOk);
            ui.SaveExit1->trigger();
        });
        EXPECT_EQ(source.text().isEmpty(), answer == mrOk);
    }
}

// Save As and Load through the file dialog, as a user picks a file.
class EditorFilesTest : public EditorFixture {
protected:
    static void pick(const QString& path, int filter)
    {
        whenModal<QFileDialog>([path, filter](QFileDialog& d) {
            d.selectNameFilter(d.nameFilters().value(filter));
            d.selectFile(path);
            static_cast<QDialog&>(d).accept();
        });
    }
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(EditorFilesTest, SaveAsWritesTheFilterKindAndAsksBeforeOverwriting)
{
    const QString rtf = dir.filePath(QStringLiteral("poem.rtf"));
    const QString txt = dir.filePath(QStringLiteral("poem.txt"));
    withEditor(source, [&](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        pick(rtf, 0);
        ui.SaveAs1->trigger();
        EXPECT_EQ(contents(rtf), form.RichEdit1->streamOut(RichEdit::Stream::Rtf));
        pick(txt, 1);
        ui.SaveAs1->trigger();
        EXPECT_EQ(contents(txt), QByteArray("first line\r\nsecond line\r\nthird line"));

        // An existing file: only Yes overwrites.
        form.RichEdit1->setText(QStringLiteral("changed"));
        for (const int answer : {int(mrNo), int(mrCancel), int(mrYes)}) {
            MessageDlgScript script({answer});
            pick(txt, 1);
            ui.SaveAs1->trigger();
            ASSERT_EQ(script.requests().size(), 1u);
            EXPECT_EQ(script.requests()[0].text, QStringLiteral("OK to overwrite %1").arg(txt));
            EXPECT_EQ(contents(txt), answer == mrYes ? QByteArray("changed") : QByteArray("first line\r\nsecond line\r\nthird line"));
        }
        // A name without an extension takes the chosen kind's.
        pick(dir.filePath(QStringLiteral("bare")), 1);
        ui.SaveAs1->trigger();
        EXPECT_EQ(contents(dir.filePath(QStringLiteral("bare.txt"))), QByteArray("changed"));
        form.done(QDialog::Rejected);
    });
    EXPECT_TRUE(errors.messages().isEmpty()) << errors.messages().join('\n').toStdString();
}

TEST_F(EditorFilesTest, LoadReplacesTheTextAndSaveAndExitKeepsIt)
{
    const QString rtf = dir.filePath(QStringLiteral("in.rtf"));
    const QString txt = dir.filePath(QStringLiteral("in.txt"));
    {
        QFile f(rtf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi {\\b loaded} text\\par}");
        QFile g(txt);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("plain\nlines\rhere");
    }
    EXPECT_TRUE(withEditor(source, [&](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        pick(txt, 1);
        ui.Load1->trigger();
        EXPECT_EQ(form.RichEdit1->text(), QStringLiteral("plain\r\nlines\r\nhere"));
        pick(rtf, 0);
        ui.Load1->trigger();
        EXPECT_EQ(form.RichEdit1->text(), QStringLiteral("loaded text"));
        EXPECT_EQ(form.RichEdit1->MaxLength(), 2147483632);
        form.RichEdit1->setSelection(0, 3);
        EXPECT_TRUE(form.RichEdit1->selectionCharFormat().bold);
        ui.SaveExit1->trigger();
    }));
    EXPECT_EQ(source.text(), QStringLiteral("loaded text"));

    // A file that cannot be opened says so and leaves the text alone.
    withEditor(source, [&](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        const QString missing = dir.filePath(QStringLiteral("gone.rtf"));
        QFile::remove(missing);
        whenModal<QFileDialog>([missing](QFileDialog& d) {
            d.setFileMode(QFileDialog::AnyFile);
            d.selectFile(missing);
            static_cast<QDialog&>(d).accept();
        });
        ui.Load1->trigger();
        EXPECT_EQ(form.RichEdit1->text(), QStringLiteral("loaded text"));
        form.done(QDialog::Rejected);
    });
    ASSERT_EQ(errors.messages().size(), 1);
    EXPECT_TRUE(errors.messages()[0].startsWith(QStringLiteral("Cannot open file"))) << errors.messages()[0].toStdString();
}

}  // namespace
