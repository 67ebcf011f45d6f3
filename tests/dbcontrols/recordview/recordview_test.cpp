// The record view dialog as a person uses it: its rows, OK and Cancel with
// the question before discarding, the keys, its own navigator, F2.
#include "dataset/field.h"
#include "dataset/wwdbedit.h"
#include "dataset/wwdbmemo.h"
#include "dbcontrols/navigator/wwdbnavigator.h"
#include "dbcontrols/common/wwmemodialog.h"
#include "dbcontrols/navigator/wwnavbutton.h"
#include "dbcontrols/recordview/wwrecordviewdialog.h"
#include "dbcontrols/recordview/wwrecordviewform.h"
#include "platform/ui/messagedlg.h"
#include "richtext/wwdbrichedit.h"
#include "richtext/wwricheditform.h"
#include "ui_wwricheditform.h"
#include "tests/support/modalscript.h"
#include "tests/dbcontrols/common/textsfixture.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every test starts on the first of five records with a record view dialog owned by window and
// bound to the fixture's source.
class RecordViewTest : public TextsFixture {
protected:
    void SetUp() override
    {
        openWith(5);
        dialog = new TwwRecordViewDialog(&window);
        dialog->setDataSource(source);
    }

    // Shows the dialog; `act` works on the window while it is open and
    // should close it (a window left open is cancelled without a question).
    bool run(const std::function<void(TwwRecordViewForm*)>& act)
    {
        // The form is known only once the dialog builds it, so the steps are hooked in here.
        dialog->OnInitDialog = [&](TwwRecordViewForm* form) {
            // The zero timer defers the steps until Execute's modal loop runs. Passing form as the
            // context drops the call if the form is gone by then.
            QTimer::singleShot(0, form, [form, &act] {
                act(form);
                if (form->isVisible()) {
                    // The scripted No answers the discard question if the table is still editing,
                    // so the closing click always ends the dialog.
                    MessageDlgScript no({mrNo});
                    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
                }
            });
        };
        // Blocks until the form closes; in these tests the result is true only on the OK paths.
        return dialog->Execute(&window);
    }
    // Gives null for rows whose editor is not a TwwDBEdit, such as the Texto row, which holds a
    // rich edit or a memo.
    static TwwDBEdit* edit(TwwRecordViewForm* form, int row) { return qobject_cast<TwwDBEdit*>(form->editors()[std::size_t(row)]); }
    static void type(QWidget* editor, const QString& text)
    {
        // Focus comes first so the key clicks go through the editor's normal input handling.
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }
    // Reads the current record, not the editor, so it shows what was actually stored.
    QString author() const { return field("Autor")->AsString(); }

    TwwRecordViewDialog* dialog = nullptr;
};

TEST_F(RecordViewTest, OneLabelledRowPerFieldInTheTablesOrder)
{
    run([&](TwwRecordViewForm* form) {
        EXPECT_EQ(form->windowTitle(), "Record View");
        ASSERT_EQ(form->editors().size(), 5u);
        QStringList labels;
        for (QLabel* label : form->labels()) {
            labels << label->text();
            EXPECT_TRUE(label->alignment().testFlag(Qt::AlignRight));
            // The label's right edge plus one is the first pixel past it; editors begin five
            // pixels after that.
            EXPECT_EQ(label->geometry().right() + 1 + 5, form->editors().front()->x());
        }
        EXPECT_EQ(labels, (QStringList{"Titulo", "Autor", "Assunto", "PrimeiraLinha", "Texto"}));
        // Maximum lengths of the first four rows in table order, checked against each line edit.
        const int sizes[] = {50, 40, 25, 70};
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(edit(form, i)) << i;
            EXPECT_EQ(edit(form, i)->maxLength(), sizes[i]);
            EXPECT_EQ(form->editors()[std::size_t(i)]->accessibleName(), labels[i]);
        }
        auto* text = qobject_cast<TwwDBRichEdit*>(form->editors()[4]);
        ASSERT_TRUE(text);
        // The widest editor: as wide as the window allows.
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(form->editors()[std::size_t(i)]->width(), text->width());
        EXPECT_EQ(form->focusWidget(), form->editors().front());
        // The dialog's own navigator has fourteen buttons, fewer than the register's eighteen.
        EXPECT_EQ(form->navigator()->Buttons().Count(), 14);
        EXPECT_EQ(form->navigator()->Buttons().find(nbsNextPage)->toolTip(), "Move forward 10 records");
        form->reject();
    });

    // The rows follow the table's field order.
    field("Texto")->setIndex(0);
    run([&](TwwRecordViewForm* form) {
        EXPECT_EQ(form->labels().front()->text(), "Texto");
        form->reject();
    });
}

