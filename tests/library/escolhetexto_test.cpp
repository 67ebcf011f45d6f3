// The choice of a text to study, as the main window opens it: the library by
// title, the text studied last selected, what the practice says of the text
// selected, and Enter or "Estudar" opening the study window on it.
#include "dataset/field.h"
#include "dataset/wwtable.h"
#include "library/escolhetexto.h"
#include "dbcontrols/wwrecorddialogs.h"
#include "platform/ui/messagedlg.h"
#include "study/telaestudo.h"
#include "tests/study/sessionsample.h"
#include "tests/study/studyfixture.h"
#include "tests/support/accessiblenames.h"
#include "tests/support/modalscript.h"
#include "ui_escolhetexto.h"
#include "ui_telaestudo.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class TextChoice : public StudyFixture {
protected:
    TextChoice() { registerRecordDialogs(); }

    std::unique_ptr<TEscolheTexto> open()
    {
        auto window = std::make_unique<TEscolheTexto>(nullptr);
        window->show();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        return window;
    }
    static QString said(TEscolheTexto& w) { return w.controls()->UltimoEstudo->text(); }
    static QString title(TEscolheTexto& w) { return w.TabMemoria->FieldByName(QStringLiteral("Titulo"))->AsString(); }
    storage::RowId addText(const std::string& title)
    {
        auto table = storage::Engine::instance().openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadWrite);
        return table->insert(std::nullopt, {title, "Camões", "Poesia", "L", "{\\rtf1\\ansi Amor \\'e9 fogo\\par}"});
    }
};

TEST_F(TextChoice, TheTextStudiedLastComesSelectedWithWhatItsPracticeSays)
{
    addText("Amor é fogo");
    {
        auto window = open();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Escolha do texto para estudar"));
        EXPECT_EQ(title(*window), QStringLiteral("Amor é fogo")) << "nothing studied yet: the first title";
        EXPECT_EQ(said(*window), QStringLiteral("Texto ainda não estudado."));
    }
    // A session of the poem, at noon so that the day shown is the same in
    // any time zone the test runs in.
    const std::int64_t noon = QDateTime(QDate(2026, 3, 14), QTime(12, 0)).toSecsSinceEpoch();
    PracticeRecord record("Tessalind", "Memorizar.DB");
    record.addSession(aSession(poem, noon));

    auto window = open();
    EXPECT_EQ(title(*window), QStringLiteral("Canção do exílio"));
    EXPECT_EQ(said(*window), QStringLiteral("Estudado 1 vez; o último estudo em 14/03/2026, nota 87,5\u00a0%."));
    EXPECT_EQ(window->controls()->UltimoEstudo->accessibleName(), said(*window));
    window->TabMemoria->First();
    EXPECT_EQ(said(*window), QStringLiteral("Texto ainda não estudado.")) << "follows the selection";
    EXPECT_EQ(unnamedControls(*window), QStringList());
}

TEST_F(TextChoice, EnterStudiesTheTextSelectedAndWhatTheStudyAddsShowsAtOnce)
{
    TTelaEstudo::setClock([] { return QDateTime(QDate(2026, 3, 15), QTime(12, 0)).toSecsSinceEpoch(); });
    auto window = open();
    ASSERT_EQ(title(*window), QStringLiteral("Canção do exílio"));
    QString caption;
    whenModal<TTelaEstudo>([&](TTelaEstudo& study) {
        caption = study.windowTitle();
        study.controls()->BotaoAvancar->click();
        study.controls()->BotaoRetornar->click();
    });
    QTest::keyClick(window->controls()->wwDBGrid1, Qt::Key_Return);
    EXPECT_EQ(caption, QStringLiteral("Estudo: Canção do exílio — Gonçalves Dias"));
    EXPECT_TRUE(window->isVisible()) << "the choice stays open for the next text";
    EXPECT_EQ(said(*window), QStringLiteral("Estudado 1 vez; o último estudo em 15/03/2026."));
    EXPECT_EQ(PracticeRecord("Tessalind", "Memorizar.DB").sessions(poem).size(), 1u);
    TTelaEstudo::setClock({});
    window->controls()->BitBtn2->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(TextChoice, AnEmptyLibraryHasNothingToStudy)
{
    storage::Engine::instance().openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadWrite)->remove(poem);
    auto window = open();
    MessageDlgScript script;
    window->controls()->BitBtn1->click();
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.requests()[0].text, QStringLiteral("Não há texto para estudar: acrescente um texto à biblioteca."));
    EXPECT_EQ(TelaEstudo, nullptr);
}

}  // namespace
