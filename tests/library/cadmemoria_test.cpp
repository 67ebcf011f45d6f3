// The register window: its layout, the table it owns, its handlers.
#include "library/cadmemoria.h"
#include "dbcontrols/locate/locatefieldvalue.h"
#include "dataset/field.h"
#include "dataset/wwdbedit.h"
#include "dataset/wwtable.h"
#include "library/textstable.h"
#include "dbcontrols/grid/wwdbgrid.h"
#include "dbcontrols/navigator/wwdbnavigator.h"
#include "dbcontrols/navigator/wwnavbutton.h"
#include "dbcontrols/search/wwlookupdlg.h"
#include "dbcontrols/wwrecorddialogs.h"
#include "dbcontrols/search/wwsearchdialog.h"
#include "memorize/telamemoria.h"
#include "ui_telamemoria.h"
#include "platform/ui/messagedlg.h"
#include "study/studytext.h"
#include "study/telaestudo.h"
#include "ui_telaestudo.h"
#include "platform/core/exception.h"
#include "richtext/wwdbrichedit.h"
#include "richtext/wwricheditform.h"
#include "ui_wwricheditform.h"
#include "platform/storage/common/storage.h"
#include "tests/dbcontrols/navigator/standindialog.h"
#include "tests/support/errorrecorder.h"
#include "tests/support/modalscript.h"
#include "tests/support/probe.h"
#include "tests/support/qtprinters.h"
#include "tests/support/tempdir.h"
#include "ui_cadmemoria.h"

#include <QClipboard>
#include <QLabel>
#include <QTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using ::testing::HasSubstr;

namespace {

// The alias "Tessalind" over a directory of the test's own.
class CadMemoriaTest : public ::testing::Test {
protected:
    // Each test gets the alias Tessalind over its own temporary directory, through the engine.ini
    // that TESSALIND_ENGINE_CONFIG names. No table is made here, so a test must call makeTable or
    // makeTexts before open, and one that does not meets the engine's missing-table error.
    void SetUp() override
    {
        registerRecordDialogs();
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        // The variable and the file only need to be in place before a TCadMemoria is constructed,
        // which is when the alias is looked up, as the creation-failure test shows.
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTessalind=" << dir.path() << "\n";
    }
    void TearDown() override { ::unsetenv("TESSALIND_ENGINE_CONFIG"); }
    // Rows are numbered from 1, so makeTable(2) gives "Título 1", "Autor 1", ... and "Título 2",
    // .... Every text is "{\\rtf1 x}", which the editor shows as "x". makeTable(0) leaves an empty
    // table, which the empty-table tests need.
    void makeTable(int rows)
    {
        std::vector<std::vector<storage::Value>> texts;
        for (int i = 1; i <= rows; ++i) {
            const std::string n = std::to_string(i);
            // The five values follow the order makeTexts expects: title, author, subject, first
            // line, text.
            texts.push_back({"Título " + n, "Autor " + n, "Assunto " + n, "Linha " + n, "{\\rtf1 x}"});
        }
        makeTexts(texts);
    }
    // A table of the given texts (title, author, subject, first line, text),
    // in order; their row ids.
    std::vector<storage::RowId> makeTexts(const std::vector<std::vector<storage::Value>>& rows)
    {
        // The table is created under the alias, then opened read-write, and the rows are inserted
        // one by one in the given order.
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable("Tessalind", "Memorizar.DB", TextsTable::schema());
        auto table = engine.openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadWrite);
        std::vector<storage::RowId> ids;
        for (const std::vector<storage::Value>& row : rows)
            ids.push_back(table->insert(std::nullopt, row));
        // The ids line up with the rows given, so front() is the first text's id.
        return ids;
    }
    // Showing and activating the window, then running pending events, lets its opening work finish
    // before the test looks: the first row is loaded and the text is focused and all selected. The
    // caller owns the returned window.
    std::unique_ptr<TCadMemoria> open()
    {
        auto window = std::make_unique<TCadMemoria>(nullptr);
        window->show();
        window->activateWindow();
        QApplication::processEvents();
        return window;
    }

    TempDir dir;
};

TEST_F(CadMemoriaTest, ControlsSitWhereTheLayoutPutsThem)
{
    makeTable(2);
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Acesso ao Textos para Memorização"));
    EXPECT_EQ(window->size(), QSize(1002, 683));
    struct Place {
        const char* name;
        QRect geometry;
    };
    // Each rectangle is x, y, width, height in the parent's coordinates, as QWidget::geometry
    // reports them. ASSERT_NE stops at the first name findChild cannot find.
    for (const Place& p : {Place{"Panel1", {4, 6, 997, 627}}, Place{"Bevel2", {7, 2, 346, 607}},
                           Place{"Bevel1", {360, 4, 625, 613}}, Place{"Label1", {13, 16, 39, 14}},
                           Place{"DBEdit1", {64, 8, 280, 21}}, Place{"Label2", {15, 43, 31, 14}},
                           Place{"DBEdit2", {64, 36, 280, 21}}, Place{"Label3", {15, 71, 47, 14}},
                           Place{"DBEdit3", {64, 64, 280, 21}}, Place{"Bevel3", {8, 96, 311, 3}},
                           Place{"Label4", {71, 111, 171, 14}}, Place{"DBEdit4", {12, 144, 335, 21}},
                           Place{"Bevel4", {8, 184, 312, 3}}, Place{"wwDBGrid1", {13, 192, 332, 353}}, Place{"Panel2", {64, 556, 185, 41}},
                           Place{"SpeedButton1", {2, 3, 180, 35}}, Place{"EditaTexto", {368, 13, 609, 595}}, Place{"BitBtn1", {886, 645, 108, 31}},
                           Place{"Panel3", {237, 644, 466, 33}}, Place{"wwDBNavigator1", {9, 4, 450, 25}}}) {
        const QWidget* w = window->findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        // The navigator's width follows its button count, so here only its top-left corner is
        // checked. The exact 450 width is checked where all eighteen buttons are known to exist.
        if (std::string(p.name) != "wwDBNavigator1")  // the navigator sizes itself to its buttons
            EXPECT_EQ(w->geometry(), p.geometry) << p.name;
        else
            EXPECT_EQ(w->pos(), p.geometry.topLeft());
    }
    const Ui::TCadMemoria& ui = *window->controls();
    EXPECT_EQ(ui.Label1->text(), QStringLiteral("TÍTULO"));
    EXPECT_EQ(ui.Label4->text(), QStringLiteral("Referência da 1ª Linha do Texto"));
    // The ampersand gives the button Alt+M, and with NoFocus a click on it leaves keyboard focus
    // where it was.
    EXPECT_EQ(ui.SpeedButton1->text(), QStringLiteral("&Memorizar"));
    EXPECT_EQ(ui.SpeedButton1->toolTip(), QStringLiteral("Acesso ao processo de memorização do Texto selecionado"));
    EXPECT_EQ(ui.SpeedButton1->focusPolicy(), Qt::NoFocus);
    // The trailing space in "&Retornar " is part of the expected text.
    EXPECT_EQ(ui.BitBtn1->text(), QStringLiteral("&Retornar "));
    EXPECT_TRUE(ui.BitBtn1->toolTip().isEmpty());
}