TEST_F(RecordViewTest, AChangeIsStoredByOKEnterAndCtrlEnter)
{
    struct Case {
        const char* how;
        std::function<void(TwwRecordViewForm*)> close;
    } cases[] = {
        {"OK", [](TwwRecordViewForm* f) { QTest::mouseClick(f->okButton(), Qt::LeftButton); }},
        {"Enter", [](TwwRecordViewForm* f) { QTest::keyClick(f->editors()[1], Qt::Key_Return); }},
        {"Ctrl+Enter", [](TwwRecordViewForm* f) { QTest::keyClick(f->editors()[1], Qt::Key_Return, Qt::ControlModifier); }},
    };
    for (const Case& c : cases) {
        // Each case stores a different author, so a leftover value from an earlier case cannot
        // pass.
        const QString name = QStringLiteral("By ") + QString::fromLatin1(c.how);
        const bool ok = run([&](TwwRecordViewForm* form) {
            QLineEdit* a = edit(form, 1);
            // Selecting all first makes the typing replace the author instead of adding to it.
            a->selectAll();
            type(a, name);
            c.close(form);
        });
        // A true result together with the table back in dsBrowse shows the change was posted, not
        // left pending.
        EXPECT_TRUE(ok) << c.how;
        EXPECT_EQ(table->State(), dsBrowse) << c.how;
        EXPECT_EQ(author(), name) << c.how;
    }
}

TEST_F(RecordViewTest, CancellingAChangeAsksFirst)
{
    struct Case {
        int answer;
        bool closed;
        QString author;
    } cases[] = {{mrYes, true, "Mudado"}, {mrNo, true, "A1"}, {mrCancel, false, "A1"}};
    for (const Case& c : cases) {
        // The first record's author is reset to A1 each round, so a Yes in an earlier round cannot
        // affect the next.
        table->First();
        table->Edit();
        field("Autor")->setAsString("A1");
        table->Post();
        MessageDlgScript script({c.answer});
        bool stillOpen = false;
        run([&](TwwRecordViewForm* form) {
            edit(form, 1)->selectAll();
            type(edit(form, 1), "Mudado");
            QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
            stillOpen = form->isVisible();
            if (stillOpen) {
                EXPECT_EQ(edit(form, 1)->text(), "Mudado");
                EXPECT_EQ(table->State(), dsEdit);
                MessageDlgScript no({mrNo});
                QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
            }
        });
        // The first request is the question raised by the first Cancel; a second exists only in
        // the Cancel round.
        ASSERT_GE(script.requests().size(), 1u);
        EXPECT_EQ(script.requests().front().text, "Changes have been made!  Do you wish to save your changes?");
        EXPECT_EQ(script.requests().front().buttons, mbYes | mbNo | mbCancel);
        EXPECT_EQ(stillOpen, !c.closed);
        EXPECT_EQ(author(), c.author);
        EXPECT_EQ(table->State(), dsBrowse);
    }
}

TEST_F(RecordViewTest, WhenTheQuestionIsAsked)
{
    // No change, browse: closes at once, by Cancel, Escape or the close box.
    {
        // A script with no answers only records; the empty request list at the end proves no
        // question was asked.
        MessageDlgScript script;
        for (int how = 0; how < 3; ++how) {
            const bool ok = run([&](TwwRecordViewForm* form) {
                if (how == 0)
                    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
                else if (how == 1)
                    QTest::keyClick(form->editors().front(), Qt::Key_Escape);
                else
                    form->close();
                EXPECT_FALSE(form->isVisible()) << how;
            });
            // Every way of closing without OK makes Execute return false.
            EXPECT_FALSE(ok);
        }
        EXPECT_TRUE(script.requests().empty());
    }
    // Edit pressed on the dialog's navigator: asked even with nothing typed.
    {
        MessageDlgScript script({mrNo});
        run([&](TwwRecordViewForm* form) {
            // Edit alone puts the table in dsEdit, and that is enough for the question when the
            // form closes.
            form->navigator()->Buttons().find(nbsEdit)->Click();
            form->close();
        });
        EXPECT_EQ(script.requests().size(), 1u);
    }
    // Escape in an edit with typing reverts it and stays; a second asks.
    {
        MessageDlgScript script({mrNo});
        run([&](TwwRecordViewForm* form) {
            TwwDBEdit* a = edit(form, 1);
            type(a, "xyz");
            // The first Escape puts back the field's value, A1, without closing or asking
            // anything.
            QTest::keyClick(a, Qt::Key_Escape);
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(a->text(), "A1");
            EXPECT_TRUE(script.requests().empty());
            // With nothing left to revert, the second Escape closes the form. That raises the
            // question, and the scripted No keeps A1.
            QTest::keyClick(a, Qt::Key_Escape);
            EXPECT_FALSE(form->isVisible());
        });
        EXPECT_EQ(script.requests().size(), 1u);
        EXPECT_EQ(author(), "A1");
    }
}

