// The register window over a library on a server, while another program
// (here psql, as a teacher's script or another person's program would)
// adds and changes texts: the grid and the fields follow within a moment,
// and nothing moves under the person typing.
#include "library/cadmemoria.h"
#include "dataset/field.h"
#include "dataset/wwdbedit.h"
#include "dataset/wwtable.h"
#include "dbcontrols/grid/wwdbgrid.h"
#include "library/textstable.h"
#include "platform/storage/common/storage.h"
#include "richtext/wwdbrichedit.h"
#include "richtext/wwricheditform.h"
#include "tests/support/errorrecorder.h"
#include "tests/support/modalscript.h"
#include "tests/support/postgresserver.h"
#include "tests/support/tempdir.h"
#include "ui_cadmemoria.h"
#include "ui_wwricheditform.h"

#include <QApplication>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// The alias "Tessalind" over a database of the test's own on the tests'
// server, with three texts.
class CadMemoriaServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTessalind=" << db.uri() << "\n";
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable("Tessalind", "Memorizar.DB", TextsTable::schema());
        auto table = engine.openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadWrite);
        for (const char* n : {"1", "2", "3"})
            table->insert(std::nullopt, {std::string("Título ") + n, std::string("Autor ") + n,
                                         std::string("Assunto ") + n, std::string("Linha ") + n,
                                         std::string("{\\rtf1 texto ") + n + "}"});
    }
    void TearDown() override
    {
        window.reset();
        ::unsetenv("TESSALIND_ENGINE_CONFIG");
    }
    void open()
    {
        window = std::make_unique<TCadMemoria>(nullptr);
        window->show();
        window->activateWindow();
        QApplication::processEvents();
    }
    // Another program's statement on the texts table.
    void elsewhere(const std::string& statement) const { db.sql(statement); }
    QString cell(int row, int column) const { return window->controls()->wwDBGrid1->cellText(row, column); }
    QStringList gridColumn(int column) const
    {
        QStringList out;
        const TwwDBGrid* grid = window->controls()->wwDBGrid1;
        for (int r = 0; r < grid->shownRows(); ++r)
            out << grid->cellText(r, column);
        return out;
    }

    TempDir dir;
    pgtest::Database db;
    std::unique_ptr<TCadMemoria> window;
};

const char* const kTexts = "tessalind.\"Memorizar.DB\"";

TEST_F(CadMemoriaServerTest, TheGridAndTheFieldsFollowAnotherProgramsTextsAsTheyCome)
{
    open();
    const Ui::TCadMemoria& ui = *window->controls();
    TwwDBRichEdit* text = ui.EditaTexto;
    const auto allSelected = [&] { return text->selStart() == 0 && text->selLength() == text->textLength(); };
    ASSERT_TRUE(allSelected());

    // A text added and another changed: the grid lists them, and the
    // current text stays as it was, all selected.
    elsewhere(std::string("INSERT INTO ") + kTexts +
              "(tess_pos, \"Titulo\", \"Autor\", \"Assunto\", \"PrimeiraLinha\", \"Texto\")"
              " SELECT max(tess_pos) + 1, 'Título novo', 'Ana', 'Poesia', 'Primeira', convert_to('{\\rtf1 novo}', 'UTF8')"
              " FROM " + kTexts);
    elsewhere(std::string("UPDATE ") + kTexts + " SET \"Autor\" = 'Autora mudada' WHERE \"Titulo\" = 'Título 2'");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.wwDBGrid1->shownRows() == 4; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(1, 1) == QStringLiteral("Autora mudada"); }, 5000));
    EXPECT_EQ(gridColumn(0), (QStringList{"Título 1", "Título 2", "Título 3", "Título novo"}));
    EXPECT_EQ(ui.wwDBGrid1->currentRow(), 0);
    EXPECT_EQ(ui.DBEdit1->text(), QStringLiteral("Título 1"));
    EXPECT_EQ(text->text(), QStringLiteral("texto 1"));
    EXPECT_TRUE(allSelected());

    // The current text changed by the other program: its fields and its text show the change.
    elsewhere(std::string("UPDATE ") + kTexts +
              " SET \"Titulo\" = 'Título um', \"Texto\" = convert_to('{\\rtf1 texto mudado}', 'UTF8')"
              " WHERE \"Titulo\" = 'Título 1'");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.DBEdit1->text() == QStringLiteral("Título um"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->text() == QStringLiteral("texto mudado"); }, 5000));
    EXPECT_EQ(cell(0, 0), QStringLiteral("Título um"));
    EXPECT_EQ(window->TabMemoria->State(), dsBrowse);

    // The current text deleted by the other program: the next takes its place.
    elsewhere(std::string("DELETE FROM ") + kTexts + " WHERE \"Titulo\" = 'Título um'");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.DBEdit1->text() == QStringLiteral("Título 2"); }, 5000));
    EXPECT_EQ(gridColumn(0), (QStringList{"Título 2", "Título 3", "Título novo"}));
    EXPECT_EQ(ui.DBEdit2->text(), QStringLiteral("Autora mudada"));
}