TEST_F(CadMemoriaTest, TheEditsShowTheFirstRowAndTakeAtMostTheFieldSizes)
{
    makeTable(3);
    auto window = open();
    const Ui::TCadMemoria& ui = *window->controls();
    EXPECT_EQ(ui.DBEdit1->text(), QStringLiteral("Título 1"));
    EXPECT_EQ(ui.DBEdit2->text(), QStringLiteral("Autor 1"));
    EXPECT_EQ(ui.DBEdit3->text(), QStringLiteral("Assunto 1"));
    EXPECT_EQ(ui.DBEdit4->text(), QStringLiteral("Linha 1"));
    // The caps 50, 40, 25 and 70 limit typing in the title, author, subject and first-line edits
    // to those lengths.
    EXPECT_EQ(ui.DBEdit1->maxLength(), 50);
    EXPECT_EQ(ui.DBEdit2->maxLength(), 40);
    EXPECT_EQ(ui.DBEdit3->maxLength(), 25);
    EXPECT_EQ(ui.DBEdit4->maxLength(), 70);
    EXPECT_EQ(window->TabMemoria->objectName(), QStringLiteral("TabMemoria"));
    // RecNo counts from 1, so the first row reads 1.
    EXPECT_EQ(window->TabMemoria->RecNo(), 1);
}

TEST_F(CadMemoriaTest, TheTextShowsItsRowAllSelectedAfterOpeningMovesAndPosts)
{
    // The first text is RTF, and the edit shows only its words, "Negrito primeiro", keeping the
    // bold group as formatting. The second is a plain string with no RTF header and shows as it
    // is.
    makeTexts({{"Um", "A", "S", "L", "{\\rtf1\\ansi {\\b Negrito} primeiro\\par}"},
               {"Dois", "A", "S", "L", "segundo texto"}});
    auto window = open();
    TwwDBRichEdit* text = window->controls()->EditaTexto;
    EXPECT_TRUE(text->hasFocus());
    EXPECT_EQ(text->text(), QStringLiteral("Negrito primeiro"));
    EXPECT_TRUE(text->selectionCharFormat().bold) << "the first word is bold";
    // All selected means the selection starts at 0 and spans the whole text. Each step below first
    // breaks the selection by hand, so the check proves the step itself selected everything again.
    const auto allSelected = [&] { return text->selStart() == 0 && text->selLength() == text->textLength(); };
    EXPECT_TRUE(allSelected());
    // setSelection takes a start and a length, so (2, 0) is a bare caret after the second
    // character.
    text->setSelection(2, 0);
    window->TabMemoria->Next();
    EXPECT_EQ(text->text(), QStringLiteral("segundo texto"));  // a plain-text field reads as plain text
    EXPECT_TRUE(allSelected());
    window->controls()->DBEdit2->setFocus();
    // A key typed in the author puts the row in edit state, so Post below has a change to store.
    // The check after it shows a post selects again, not only a move.
    QTest::keyClicks(window->controls()->DBEdit2, "B");
    text->setSelection(1, 0);
    window->TabMemoria->Post();
    EXPECT_TRUE(allSelected());
    EXPECT_EQ(text->MeasurementUnits(), TwwMeasurementUnits::muCentimeters);
    EXPECT_EQ(text->EditorCaption(), QStringLiteral("Inserção/Alteração/Edição de Textos para memorização"));
    EXPECT_EQ(text->toolTip(), QStringLiteral("Dê um  duplo Click na caixa do Texto para acessar o editor"));
}