TEST_F(RecordViewTest, AFailedStoreKeepsTheWindowOpen)
{
    run([&](TwwRecordViewForm* form) {
        TwwDBEdit* titulo = edit(form, 0);
        titulo->setFocus();
        titulo->selectAll();
        // Emptying the title makes OK fail to post, because the field must have a value.
        QTest::keyClick(titulo, Qt::Key_Delete);
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(table->State(), dsEdit);
        EXPECT_EQ(errors.messages(), QStringList{"Field 'Titulo' must have a value"});
    });
    // The Cancel that run clicks at the end, answered No, discarded the emptied title.
    EXPECT_EQ(title(), "T1");
}

TEST_F(RecordViewTest, ItsNavigatorMovesTheSharedRecord)
{
    run([&](TwwRecordViewForm* form) {
        TwwDBEdit* a = edit(form, 1);
        type(a, "+");
        // Moving with the dialog's own navigator posts the pending author change, and the form
        // then shows the record reached.
        form->navigator()->Buttons().find(nbsNext)->Click();
        form->navigator()->Buttons().find(nbsNext)->Click();
        EXPECT_EQ(edit(form, 0)->text(), "T3");
        QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    });
    // Cancel does not move the table back, so it stays on the record the navigator reached.
    EXPECT_EQ(title(), "T3");
    table->First();
    // The change made before moving was stored by the move.
    EXPECT_EQ(author(), "A1+");
}

TEST_F(RecordViewTest, ANewTextShowsItsMemoPlainAndF2EditsIt)
{
    // A new record's Texto row is a plain TwwDBMemo rather than the rich edit.
    table->Insert();
    run([&](TwwRecordViewForm* form) {
        auto* memo = qobject_cast<TwwDBMemo*>(form->editors()[4]);
        ASSERT_TRUE(memo);
        // Queued before F2 so it runs inside the memo dialog's modal loop. OK turns on only after
        // typing, and F2 in that dialog closes it, storing the text in the field.
        QTimer::singleShot(0, [] {
            auto* memoDialog = qobject_cast<TwwMemoDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(memoDialog);
            EXPECT_TRUE(memoDialog->editable());
            EXPECT_FALSE(memoDialog->okButton()->isEnabled());
            QTest::keyClicks(memoDialog->memo(), "novo");
            EXPECT_TRUE(memoDialog->okButton()->isEnabled());
            QTest::keyClick(memoDialog->memo(), Qt::Key_F2);
        });
        QTest::keyClick(memo, Qt::Key_F2);
        EXPECT_EQ(field("Texto")->AsString(), "novo");
        EXPECT_EQ(memo->toPlainText(), "novo");
        // Cancel on the navigator drops the inserted record.
        form->navigator()->Buttons().find(nbsCancel)->Click();
        // A stored text keeps the plain memo: its codes show.
        form->navigator()->Buttons().find(nbsFirst)->Click();
        // The stored rich text shows as its raw source in the plain memo.
        EXPECT_EQ(memo->toPlainText(), "{\\rtf1 poem}");
        form->reject();
    });
}

TEST_F(RecordViewTest, F2InTheFormattedTextOpensTheEditorWindow)
{
    run([&](TwwRecordViewForm* form) {
        auto* text = qobject_cast<TwwDBRichEdit*>(form->editors()[4]);
        ASSERT_TRUE(text);
        text->setFocus();
        int memoDialogs = 0;
        QString caption;
        // Runs when the editor window opens modally: it selects all, makes the text bold and saves
        // on exit.
        whenModal<TwwRichEditForm>([&](TwwRichEditForm& editor) {
            caption = editor.windowTitle();
            memoDialogs += qobject_cast<TwwMemoDialog*>(QApplication::activeModalWidget()) != nullptr;
            editor.RichEdit1->selectAll();
            editor.controls()->BoldButton->click();
            editor.controls()->SaveExit1->trigger();
        });
        QTest::keyClick(text, Qt::Key_F2);
        EXPECT_FALSE(caption.isEmpty()) << "the editor window showed";
        // No memo dialog appeared, so F2 on the rich edit opened only the editor window.
        EXPECT_EQ(memoDialogs, 0);
        // What the editor saved is the record's, to be stored by OK.
        EXPECT_EQ(table->State(), dsEdit);
        // \b is the RTF bold control word, so finding it shows the bolding reached the field.
        EXPECT_TRUE(field("Texto")->AsString().contains(QStringLiteral("\\b")));
        // The scripted No answers the discard question that reject raises while the table is in
        // dsEdit.
        MessageDlgScript no({mrNo});
        form->reject();
    });
}

TEST_F(RecordViewTest, AClosedTableShowsNothing)
{
    MessageDlgScript script;
    table->Close();
    // With the table closed, Execute warns and returns false without building the form.
    EXPECT_FALSE(dialog->Execute(&window));
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.requests().front().text, "DataSet must be active.");
    EXPECT_EQ(script.requests().front().type, MsgDlgType::mtWarning);
}

}  // namespace