TEST_F(CadMemoriaServerTest, NothingMovesWhileThePersonTypesAndTheChangeShowsOncePosted)
{
    open();
    const Ui::TCadMemoria& ui = *window->controls();
    ui.DBEdit2->setFocus();
    ui.DBEdit2->selectAll();
    QTest::keyClicks(ui.DBEdit2, "Eu mesma");
    ASSERT_EQ(window->TabMemoria->State(), dsEdit);

    elsewhere(std::string("UPDATE ") + kTexts + " SET \"Assunto\" = 'Outro assunto' WHERE \"Titulo\" = 'Título 3'");
    QTest::qWait(800);
    // What the person typed, where the caret is, and the grid, all as they were.
    EXPECT_EQ(ui.DBEdit2->text(), QStringLiteral("Eu mesma"));
    EXPECT_EQ(ui.DBEdit2->cursorPosition(), 8);
    EXPECT_TRUE(ui.DBEdit2->hasFocus());
    EXPECT_EQ(cell(2, 2), QStringLiteral("Assunto 3"));
    QTest::keyClicks(ui.DBEdit2, "!");
    EXPECT_EQ(ui.DBEdit2->text(), QStringLiteral("Eu mesma!"));

    // Posted: the person's change is stored, and the other's shows.
    window->TabMemoria->Post();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(2, 2) == QStringLiteral("Outro assunto"); }, 5000));
    EXPECT_EQ(ui.DBEdit2->text(), QStringLiteral("Eu mesma!"));
    EXPECT_EQ(db.sql(std::string("SELECT \"Autor\" FROM ") + kTexts + " WHERE \"Titulo\" = 'Título 1'"),
              "Eu mesma!\n");
}

// The editor open over the window: the row it was opened on stays current
// while it is open, even when another program deletes it, so that its text
// never lands on another row; the change shows once it is closed.
TEST_F(CadMemoriaServerTest, NothingMovesUnderTheEditorAndItsTextNeverLandsOnAnotherRow)
{
    open();
    const Ui::TCadMemoria& ui = *window->controls();
    ErrorRecorder errors;
    QString currentMeanwhile;
    bool stillOpen = false;
    whenModal<TwwRichEditForm>([&](TwwRichEditForm& editor) {
        elsewhere(std::string("DELETE FROM ") + kTexts + " WHERE \"Titulo\" = 'Título 1'");
        QTest::qWait(800);
        currentMeanwhile = ui.DBEdit1->text();
        editor.RichEdit1->setSelection(0, 0);
        QTest::keyClicks(editor.RichEdit1, "Meu ");
        editor.controls()->SaveExit1->trigger();
        QApplication::processEvents();
        stillOpen = editor.isVisible();
        if (editor.isVisible())
            editor.done(QDialog::Rejected);
    });
    ui.EditaTexto->setFocus();
    QTest::keyClick(ui.EditaTexto, Qt::Key_F2);
    EXPECT_EQ(currentMeanwhile, QStringLiteral("Título 1"));
    // The text had nowhere to go: the editor said so and stayed open.
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(errors.messages().size(), 1);
    EXPECT_THAT(errors.messages().front().toStdString(), ::testing::HasSubstr("deleted"));
    if (window->TabMemoria->State() != dsBrowse)
        window->TabMemoria->Cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.DBEdit1->text() == QStringLiteral("Título 2"); }, 5000));
    EXPECT_EQ(db.sql(std::string("SELECT \"Titulo\" || ':' || convert_from(\"Texto\", 'UTF8') FROM ") + kTexts +
                     " ORDER BY tess_pos"),
              "Título 2:{\\rtf1 texto 2}\nTítulo 3:{\\rtf1 texto 3}\n");
}

}  // namespace