// A text longer than the view opens all selected on its first lines, and
// every move shows the next text from its beginning too.
TEST_F(CadMemoriaTest, ALongTextShowsItsBeginningAllSelected)
{
    // 300 paragraphs make a text much taller than the edit's 595-pixel height, so showing its
    // beginning needs the view back at the top.
    std::string verses = "{\\rtf1\\ansi ";
    for (int i = 1; i <= 300; ++i)
        verses += "Verso " + std::to_string(i) + "\\par ";
    verses += "}";
    makeTexts({{"Um", "A", "S", "L", verses}, {"Dois", "A", "S", "L", verses}});
    auto window = open();
    TwwDBRichEdit* text = window->controls()->EditaTexto;
    // Pass 0 checks the text as the window opens, pass 1 the second row after Next. Both rows hold
    // the same long text, so pass 1 only holds if the move reset the view and the selection.
    for (int move = 0; move < 2; ++move) {
        SCOPED_TRACE(move);
        EXPECT_EQ(text->selStart(), 0);
        EXPECT_EQ(text->selLength(), text->textLength());
        // The first character's rectangle having its centre inside the viewport means the view is
        // scrolled to the top.
        const QRect first = text->positionRect(0);
        EXPECT_TRUE(text->viewport()->rect().contains(first.center())) << "the first line is out of view";
        window->TabMemoria->Next();
        QApplication::processEvents();
    }
}

// A text reached through the locate dialog is shown without being selected
// (its final move tells nobody it scrolled); the next move selects again.
TEST_F(CadMemoriaTest, ATextReachedByTheLocateDialogIsNotSelectedUntilTheNextMove)
{
    makeTexts({{"Um", "Ana", "S", "L", "{\\rtf1\\ansi primeiro texto\\par}"},
               {"Dois", "Bia", "S", "L", "{\\rtf1\\ansi segundo {\\b texto}\\par}"},
               {"Tres", "Caio", "S", "L", "{\\rtf1\\ansi terceiro texto\\par}"}});
    auto window = open();
    TwwDBRichEdit* text = window->controls()->EditaTexto;
    // Here "selected" needs a non-empty selection covering the whole text, so a bare caret at 0
    // does not count.
    const auto allSelected = [&] { return text->selLength() > 0 && text->selLength() == text->textLength(); };
    ASSERT_TRUE(allSelected());

    struct Case {
        const char* field;
        const char* value;
        TwwLocateMatchType match;
        const char* shown;
    };
    // The first case finds "SEGUNDO" anywhere in the text, although the stored words are lower
    // case, and lands on the second row. The second case finds "cai" at the start of the author
    // "Caio" and moves on to the third row.
    for (const Case& c : {Case{"Texto", "SEGUNDO", mtPartialMatchAny, "segundo texto"},
                          Case{"Autor", "cai", mtPartialMatchStart, "terceiro texto"}}) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(LocateFieldValue(window->TabMemoria, QString::fromLatin1(c.field), QString::fromUtf8(c.value),
                                     c.match, false, true));
        // Bold markup is not part of what the edit reports, so the second row reads "segundo
        // texto".
        EXPECT_EQ(text->text(), QString::fromUtf8(c.shown));
        EXPECT_FALSE(allSelected());
    }
    // Prior is an ordinary move from the third row back to the second, and it selects the whole
    // text again.
    window->TabMemoria->Prior();
    EXPECT_EQ(text->text(), QStringLiteral("segundo texto"));
    EXPECT_TRUE(allSelected());

    // A search that finds nothing goes back to the record it started on, and
    // that move selects the text again.
    text->setSelection(1, 0);
    // With the caret at 1 and nothing selected, a search that finds nothing returns false and goes
    // back to the second row. That return move selects the text again.
    EXPECT_FALSE(LocateFieldValue(window->TabMemoria, QStringLiteral("Texto"), QStringLiteral("nada"), mtPartialMatchAny,
                                  false, true));
    EXPECT_EQ(text->text(), QStringLiteral("segundo texto"));
    EXPECT_TRUE(allSelected());
}

TEST_F(CadMemoriaTest, TypingIntoTheTextEditsTheRowAndMovingAwayStoresIt)
{
    makeTable(2);
    auto window = open();
    TwwDBRichEdit* text = window->controls()->EditaTexto;
    text->setSelection(0, 0);
    // Typing at position 0 puts "Novo " before "x" and puts the table in edit state. Next stores
    // the change before moving, and First comes back to show the stored row.
    QTest::keyClicks(text, "Novo ");
    EXPECT_EQ(window->TabMemoria->State(), dsEdit);
    window->TabMemoria->Next();
    window->TabMemoria->First();
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("Novo "))) << text->text().toStdString();
    // The row is read back through the engine rather than the window. values[4] is the fifth
    // column, the text.
    auto table = storage::Engine::instance().openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadOnly);
    EXPECT_THAT(*table->first()->values[4], HasSubstr("Novo "));
}

TEST_F(CadMemoriaTest, ADoubleClickOrF2OnTheTextOpensTheEditorAndItsSavedTextIsStored)
{
    makeTable(2);
    auto window = open();
    TwwDBRichEdit* text = window->controls()->EditaTexto;
    text->setFocus();
    QString caption;
    bool readOnly = true;
    // whenModal's callback runs while the editor is up. The editor is modal, so the double click
    // below returns only after the callback has closed it, and the checks after it see the result.
    whenModal<TwwRichEditForm>([&](TwwRichEditForm& editor) {
        caption = editor.windowTitle();
        readOnly = editor.RichEdit1->ReadOnly();
        EXPECT_EQ(editor.RichEdit1->MeasurementUnits(), TwwMeasurementUnits::muCentimeters);
        // The editor gets the plain words "x" of the row's "{\\rtf1 x}".
        EXPECT_EQ(editor.RichEdit1->text(), QStringLiteral("x"));
        editor.RichEdit1->selectAll();
        // Everything is made bold, then SaveExit1 hands the text back and closes the editor.
        editor.controls()->BoldButton->click();
        editor.controls()->SaveExit1->trigger();
    });
    // The double click lands two pixels right of the first character's centre, on the viewport,
    // which is the widget that receives mouse events.
    QTest::mouseDClick(text->viewport(), Qt::LeftButton, {}, text->positionRect(0).center() + QPoint(2, 0));
    EXPECT_EQ(caption, QStringLiteral("Inserção/Alteração/Edição de Textos para memorização"));
    EXPECT_FALSE(readOnly);
    // Saving from the editor leaves the row in edit state. Only Post writes it, and after that the
    // stored RTF carries the bold control word \\b.
    EXPECT_EQ(window->TabMemoria->State(), dsEdit);
    text->setSelection(0, 1);
    EXPECT_TRUE(text->selectionCharFormat().bold);
    window->TabMemoria->Post();
    {
        // The inner scope ends this handle's lifetime before the F2 part goes on.
        auto table = storage::Engine::instance().openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadOnly);
        EXPECT_THAT(*table->first()->values[4], HasSubstr("\\b"));
    }

    // F2 opens it too; leaving it unchanged writes nothing.
    int opened = 0;
    // Escape closes the editor with no change, so the row stays in browse state. opened proves F2
    // opened it exactly once.
    whenModal<TwwRichEditForm>([&](TwwRichEditForm& editor) {
        ++opened;
        QTest::keyClick(editor.RichEdit1, Qt::Key_Escape);
    });
    QTest::keyClick(text, Qt::Key_F2);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(window->TabMemoria->State(), dsBrowse);
}

