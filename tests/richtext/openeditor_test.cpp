// OpenEditor on the data-bound rich edit: what the editor takes from the
// control and what comes back into the record.
#include "platform/ui/messagedlg.h"
#include "tests/richtext/dbricheditfixture.h"
#include "tests/richtext/editorfixture.h"

namespace {

class OpenEditorTest : public DBRichEditFixture {
protected:
    void open(const std::vector<std::string>& memos, bool readOnlyTable = false)
    {
        openWith(memos, readOnlyTable);
        configureAsEditaTexto(*edit);
        edit->setPrintMargins(TwwPrintMargins{1.0, 1.5, 2.0, 2.5});
        edit->setHighlightColor(QColor(0, 255, 0));
    }
};

TEST_F(OpenEditorTest, TheEditorTakesTheTextAndTheControlsSettings)
{
    open({"{\\rtf1\\ansi {\\b bold} words\\par second}"});
    edit->setMaxLength(500);
    withEditor(*edit, [this](TwwRichEditForm& form, Ui::TwwRichEditForm&) {
        TwwCustomRichEdit& text = *form.RichEdit1;
        EXPECT_EQ(text.objectName(), QStringLiteral("RichEdit1"));
        EXPECT_EQ(text.text(), QStringLiteral("bold words\r\nsecond"));
        text.setSelection(0, 4);
        EXPECT_TRUE(text.selectionCharFormat().bold);
        EXPECT_FALSE(text.isModified());
        EXPECT_EQ(text.MeasurementUnits(), TwwMeasurementUnits::muCentimeters);
        EXPECT_EQ(text.PrintMargins().Bottom, 1.5);
        EXPECT_EQ(text.HighlightColor(), QColor(0, 255, 0));
        EXPECT_EQ(text.MaxLength(), 500);
        EXPECT_EQ(text.EditorOptions(), editaTextoOptions);
        EXPECT_EQ(text.PopupOptions(), rpoPopupCut | rpoPopupCopy | rpoPopupPaste | rpoPopupFont | rpoPopupBullet |
                                           rpoPopupParagraph);
        EXPECT_TRUE(text.WantTabs());
        EXPECT_FALSE(text.HideSelection());
        EXPECT_EQ(text.ScrollBars(), TwwCustomRichEdit::TScrollStyle::ssVertical);
        EXPECT_EQ(text.GutterWidth(), 6);
        EXPECT_EQ(text.defaultFont().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_FALSE(text.ReadOnly());
        // Centred in the work area at its designed size.
        const QRect area = form.screen()->availableGeometry();
        EXPECT_EQ(form.size(), QSize(TwwRichEditForm::designedWidth, TwwRichEditForm::designedHeight));
        EXPECT_EQ(form.x(), area.left() + (area.width() - form.width()) / 2);
        EXPECT_EQ(form.y(), area.top() + (area.height() - form.height()) / 2);
        // The control's own state is untouched by the copy.
        EXPECT_FALSE(edit->isModified());
        EXPECT_EQ(table->State(), dsBrowse);
        form.reject();
    });
    // A given place and size are kept.
    edit->setEditorPosition(TwwFormPosition{20, 30, 700, 500});
    withEditor(*edit, [](TwwRichEditForm& form, Ui::TwwRichEditForm&) {
        EXPECT_EQ(form.pos(), QPoint(20, 30));
        EXPECT_EQ(form.size(), QSize(700, 500));
        form.reject();
    });
}

TEST_F(OpenEditorTest, SaveAndExitWritesAChangedTextIntoTheField)
{
    open({"{\\rtf1\\ansi old text}", "{\\rtf1\\ansi other}"});
    EXPECT_TRUE(withEditor(*edit, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        form.RichEdit1->setSelection(0, 3);
        QTest::keyClicks(form.RichEdit1, QStringLiteral("new"));
        form.RichEdit1->setSelection(0, 3);
        ui.BoldButton->click();
        ui.SaveExit1->trigger();
    }));
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(edit->text(), QStringLiteral("new text"));
    EXPECT_TRUE(edit->isModified());
    table->Post();
    EXPECT_EQ(table->State(), dsBrowse);
    RichEdit storedText;
    storedText.streamIn(stored(), RichEdit::Stream::Rtf);
    EXPECT_EQ(storedText.text(), QStringLiteral("new text"));
    storedText.setSelection(0, 3);
    EXPECT_TRUE(storedText.selectionCharFormat().bold);
    EXPECT_TRUE(errors.messages().isEmpty()) << errors.messages().join('\n').toStdString();
}

TEST_F(OpenEditorTest, AnUnchangedTextWritesNothingButTheMarginsComeBack)
{
    open({"{\\rtf1\\ansi as it was}"});
    const QByteArray before = stored();
    EXPECT_TRUE(withEditor(*edit, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        form.RichEdit1->setPrintMargins(TwwPrintMargins{3, 3, 3, 3});
        form.RichEdit1->setPrintPageSize(9);
        ui.SaveExit1->trigger();
    }));
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(edit->isModified());
    EXPECT_EQ(edit->PrintMargins().Left, 3.0);
    EXPECT_EQ(edit->PrintPageSize(), 9);

