// The day's review window as a learner uses it: what is due, oldest first
// and within the limit; opening a card studies it and its grade moves it
// on; the settings.
#include "platform/ui/messagedlg.h"
#include "platform/core/exception.h"
#include "review/libraryprogresschart.h"
#include "review/reviewrecord.h"
#include "review/revisaodia.h"
#include "study/avaliacao.h"
#include "study/practicerecord.h"
#include "tests/study/studyfixture.h"
#include "tests/support/accessiblenames.h"
#include "tests/support/modalscript.h"
#include "ui_revisaodia.h"
#include "ui_telaestudo.h"

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

namespace {

// The same base time as the record tests; the fixture's clock starts two days after it.
constexpr std::int64_t kStart = 1'780'000'000;
constexpr std::int64_t kDay = 86400;

// Adds a second text, the sonnet, to the library. Both windows read time through a lambda on the
// fixture's clock field, so a test moves time by changing that field.
class ReviewWindow : public StudyFixture {
protected:
    ReviewWindow()
    {
        auto table = storage::Engine::instance().openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadWrite);
        second = table->insert(std::nullopt, {"Soneto", "Camões", "Poesia", "Amor é fogo",
                                              "Amor é fogo que arde sem se ver"});
        TRevisaoDia::setClock([this] { return clock; });
        TTelaEstudo::setClock([this] { return clock; });
    }
    // The lambdas capture this, so the clocks are cleared before the fixture is destroyed.
    // Otherwise a later test would call into a dead fixture.
    ~ReviewWindow() override
    {
        TRevisaoDia::setClock({});
        TTelaEstudo::setClock({});
    }

    // Reviews of the two texts: the sonnet falls due first.
    void reviewBoth()
    {
        PracticeRecord practice("Tessalind", "Memorizar.DB");
        ReviewRecord record(practice);
        record.review({second, {}, {}, QStringLiteral("Soneto"), kStart, 0.7, SessionReview::Grade::Again});
        record.review({poem, {}, {}, QStringLiteral("Canção do exílio"), kStart + 3600, 0.9, SessionReview::Grade::Hard});
    }

    std::unique_ptr<TRevisaoDia> open()
    {
        // The loader maps a row id to a study source: column 4 is the text, columns 0 and 1 the
        // first two fields. It returns nullopt for a removed row, and it records every id it loads
        // in opened.
        auto w = std::make_unique<TRevisaoDia>(
            nullptr, [] { return std::make_unique<PracticeRecord>("Tessalind", "Memorizar.DB"); },
            [this](std::int64_t id) -> std::optional<TTelaEstudo::Source> {
                auto table = storage::Engine::instance().openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadOnly);
                const std::optional<storage::Row> row = table->read(id);
                if (!row)
                    return std::nullopt;
                opened.push_back(id);
                return TTelaEstudo::Source{QByteArray::fromStdString(*row->values[4]),
                                           QString::fromStdString(*row->values[0]),
                                           QString::fromStdString(*row->values[1]), id, std::nullopt};
            });
        w->show();
        // The window is made active so that key clicks reach it.
        QApplication::setActiveWindow(w.get());
        return w;
    }

    // Reads every column of top-level row r. If there is no such row, the list comes back empty.
    static QStringList row(TRevisaoDia& w, int r)
    {
        QStringList out;
        QTreeWidgetItem* item = w.controls()->Lista->topLevelItem(r);
        for (int c = 0; item && c < item->columnCount(); ++c)
            out << item->text(c);
        return out;
    }

    std::int64_t clock = kStart + 2 * kDay;
    storage::RowId second = 0;
    std::vector<std::int64_t> opened;
};

TEST_F(ReviewWindow, NothingDueSaysSo)
{
    auto w = open();
    EXPECT_EQ(w->controls()->Lista->topLevelItemCount(), 0);
    // With nothing due, both the study button and the line threshold are disabled.
    EXPECT_EQ(w->controls()->Resumo->text(), QStringLiteral("Nada a rever hoje."));
    EXPECT_FALSE(w->controls()->BotaoEstudar->isEnabled());
    EXPECT_FALSE(w->controls()->Linhas->isEnabled());
}

TEST_F(ReviewWindow, ListsWhatIsDueOldestFirstWithinTheLimit)
{
    reviewBoth();
    auto w = open();
    ASSERT_EQ(w->controls()->Lista->topLevelItemCount(), 2);
    const QStringList sonnet = row(*w, 0);
    EXPECT_EQ(sonnet[0], QStringLiteral("Soneto"));
    EXPECT_EQ(sonnet[1], QStringLiteral("Texto inteiro"));
    // The columns are title, part, due time with its age, last score and recall. A score of 0.7
    // shows as "70,0" followed by a non-breaking space and "%".
    EXPECT_TRUE(sonnet[2].endsWith(QStringLiteral("(há 2 dias)"))) << sonnet[2].toStdString();
    EXPECT_EQ(sonnet[3], QStringLiteral("70,0\u00a0%"));
    EXPECT_TRUE(sonnet[4].endsWith(QStringLiteral(" %")));
    EXPECT_EQ(row(*w, 1)[0], QStringLiteral("Canção do exílio"));
    EXPECT_EQ(w->controls()->Resumo->text(), QStringLiteral("2 cartões para hoje."));

    // A limit of one keeps the oldest; the other waits for tomorrow.
    w->controls()->Limite->setValue(1);
    ASSERT_EQ(w->controls()->Lista->topLevelItemCount(), 1);
    EXPECT_EQ(row(*w, 0)[0], QStringLiteral("Soneto"));
    EXPECT_EQ(w->controls()->Resumo->text(),
              QStringLiteral("1 cartão para hoje. Acima do limite diário, 1 cartão vencido fica para os próximos dias, "
                             "os mais esquecidos primeiro."));
    // Kept for the next opening.
    auto again = open();
    EXPECT_EQ(again->controls()->Limite->value(), 1);
    EXPECT_EQ(again->controls()->Lista->topLevelItemCount(), 1);
}