// Another program holds the row: F2, typing and Ctrl+S show the error and
// keep the editor open with the typed text; once the other program lets the
// row go, Ctrl+S again stores it.
TEST_F(CadMemoriaTest, TheEditorStaysOpenWithItsTextWhileAnotherProgramHoldsTheRow)
{
    // With only one row, first is the id of the row the window opens on.
    const storage::RowId first = makeTexts({{"Um", "A", "S", "L", "{\\rtf1\\ansi texto guardado\\par}"}}).front();
    auto window = open();
    TwwDBRichEdit* text = window->controls()->EditaTexto;
    // A helper process is given the directory, table and row id, and it answers "locked" once it
    // holds the row. The test waits for that line, so the row is taken before F2 opens the editor.
    Probe other({"hold", dir.path(), "Memorizar.DB", std::to_string(first)});
    ASSERT_EQ(other.readLine(), "locked");
    // ErrorRecorder gathers the error messages the window shows. shown copies them right after the
    // first save.
    ErrorRecorder errors;
    bool stillOpen = false;
    QString kept;
    QStringList shown;
    whenModal<TwwRichEditForm>([&](TwwRichEditForm& editor) {
        // The editor is made the active window so that Ctrl+S, sent to its rich edit, reaches the
        // editor's shortcut.
        QApplication::setActiveWindow(&editor);
        editor.RichEdit1->setSelection(0, 0);
        QTest::keyClicks(editor.RichEdit1, "Novo ");
        // This first save fails on the held row. Visibility, text and messages are captured at
        // that moment.
        QTest::keyClick(editor.RichEdit1, Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
        stillOpen = editor.isVisible();
        kept = editor.RichEdit1->text();
        shown = errors.messages();
        // Closing the helper's input lets it end and let the row go. Waiting for it means the row
        // is free before the second Ctrl+S stores the text.
        other.closeInput();
        other.wait();
        QTest::keyClick(editor.RichEdit1, Qt::Key_S, Qt::ControlModifier);
        // If the second save did not close the editor, it is rejected here so that the F2 call
        // below returns and the checks can report.
        if (editor.isVisible())
            editor.done(QDialog::Rejected);
    });
    text->setFocus();
    QTest::keyClick(text, Qt::Key_F2);
    EXPECT_TRUE(stillOpen) << "the editor closed and its text was lost";
    // "Novo " was typed at the start of "texto guardado".
    EXPECT_EQ(kept, QStringLiteral("Novo texto guardado"));
    EXPECT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    // The saved text sits in the row, still in edit state, and Post writes it now that nobody
    // holds the row.
    EXPECT_EQ(window->TabMemoria->State(), dsEdit);
    EXPECT_EQ(text->text(), QStringLiteral("Novo texto guardado"));
    window->TabMemoria->Post();
    auto table = storage::Engine::instance().openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadOnly);
    EXPECT_THAT(*table->first()->values[4], HasSubstr("Novo texto guardado"));
}

// Presses "&Memorizar" and answers with the text the memorization window
// shows, closing it at once; "<none>" when no window came.
QString memorize(TCadMemoria& window)
{
    QString shown = QStringLiteral("<none>");
    QTimer::singleShot(0, [&] {
        if (auto* drill = qobject_cast<TTelaMemoria*>(QApplication::activeModalWidget())) {
            shown = drill->controls()->RichEdit1->text();
            drill->close();
        }
    });
    window.controls()->SpeedButton1->click();
    // Pending deleteLater deletions run here, so whatever the closed window released is gone
    // before the caller checks TelaMemoria.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return shown;
}

TEST_F(CadMemoriaTest, MemorizarHandsTheSelectionToANewMemorizationWindow)
{
    // The RTF holds a bold "Minha  terra" with two spaces, then a second paragraph "tem
    // palmeiras".
    makeTexts({{"Um", "A", "S", "L", "{\\rtf1\\ansi {\\b Minha  terra}\\par tem palmeiras\\par}"}});
    auto window = open();
    TwwDBRichEdit* text = window->controls()->EditaTexto;
    // Right after opening the whole text goes, formatting dropped and runs of
    // spaces collapsed.
    EXPECT_EQ(memorize(*window), QStringLiteral("Minha terra\r\ntem palmeiras"));
    // Paragraphs reach the memorization window joined by "\r\n", with the two spaces as one. Once
    // the window has closed, the global TelaMemoria is null again.
    EXPECT_EQ(TelaMemoria, nullptr) << "released with its showing";
    // A paragraph selected by hand goes alone.
    text->setSelection(13, 13);
    // In the edit the two spaces stay. So "Minha  terra" takes positions 0 to 11 and the paragraph
    // break takes 12. "tem palmeiras" starts at 13 and is 13 characters long, hence the selection
    // (13, 13).
    EXPECT_EQ(memorize(*window), QStringLiteral("tem palmeiras"));
    // A text being changed goes as changed, and the row stays in edit state.
    text->setSelection(0, 0);
    // Typing at the start puts the row in edit state without posting it.
    QTest::keyClicks(text, "Ah ");
    // AfterScroll is called directly with the table as sender. It selects everything as a move
    // would, but without leaving the row, so the unposted text is what goes.
    window->TabMemoria->AfterScroll(window->TabMemoria);  // select all, as a move would
    EXPECT_EQ(memorize(*window), QStringLiteral("Ah Minha terra\r\ntem palmeiras"));
    // Handing the text over neither posts nor cancels the edit.
    EXPECT_EQ(window->TabMemoria->State(), dsEdit);
}

