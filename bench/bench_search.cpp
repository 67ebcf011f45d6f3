// The search dialog's search box over tables of 1,000 and 100,000 texts in
// the order of the index on Autor: the first letters of an author typed (the
// key released, its wait started) and the wait over, which searches. The
// index finds the first author with those letters, so the large table should
// answer about as fast as the small one; the large/small ratio is printed at
// the end (goal: below 2).
//
// Each round types an author in the middle of the table and then one near its
// start, so every search moves the table.
#include "bench/benchalias.h"
#include "bench/ratioreporter.h"
#include "dataset/field.h"
#include "dataset/wwdatasource.h"
#include "dataset/wwtable.h"
#include "library/textstable.h"
#include "library/wwincrementalsearch.h"
#include "library/wwrepeattimer.h"
#include "platform/storage/storage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 100000;

std::string tableName(int rows) { return "Textos" + std::to_string(rows) + ".DB"; }
// Authors repeat, as in a real library: two texts each.
QString authorOf(int i) { return QStringLiteral("Autor %1").arg(i / 2); }

void build(int rows)
{
    storage::Engine& engine = storage::Engine::instance();
    engine.createTable("Bench", tableName(rows), TextsTable::schema());
    auto table = engine.openTable("Bench", tableName(rows), storage::OpenMode::ReadWrite);
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\\f0\\fs24 " +
                            std::string(400, 'x') + "\\par\n}";
    for (int i = 0; i < rows; ++i)
        table->insert(std::nullopt, {"T\xC3\xADtulo " + std::to_string(i), authorOf(i).toStdString(), "Assunto",
                                     "Primeira linha " + std::to_string(i), rtf});
}

// The wait after a key, ended by hand: the search runs when fire() is called.
class HandTimer : public TwwRepeatTimer {
public:
    static HandTimer* last;
    HandTimer() { last = this; }
    void start(int) override { m_running = true; }
    void setInterval(int) override {}
    void stop() override { m_running = false; }
    void fire()
    {
        if (m_running && onTick)
            onTick();
    }

private:
    bool m_running = false;
};
HandTimer* HandTimer::last = nullptr;

// A search box over the table ordered by Autor, with its own wait.
struct SearchBox {
    explicit SearchBox(int rows)
    {
        table = TextsTable::make(&owner, QStringLiteral("TabMemoria"), QStringLiteral("Bench"),
                                 QString::fromStdString(tableName(rows)));
        table->setIndexName(QStringLiteral("Autor"));
        table->Open();
        source.setDataSet(table);
        box.setDataSource(&source);
        box.setSearchField(QStringLiteral("Autor"));
        timer = HandTimer::last;
    }
    // The text as typed, its last key released, then the wait over.
    void type(const QString& text)
    {
        box.setText(text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0, Qt::NoModifier, text.right(1));
        QApplication::sendEvent(&box, &release);
        timer->fire();
    }

    QObject owner;
    TwwTable* table = nullptr;
    TwwDataSource source;
    TwwIncrementalSearch box;
    HandTimer* timer = nullptr;
};

std::map<int, std::unique_ptr<SearchBox>> g_boxes;

void typeAuthor(benchmark::State& state)
{
    const int rows = int(state.range(0));
    std::unique_ptr<SearchBox>& box = g_boxes[rows];
    if (!box)
        box = std::make_unique<SearchBox>(rows);
    const QString middle = authorOf(rows / 2), early = authorOf(rows / 10);
    for (auto _ : state) {
        box->type(middle);
        box->type(early);
    }
    if (box->table->FieldByName(QStringLiteral("Autor"))->AsString() != early)
        state.SkipWithError("the search did not reach the author");
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    const BenchAlias alias;
    TwwRepeatTimer::setFactory([] { return std::make_unique<HandTimer>(); });
    build(kSmall);
    build(kLarge);
    benchmark::RegisterBenchmark("typeAuthor", typeAuthor)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
    // Processor time: the machine is shared, and waiting for it is not the search's.
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_boxes.clear();
    std::printf("\nratio, %d rows / %d rows (goal: below 2):\n", kLarge, kSmall);
    if (const double ratio = reporter.ratio("typeAuthor/" + std::to_string(kLarge), "typeAuthor/" + std::to_string(kSmall));
        ratio >= 0)
        std::printf("  %-12s %6.2f\n", "typeAuthor", ratio);
    benchmark::Shutdown();
    return 0;
}
