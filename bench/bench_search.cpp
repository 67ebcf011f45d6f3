// The search dialog's search box over tables of 1,000 and 100,000 texts in
// the order of the index on Autor: the first letters of an author typed (the
// key released, its wait started) and the wait over, which searches. The
// index finds the first author with those letters, so the large table should
// answer about as fast as the small one; the large/small ratio is printed at
// the end (goal: below 2).
//
// And the same in stored order (no index active, as the register window
// opens): a title typed is sought from the first text, which the engine's
// locate narrows by the index on Titulo instead of reading every text before
// the match.
//
// Each round types a key in the middle of the table and then one near its
// start, so every search moves the table.
#include "bench/benchalias.h"
#include "bench/ratioreporter.h"
#include "dataset/field.h"
#include "dataset/wwdatasource.h"
#include "dataset/wwtable.h"
#include "library/textstable.h"
#include "dbcontrols/search/wwincrementalsearch.h"
#include "dbcontrols/common/wwrepeattimer.h"
#include "platform/storage/common/storage.h"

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
QString titleOf(int i) { return QStringLiteral("T\u00EDtulo %1").arg(i); }

void build(int rows)
{
    storage::Engine& engine = storage::Engine::instance();
    engine.createTable("Bench", tableName(rows), TextsTable::schema());
    auto table = engine.openTable("Bench", tableName(rows), storage::OpenMode::ReadWrite);
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\\f0\\fs24 " +
                            std::string(400, 'x') + "\\par\n}";
    for (int i = 0; i < rows; ++i)
        table->insert(std::nullopt, {titleOf(i).toStdString(), authorOf(i).toStdString(), "Assunto",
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

// A search box over the table, ordered by `index` or in stored order, with
// its own wait.
struct SearchBox {
    SearchBox(int rows, const QString& index)
    {
        table = TextsTable::make(&owner, QStringLiteral("TabMemoria"), QStringLiteral("Bench"),
                                 QString::fromStdString(tableName(rows)));
        table->setIndexName(index);
        table->Open();
        source.setDataSet(table);
        box.setDataSource(&source);
        box.setSearchField(index);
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

std::map<std::pair<int, QString>, std::unique_ptr<SearchBox>> g_boxes;

// Types the key of the middle text, then of one near the start.
void typeKeys(benchmark::State& state, const QString& index, const QString& middle, const QString& early)
{
    const int rows = int(state.range(0));
    std::unique_ptr<SearchBox>& box = g_boxes[{rows, index}];
    if (!box)
        box = std::make_unique<SearchBox>(rows, index);
    const QString field = index.isEmpty() ? QStringLiteral("Titulo") : index;
    for (auto _ : state) {
        box->type(middle);
        box->type(early);
    }
    if (box->table->FieldByName(field)->AsString() != early)
        state.SkipWithError("the search did not reach the text");
}

void typeAuthor(benchmark::State& state)
{
    const int rows = int(state.range(0));
    typeKeys(state, QStringLiteral("Autor"), authorOf(rows / 2), authorOf(rows / 10));
}

void typeTitleStoredOrder(benchmark::State& state)
{
    const int rows = int(state.range(0));
    typeKeys(state, QString(), titleOf(rows / 2), titleOf(rows / 10));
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
    for (const auto& [name, function] : std::map<std::string, void (*)(benchmark::State&)>{
             {"typeAuthor", typeAuthor}, {"typeTitleStoredOrder", typeTitleStoredOrder}})
        benchmark::RegisterBenchmark(name.c_str(), function)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
    // Processor time: the machine is shared, and waiting for it is not the search's.
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_boxes.clear();
    std::printf("\nratios, %d rows / %d rows (goal: below 2):\n", kLarge, kSmall);
    reporter.printSizeRatios({"typeAuthor", "typeTitleStoredOrder"}, kLarge, kSmall);
    benchmark::Shutdown();
    return 0;
}