// With nothing selected the whole text goes, never what the clipboard held
// (an earlier text, or what another program copied); the caret stays.
TEST_F(CadMemoriaTest, MemorizarWithNothingSelectedHandsTheWholeText)
{
    makeTexts({{"Um", "Ana", "S", "L", "{\\rtf1\\ansi primeiro texto\\par}"},
               {"Dois", "Bia", "S", "L", "{\\rtf1\\ansi segundo {\\b texto}\\par}"}});
    auto window = open();
    TwwDBRichEdit* text = window->controls()->EditaTexto;
    // A click into the text.
    QApplication::clipboard()->setText(QStringLiteral("senha copiada em outro programa"));
    // A caret at 3 with no selection stands for a click into the text. The clipboard was filled
    // first, so a handler that read it would hand over the wrong words.
    text->setSelection(3, 0);
    EXPECT_EQ(memorize(*window), QStringLiteral("primeiro texto"));
    // After the memorization window closes, the caret is back at 3 with nothing selected.
    EXPECT_EQ(text->selStart(), 3);
    EXPECT_EQ(text->selLength(), 0);
    // A text the locate dialog found, shown unselected.
    QApplication::clipboard()->setText(QStringLiteral("senha copiada em outro programa"));
    // An exact match on the author "Bia" moves to the second row. The locate path leaves its text
    // unselected, which the assert below confirms before memorizing.
    ASSERT_TRUE(LocateFieldValue(window->TabMemoria, QStringLiteral("Autor"), QStringLiteral("Bia"),
                                 mtExactMatch, false, true));
    ASSERT_EQ(text->selLength(), 0);
    // The bold "texto" arrives as plain words.
    EXPECT_EQ(memorize(*window), QStringLiteral("segundo texto"));
}

// "Estudar" opens the study window on the current text itself, whatever the
// clipboard holds or the selection is; the person's practice goes into a
// data directory of the test's own.
struct StudyOpened {
    QString caption;
    QString text;
    bool recorded = false;
};
StudyOpened study(TCadMemoria& window, bool byKey)
{
    // The callback reads the study window's caption and text, and whether its progress label says
    // the practice will not be recorded, then closes it. byKey chooses Alt+E on the register
    // window over a click on SpeedButton2.
    StudyOpened opened;
    bool seen = false;
    whenModal<TTelaEstudo>([&](TTelaEstudo& study) {
        opened.caption = study.windowTitle();
        opened.text = study.controls()->TextoEstudo->text();
        opened.recorded = !study.controls()->Progresso->text().contains(QStringLiteral("não será registrado"));
        seen = true;
        study.close();
    });
    if (byKey)
        QTest::keyClick(&window, Qt::Key_E, Qt::AltModifier);
    else
        window.controls()->SpeedButton2->click();
    // qWaitFor uses its default timeout. seen stays false if no study window opened, which fails
    // the check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return opened;
}

TEST_F(CadMemoriaTest, EstudarOpensTheStudyWindowOnTheCurrentText)
{
    ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    // XDG_DATA_HOME, set just above, points into the temporary directory, so the practice recorded
    // here lands there.
    makeTexts({{"Um", "Ana", "S", "L", "{\\rtf1\\ansi primeiro texto\\par}"},
               {"Dois", "Bia", "S", "L", "{\\rtf1\\ansi segundo {\\b texto}\\par}"}});
    auto window = open();
    QApplication::clipboard()->setText(QStringLiteral("senha copiada em outro programa"));
    window->TabMemoria->Next();
    // The second row is current, with a bare caret at 2 and a foreign string on the clipboard. The
    // study window must still get the whole current text.
    window->controls()->EditaTexto->setSelection(2, 0);
    const StudyOpened opened = study(*window, true);
    // The caption joins the title and the author with an em dash.
    EXPECT_EQ(opened.caption, QStringLiteral("Estudo: Dois — Bia"));
    EXPECT_EQ(opened.text, QStringLiteral("segundo texto"));
    EXPECT_TRUE(opened.recorded);
    EXPECT_EQ(TelaEstudo, nullptr) << "released with its showing";
    // Opening the study window leaves the clipboard as it was.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("senha copiada em outro programa"));
    // A new text, not stored yet: studied as typed, not recorded.
    window->TabMemoria->Append();
    QTest::keyClicks(window->controls()->DBEdit1, "Novo");
    window->controls()->EditaTexto->setFocus();
    QTest::keyClicks(window->controls()->EditaTexto, "ainda por gravar");
    const StudyOpened draft = study(*window, false);
    EXPECT_EQ(draft.caption, QStringLiteral("Estudo: Novo"));
    EXPECT_EQ(draft.text, QStringLiteral("ainda por gravar"));
    // A row not yet stored is studied without recording, and opening the study window leaves the
    // row in insert state.
    EXPECT_FALSE(draft.recorded);
    EXPECT_EQ(window->TabMemoria->State(), dsInsert);
    ::unsetenv("XDG_DATA_HOME");
}