TEST_F(ReviewWindow, EnterStudiesTheCardAndItsGradeMovesItOn)
{
    reviewBoth();
    auto w = open();
    // The handler runs when the study window opens as a modal. It types the sonnet exactly, checks
    // it, advances the clock two minutes, and accepts the proposed grade with Enter before
    // closing.
    whenModal<TTelaEstudo>([this](TTelaEstudo& study) {
        EXPECT_TRUE(study.reviewing());
        // Typed right from memory: 100 %, "Bom".
        study.controls()->Digitado->setPlainText(QStringLiteral("Amor é fogo que arde sem se ver"));
        study.controls()->BotaoConferir->click();
        clock += 120;
        // The grade proposed, "Bom", taken with Enter.
        whenModal<TAvaliacao>([](TAvaliacao& box) { QTest::keyClick(&box, Qt::Key_Return); });
        study.close();
    });
    // Enter on the list studies its current row, the sonnet.
    QTest::keyClick(w->controls()->Lista, Qt::Key_Return);
    EXPECT_EQ(opened, std::vector<std::int64_t>{second});
    // Forgotten last time, the sonnet takes its next short step: due again
    // in ten minutes, after the poem.
    ASSERT_EQ(w->controls()->Lista->topLevelItemCount(), 2);
    EXPECT_EQ(row(*w, 0)[0], QStringLiteral("Canção do exílio"));
    EXPECT_EQ(row(*w, 1)[0], QStringLiteral("Soneto"));
    EXPECT_TRUE(row(*w, 1)[2].startsWith(QStringLiteral("hoje, "))) << row(*w, 1)[2].toStdString();
    EXPECT_EQ(row(*w, 1)[3], QStringLiteral("100,0\u00a0%"));
    EXPECT_EQ(w->controls()->Resumo->text(), QStringLiteral("2 cartões para hoje. Revisto hoje: 1 cartão."));
    PracticeRecord practice("Tessalind", "Memorizar.DB");
    const std::vector<ReviewRecord::Review> log = ReviewRecord(practice).reviewsOf(second);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].grade, Grade::Good);
    EXPECT_DOUBLE_EQ(log[1].score, 1.0);
}

TEST_F(ReviewWindow, ACardWhoseTextIsGoneSaysSo)
{
    reviewBoth();
    storage::Engine::instance().openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadWrite)->remove(second);
    auto w = open();
    MessageDlgScript script;
    // The loader finds no row for the sonnet, so studying it shows one message naming the text.
    w->controls()->BotaoEstudar->click();
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.requests()[0].text,
              QStringLiteral("O texto deste cartão, \"Soneto\", não está mais na biblioteca."));
}

TEST_F(ReviewWindow, TheTextsLineThresholdIsKeptWithIt)
{
    reviewBoth();
    // The texts studied have their settings in the practice record.
    {
        PracticeRecord practice("Tessalind", "Memorizar.DB");
        PracticeRecord::Text text;
        text.title = QStringLiteral("Soneto");
        practice.saveText(second, text);
    }
    auto w = open();
    EXPECT_TRUE(w->controls()->Linhas->isEnabled());
    EXPECT_EQ(w->controls()->Linhas->value(), 12);
    // The new threshold is written to the practice record straight away.
    w->controls()->Linhas->setValue(4);
    EXPECT_EQ(PracticeRecord("Tessalind", "Memorizar.DB").text(second)->settings.cardLines, 4);
}

TEST_F(ReviewWindow, ThePicturesShowTheCardsTextAndTheLibraryAndSaveAsPngOrSvg)
{
    reviewBoth();
    auto w = open();
    // The library's bars count what the plan gives the coming weeks, today's
    // cards in the first.
    const std::vector<int>& weekly = w->controls()->GraficoBiblioteca->weeklyDue();
    ASSERT_FALSE(weekly.empty());
    EXPECT_EQ(weekly[0], 2);
    EXPECT_FALSE(w->controls()->BotaoImagem->isEnabled()) << "the list is no picture";
    // The list page has no chart, so saving from it throws.
    EXPECT_THROW(w->saveChart(QString::fromStdString(dir.file("lista.png"))), Exception);
    for (QWidget* page : {w->controls()->PaginaTexto, w->controls()->PaginaBiblioteca}) {
        w->controls()->Paginas->setCurrentWidget(page);
        EXPECT_TRUE(w->controls()->BotaoImagem->isEnabled());
        for (const char* suffix : {".png", ".svg"}) {
            const QString path = QString::fromStdString(dir.file(page->objectName().toStdString() + suffix));
            w->saveChart(path);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            // The first bytes must be the PNG signature or an XML declaration, matching the
            // suffix.
            const QByteArray start = file.read(8);
            EXPECT_TRUE(suffix[1] == 'p' ? start.startsWith("\x89PNG") : start.startsWith("<?xml")) << path.toStdString();
        }
    }
}

TEST_F(ReviewWindow, EveryControlHasAName)
{
    reviewBoth();
    auto w = open();
    // The helper must report no unnamed control in the whole window.
    EXPECT_EQ(unnamedControls(*w), QStringList());
}

}  // namespace