    // Leaving otherwise takes nothing back, margins included.
    EXPECT_FALSE(withEditor(*edit, [](TwwRichEditForm& form, Ui::TwwRichEditForm&) {
        form.RichEdit1->setPrintMargins(TwwPrintMargins{5, 5, 5, 5});
        form.reject();
    }));
    EXPECT_EQ(edit->PrintMargins().Left, 3.0);
}

TEST_F(OpenEditorTest, EscapeOnAChangedTextAsksAndNoDiscards)
{
    open({"{\\rtf1\\ansi keep this}"});
    const QByteArray before = stored();
    MessageDlgScript script({mrNo});
    EXPECT_FALSE(withEditor(*edit, [](TwwRichEditForm& form, Ui::TwwRichEditForm&) {
        form.RichEdit1->setSelection(0, 0);
        QTest::keyClicks(form.RichEdit1, QStringLiteral("lose "));
        pressKey(form, Qt::Key_Escape);
    }));
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(edit->text(), QStringLiteral("keep this"));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(table->State(), dsBrowse);
}

TEST_F(OpenEditorTest, AReadOnlyTableOpensTheEditorReadOnly)
{
    open({"{\\rtf1\\ansi look only}"}, true);
    EXPECT_FALSE(withEditor(*edit, [](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        EXPECT_TRUE(form.RichEdit1->ReadOnly());
        EXPECT_FALSE(ui.SaveExit1->isVisible());
        EXPECT_EQ(form.RichEdit1->text(), QStringLiteral("look only"));
        pressKey(form, Qt::Key_Escape);
    }));
}

// "Save and Exit" on a row that cannot be edited (another program holds it)
// shows the error and leaves the window open with the typed text: the user
// may try again, or save the text to a file.
TEST_F(OpenEditorTest, ARowThatCannotBeEditedKeepsTheEditorOpenWithItsText)
{
    open({"{\\rtf1\\ansi held elsewhere}"});
    bool held = true;
    table->BeforeEdit = [&held](TwwTable*) {
        if (held)
            throw Exception("The row is being edited in another program");
    };
    bool stillOpen = false;
    QString kept;
    QStringList shown;
    EXPECT_TRUE(withEditor(*edit, [&](TwwRichEditForm& form, Ui::TwwRichEditForm& ui) {
        form.RichEdit1->setSelection(0, 0);
        QTest::keyClicks(form.RichEdit1, QStringLiteral("typed "));
        ui.SaveExit1->trigger();
        QApplication::processEvents();
        stillOpen = form.isVisible();
        kept = form.RichEdit1->text();
        shown = errors.messages();
        // The other program lets the row go: the next try stores the text.
        held = false;
        ui.SaveExit1->trigger();
    }));
    EXPECT_TRUE(stillOpen) << "the window is gone";
    EXPECT_EQ(kept, QStringLiteral("typed held elsewhere"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("The row is being edited in another program")});
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(edit->text(), QStringLiteral("typed held elsewhere"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OpenEditorTest, F2AndTheMenusEditItemOpenTheEditorOnlyWithTheirOption)
{
    open({"{\\rtf1\\ansi the text}"});
    edit->setPopupOptions(edit->PopupOptions() | rpoPopupEdit);
    int opened = 0;
    const auto count = [&opened] {
        whenModal<TwwRichEditForm>([&opened](TwwRichEditForm& form) {
            ++opened;
            form.reject();
        });
    };
    count();
    key(Qt::Key_F2);
    count();
    edit->PreparePopupMenu();
    edit->PopupMenu()->editItem()->trigger();
    EXPECT_EQ(opened, 2);

    edit->setPopupOptions(edit->PopupOptions() & ~TwwRichEditPopupOptions(rpoPopupEdit));
    key(Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(edit->text(), QStringLiteral("the text"));
}

}  // namespace