TEST_F(CadMemoriaTest, EstudarSitsBesideMemorizarAndMovesNoControl)
{
    makeTable(1);
    auto window = open();
    const Ui::TCadMemoria& ui = *window->controls();
    // Panel4 starts at x 253, four pixels right of Panel2, which ends at 64 + 185 = 249. It lies
    // inside Bevel2, which spans x 7 to 353 and y 2 to 609. SpeedButton2 has the same 2, 3 inset
    // in it that SpeedButton1 has in Panel2.
    EXPECT_EQ(ui.Panel4->geometry(), QRect(253, 556, 92, 41));
    EXPECT_EQ(ui.SpeedButton2->geometry(), QRect(2, 3, 88, 35));
    EXPECT_EQ(ui.SpeedButton2->text(), QStringLiteral("&Estudar"));
    EXPECT_EQ(ui.SpeedButton2->focusPolicy(), Qt::NoFocus);
    // Within the left column's frame, clear of every control of the layout.
    EXPECT_TRUE(ui.Bevel2->geometry().contains(ui.Panel4->geometry()));
    for (QWidget* other : std::initializer_list<QWidget*>{ui.Panel2, ui.wwDBGrid1, ui.EditaTexto, ui.DBEdit4})
        EXPECT_FALSE(other->geometry().intersects(ui.Panel4->geometry())) << other->objectName().toStdString();
    // Alt+E is the button's own in this window.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // Any other button whose text held "&E", in either case, would compete for Alt+E.
        if (b != ui.SpeedButton2) {
            EXPECT_FALSE(b->text().contains(QStringLiteral("&E"), Qt::CaseInsensitive)) << b->objectName().toStdString();
        }
    }
}

TEST_F(CadMemoriaTest, EstudarOnAnEmptyTableSaysThereIsNothingToStudy)
{
    makeTable(0);
    auto window = open();
    // MessageDlgScript records the message dialogs asked for. Exactly one, with this text, is
    // expected, and no study window may exist afterwards.
    MessageDlgScript script;
    window->controls()->SpeedButton2->click();
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.requests()[0].text, QStringLiteral("Não há texto para estudar: acrescente um texto à biblioteca."));
    EXPECT_EQ(TelaEstudo, nullptr);
}

TEST_F(CadMemoriaTest, MemorizarOnAnEmptyTableOpensTheWindowOnNothing)
{
    makeTable(0);
    auto window = open();
    QApplication::clipboard()->setText(QStringLiteral("texto anterior"));
    EXPECT_EQ(memorize(*window), QString());
}

// A chord no shortcut takes types nothing and starts no edit: Alt+D (the
// main window's menu letter) on the text, selected whole as it opens, Alt+Q
// in the author, Alt+S in "Vezes" while "Sumir Palavras" is disabled.
TEST_F(CadMemoriaTest, AStrayChordTypesNothingInTheRegisterOrTheMemorizationWindow)
{
    makeTable(2);
    auto window = open();
    const Ui::TCadMemoria& ui = *window->controls();
    const QString text = ui.EditaTexto->text();
    ASSERT_TRUE(ui.EditaTexto->hasFocus());
    // Alt+D goes to whichever widget has the focus. The text is fully selected, so any letter
    // typed would replace it, and the comparison would fail at once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(ui.EditaTexto->text(), text);
    ui.DBEdit2->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(ui.DBEdit2->text(), QStringLiteral("Autor 1"));
    // Alt+Q in the author leaves "Autor 1" and keeps the table in browse state.
    EXPECT_EQ(window->TabMemoria->State(), dsBrowse);

    QString vezes;
    // The timer runs inside the modal loop of the memorization window that the click below opens.
    // If none is active, it does nothing, and vezes stays empty, which fails the check.
    QTimer::singleShot(0, [&] {
        auto* drill = qobject_cast<TTelaMemoria*>(QApplication::activeModalWidget());
        if (!drill)
            return;
        // With this button disabled as during a press, Alt+S reaches Vezes with no enabled button
        // to take it, and Vezes must keep its value 5.
        drill->controls()->SpeedButton1->setEnabled(false);  // as during a press
        drill->controls()->Vezes->setFocus();
        QTest::keyClick(drill->controls()->Vezes, Qt::Key_S, Qt::AltModifier);
        vezes = drill->controls()->Vezes->text();
        drill->close();
    });
    ui.SpeedButton1->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(vezes, QStringLiteral("5"));
}

TEST_F(CadMemoriaTest, TheGridListsTheFiveFieldsWithTheirTitles)
{
    makeTable(2);
    auto window = open();
    const TwwDBGrid* grid = window->controls()->wwDBGrid1;
    QStringList titles;
    for (int c = 0; c < grid->columnCount(); ++c)
        titles << grid->columnTitle(c);
    // The titles are the field names as stored, not the captions of the labels above the edits.
    EXPECT_EQ(titles, (QStringList{"Titulo", "Autor", "Assunto", "PrimeiraLinha", "Texto"}));
    EXPECT_EQ(grid->TitleColor(), QColor(0, 0, 160));
    EXPECT_EQ(grid->DataSet(), window->TabMemoria);
    // The thumb stands for the current row: at the top on the first row.
    const QScrollBar* bar = grid->verticalScrollBar();
    // The scroll bar follows the current row: at its minimum on the first row and at its maximum
    // after Last. On failure the message prints the range and the page step.
    EXPECT_EQ(bar->value(), bar->minimum()) << bar->minimum() << ".." << bar->maximum() << " page " << bar->pageStep();
    window->TabMemoria->Last();
    EXPECT_EQ(bar->value(), bar->maximum());
}

// The register window's navigator buttons, left to right.
struct NavRow {
    TwwNavButtonStyle style;
    const char* name;
    const char* hint;
};
// Order matters. The buttons are compared index by index, and button i is expected at x = 25 * i
// with width 25, so eighteen buttons make the navigator 450 wide.
const NavRow kNavigator[] = {
    {nbsFirst, "wwDBNavigator1First", "Move para 1º Registro"},
    {nbsPriorPage, "wwDBNavigator1PriorPage", "Retorna 10 registros"},
    {nbsPrior, "wwDBNavigator1Prior", "Registro anterior"},
    {nbsNext, "wwDBNavigator1Next", "Próximo Registro"},
    {nbsNextPage, "wwDBNavigator1NextPage", "Avança 10 registros"},
    {nbsLast, "wwDBNavigator1Last", "Move para último Registro"},
    {nbsInsert, "wwDBNavigator1Insert", "Insere um novo registro"},
    {nbsEdit, "wwDBNavigator1Edit", "Altera o registro corrente"},
    {nbsPost, "wwDBNavigator1Post", "Grava registro"},
    {nbsDelete, "wwDBNavigator1Delete", "Deleta o registro corrente"},
    {nbsCancel, "wwDBNavigator1Cancel", "Cancela a modificação feita"},
    {nbsRefresh, "wwDBNavigator1Refresh", "Atualiza apresentação dos registros"},
    {nbsSaveBookmark, "wwDBNavigator1SaveBookmark", "Salva em memória registro corrente"},
    {nbsRestoreBookmark, "wwDBNavigator1RestoreBookmark", "Retorna a posição do registro salvo"},
    {nbsFilterDialog, "wwDBNavigator1FilterDialog", "Filtra o Arquivo"},
    {nbsRecordViewDialog, "wwDBNavigator1RecordViewDialog", "Visualiza o registro corrente"},
    {nbsLocateDialog, "wwDBNavigator1LocateDialog", "Localiza o registro específico"},
    {nbsSearchDialog, "wwDBNavigator1SearchDialog", "Procura no arquivo"},
};

TEST_F(CadMemoriaTest, WithEveryRecordDialogTheNavigatorHasItsEighteenButtonsInOrder)
{
    makeTable(1);
    ScopedStandIns dialogs{nbsFilterDialog, nbsRecordViewDialog, nbsLocateDialog, nbsSearchDialog};
    auto window = open();
    TwwDBNavigator* navigator = window->controls()->wwDBNavigator1;
    ASSERT_EQ(navigator->Buttons().Count(), int(std::size(kNavigator)));
    for (int i = 0; i < navigator->Buttons().Count(); ++i) {
        const TwwNavButton* button = navigator->Buttons().Items(i);
        const NavRow& row = kNavigator[std::size_t(i)];
        EXPECT_EQ(button->Style(), row.style) << i;
        EXPECT_EQ(button->objectName(), QString::fromLatin1(row.name));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(row.hint)) << row.name;
        // The last button, index 17, starts at x 425 and ends at 450.
        EXPECT_EQ(button->geometry(), QRect(25 * i, 0, 25, 25)) << row.name;
    }
    EXPECT_EQ(navigator->geometry(), QRect(9, 4, 450, 25));
    EXPECT_EQ(navigator->RepeatInterval().InitialDelay, 500);
    EXPECT_EQ(navigator->RepeatInterval().Interval, 100);
    // A dialog button opens its dialog over the register window.
    QTest::mouseClick(navigator->Buttons().find(nbsLocateDialog), Qt::LeftButton);
    auto* locate = static_cast<StandInDialog*>(navigator->Buttons().find(nbsLocateDialog)->Dialog());
    ASSERT_NE(locate, nullptr);
    EXPECT_EQ(locate->executions, 1);
    EXPECT_EQ(locate->modalOver, window.get());
}

TEST_F(CadMemoriaTest, TheProgramsOwnRecordDialogsGiveTheNavigatorItsEighteenButtons)
{
    makeTable(2);
    auto window = open();
    TwwDBNavigator* navigator = window->controls()->wwDBNavigator1;
    std::vector<TwwNavButtonStyle> shown, expected;
    for (const TwwNavButton* button : navigator->Buttons())
        shown.push_back(button->Style());
    for (const NavRow& row : kNavigator)
        expected.push_back(row.style);
    EXPECT_EQ(shown, expected);
    // The search button opens the search dialog over the register window's table.
    TwwNavButton* search = navigator->Buttons().find(nbsSearchDialog);
    ASSERT_NE(search, nullptr);
    // The timer fires inside the search dialog's modal loop. It checks that the dialog searches
    // TabMemoria, then rejects its form so the click returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TwwSearchDialog*>(search->Dialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->SearchTable(), window->TabMemoria);
        ASSERT_NE(dialog->form(), nullptr);
        dialog->form()->reject();
    });
    QTest::mouseClick(search, Qt::LeftButton);
    // The dialog stays attached to the button after it closes.
    EXPECT_NE(qobject_cast<TwwSearchDialog*>(search->Dialog()), nullptr);
    // The dialog's grid gave the table's row window back to the window's grid.
    EXPECT_EQ(window->TabMemoria->BufferCount(), window->controls()->wwDBGrid1->visibleRows());
}

TEST_F(CadMemoriaTest, TheNavigatorShowsADialogButtonOnlyForADialogTheProgramHas)
{
    makeTable(1);
    // There are two groups. The expected list below keeps the filter and search buttons and drops
    // record view and locate, so the first group are dialogs the program has and the second group
    // ones it lacks.
    ScopedStandIns dialogs{{nbsFilterDialog, nbsSearchDialog}, {nbsRecordViewDialog, nbsLocateDialog}};
    auto window = open();
    std::vector<TwwNavButtonStyle> expected;
    // Non-dialog styles always stay, in the table's order.
    for (const NavRow& row : kNavigator)
        if (!wwIsDialogStyle(row.style) || row.style == nbsFilterDialog || row.style == nbsSearchDialog)
            expected.push_back(row.style);
    std::vector<TwwNavButtonStyle> shown;
    for (const TwwNavButton* button : window->controls()->wwDBNavigator1->Buttons())
        shown.push_back(button->Style());
    EXPECT_EQ(shown, expected);
}

TEST_F(CadMemoriaTest, EnterWalksTheEditsAndInsertPutsTheFocusInTheTitle)
{
    makeTable(2);
    auto window = open();
    const Ui::TCadMemoria& ui = *window->controls();
    EXPECT_TRUE(ui.EditaTexto->hasFocus());
    ui.DBEdit1->setFocus();
    for (QWidget* next : std::vector<QWidget*>{ui.DBEdit2, ui.DBEdit3, ui.DBEdit4, ui.wwDBGrid1}) {
        // Each Shift+Return moves one step: DBEdit1 to DBEdit2, DBEdit3, DBEdit4, then the grid.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
    ui.DBEdit3->setFocus();
    // Insert, called while DBEdit3 has the focus, moves the focus to the empty title and leaves
    // the table in insert state.
    window->TabMemoria->Insert();
    EXPECT_EQ(QApplication::focusWidget(), ui.DBEdit1);
    EXPECT_EQ(ui.DBEdit1->text(), QString());
    EXPECT_EQ(window->TabMemoria->State(), dsInsert);
}

TEST_F(CadMemoriaTest, EscapeOnRetornarClosesNothingAndEnterPressesItDroppingTheRowBeingEdited)
{
    makeTable(1);
    {
        auto window = open();
        const Ui::TCadMemoria& ui = *window->controls();
        ui.DBEdit1->setFocus();
        ui.DBEdit1->selectAll();
        // Typing "Outro" over the selected title puts the row in edit state.
        QTest::keyClicks(ui.DBEdit1, "Outro");
        EXPECT_EQ(window->TabMemoria->State(), dsEdit);
        ui.EditaTexto->setFocus();
        // Backtab from the text reaches Retornar. The assert confirms this before keys go to the
        // button.
        QTest::keyClick(ui.EditaTexto, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), ui.BitBtn1);

        // Escape on the focused Retornar neither closes the window nor cancels the row being
        // typed.
        QTest::keyClick(ui.BitBtn1, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->TabMemoria->State(), dsEdit) << "the row being typed is kept";
        EXPECT_EQ(ui.DBEdit1->text(), QStringLiteral("Outro"));

        // Return presses Retornar and the window hides. The stored title stays "Título 1", so the
        // edit was dropped, not posted.
        QTest::keyClick(ui.BitBtn1, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(window->isVisible());
    }
    auto table = storage::Engine::instance().openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadOnly);
    // values[0] is the title column.
    EXPECT_EQ(table->first()->values[0], "Título 1");
    // The next opening starts again on the first row, unedited.
    auto again = open();
    EXPECT_EQ(again->controls()->DBEdit1->text(), QStringLiteral("Título 1"));
    EXPECT_EQ(again->TabMemoria->State(), dsBrowse);
}

TEST_F(CadMemoriaTest, EnterInTheGridOrTheTextDoesNotCloseTheWindow)
{
    makeTable(2);
    auto window = open();
    const Ui::TCadMemoria& ui = *window->controls();
    // For both the grid and the text, Return must leave the window open.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.wwDBGrid1, ui.EditaTexto}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(window->isVisible()) << w->objectName().toStdString();
    }
}

TEST_F(CadMemoriaTest, ATableThatCannotBeOpenedFailsTheCreation)
{
    // No table was made, so constructing the window throws an EngineError naming the alias and the
    // expected file path. ADD_FAILURE marks a construction that did not throw.
    try {
        TCadMemoria window(nullptr);
        ADD_FAILURE();
    } catch (const storage::EngineError& e) {
        EXPECT_EQ(e.message(), "Table does not exist\nAlias: Tessalind\nFile: " + dir.file("Memorizar.DB"));
    }
    ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("other.ini").c_str(), 1);
    // A config whose only alias is Outro makes Tessalind unknown, and the message names only the
    // alias.
    std::ofstream(dir.file("other.ini")) << "[Aliases]\nOutro=/x\n";
    try {
        TCadMemoria window(nullptr);
        ADD_FAILURE();
    } catch (const storage::EngineError& e) {
        EXPECT_EQ(e.message(), "Unknown database alias\nAlias: Tessalind");
    }
}

TEST_F(CadMemoriaTest, WithoutAnyConfigurationTheFirstOpeningInstallsTheTexts)
{
    ::unsetenv("TESSALIND_ENGINE_CONFIG");
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    // With no config variable, and the XDG config and data directories pointed into the temporary
    // directory, opening installs the texts by itself. The checks want at least three rows, a
    // non-empty first title, and Memorizar.DB under data/tessalind.
    auto window = open();
    EXPECT_GE(window->TabMemoria->RecordCount(), 3);
    EXPECT_FALSE(window->controls()->DBEdit1->text().isEmpty());
    EXPECT_TRUE(std::filesystem::exists(dir.file("data") + "/tessalind/Memorizar.DB"));
    // A screenshot is saved only when TESS_SCREENSHOT_DIR is set.
    if (const char* shots = std::getenv("TESS_SCREENSHOT_DIR"))
        window->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/cadmemoria.png"));
}

}  // namespace
