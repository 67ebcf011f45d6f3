// The texts grid and its cursor under the filter dialog's filter: a table of
// 100,000 texts of which one in a hundred is by Olavo Bilac, filtered on
// Autor by "Bilac", against an unfiltered table of the 1,000 matching texts.
// First, Next, Last, and a page of the grid (Page Down and its repaint) are
// measured on both; the filtered large table should cost less than three
// times the small one (ratios printed at the end). Storing a change is
// measured too: it makes the filter look at every row again.
//
// The first move after the filter is set finds the matching rows once; the
// measured moves then run on what it found, as a person's moves through a
// filtered table do until a text is changed.
#include "bench/gridwindow.h"
#include "bench/benchalias.h"
#include "bench/ratioreporter.h"
#include "dataset/field.h"
#include "dataset/wwdatasource.h"
#include "dataset/wwtable.h"
#include "library/textstable.h"
#include "dbcontrols/grid/wwdbgrid.h"
#include "dbcontrols/filter/wwfilterdialog.h"
#include "platform/storage/common/storage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kMatching = 1000;
constexpr int kLarge = 100000;
constexpr int kEvery = kLarge / kMatching;

std::filesystem::path g_dir;

std::string tableName(int rows) { return "Textos" + std::to_string(rows) + ".DB"; }

// In the large table one text in kEvery is Bilac's; the small one holds only
// his.
void build(int rows)
{
    storage::Engine& engine = storage::Engine::instance();
    engine.createTable(g_dir.string(), tableName(rows), TextsTable::schema());
    auto table = engine.openTable(g_dir.string(), tableName(rows), storage::OpenMode::ReadWrite);
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\\f0\\fs24 " +
                            std::string(400, 'x') + "\\par\n}";
    for (int i = 0; i < rows; ++i) {
        const bool bilac = rows == kMatching || i % kEvery == 0;
        table->insert(std::nullopt, {"T\xC3\xADtulo " + std::to_string(i),
                                     bilac ? "Olavo Bilac" : "Autor " + std::to_string(i / 2), "Assunto",
                                     "Primeira linha " + std::to_string(i), rtf});
    }
}

// The grid over one table; the large table filtered through the filter
// dialog.
std::unique_ptr<GridWindow> makeWindow(int rows)
{
    auto w = std::make_unique<GridWindow>(g_dir.string(), tableName(rows));
    if (rows == kLarge) {
        auto* filter = new TwwFilterDialog(w->table);
        filter->setDataSource(w->source);
        TwwFieldInfo info;
        info.FieldName = info.DisplayLabel = QStringLiteral("Autor");
        info.MatchType = fdMatchAny;
        info.FilterValue = QStringLiteral("Bilac");
        filter->setFieldInfo({info});
        QApplication::processEvents();
    }
    return w;
}

// Made on first use; main() drops them while the application still exists.
std::map<int, std::unique_ptr<GridWindow>> g_windows;

GridWindow& gridOver(int rows)
{
    std::unique_ptr<GridWindow>& w = g_windows[rows];
    if (!w)
        w = makeWindow(rows);
    return *w;
}

void first(benchmark::State& state)
{
    GridWindow& w = gridOver(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        w.table->setRecNo(kMatching / 2);
        state.ResumeTiming();
        w.table->First();
    }
}

void next(benchmark::State& state)
{
    GridWindow& w = gridOver(int(state.range(0)));
    w.table->First();
    for (auto _ : state) {
        w.table->Next();
        if (w.table->Eof()) {
            state.PauseTiming();
            w.table->First();
            state.ResumeTiming();
        }
    }
}

void last(benchmark::State& state)
{
    GridWindow& w = gridOver(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        w.table->setRecNo(kMatching / 2);
        state.ResumeTiming();
        w.table->Last();
    }
}

void pageDown(benchmark::State& state)
{
    GridWindow& w = gridOver(int(state.range(0)));
    w.table->First();
    for (auto _ : state) {
        w.press(Qt::Key_PageDown);
        if (w.table->Eof()) {
            state.PauseTiming();
            w.table->First();
            state.ResumeTiming();
        }
    }
}

// Storing a change of the current text: the filtered table finds its
// matching rows again after every write.
void post(benchmark::State& state)
{
    GridWindow& w = gridOver(int(state.range(0)));
    w.table->First();
    int n = 0;
    for (auto _ : state) {
        w.table->Edit();
        w.table->FieldByName(QStringLiteral("PrimeiraLinha"))->setAsString(QString::number(++n));
        w.table->Post();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    const BenchFolder folder;
    g_dir = folder.path();
    build(kMatching);
    build(kLarge);
    const std::map<std::string, void (*)(benchmark::State&)> moves{
        {"first", first}, {"next", next}, {"last", last}, {"pageDown", pageDown}, {"post", post}};
    for (const auto& [name, function] : moves)
        benchmark::RegisterBenchmark(name.c_str(), function)
            ->Arg(kMatching)
            ->Arg(kLarge)
            ->Unit(benchmark::kMicrosecond);
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_windows.clear();
    std::printf("\nratios, %d texts filtered to %d / %d texts unfiltered (goal: below 3):\n", kLarge, kMatching,
                kMatching);
    std::vector<std::string> names;
    for (const auto& [name, function] : moves)
        if (name != "post")
            names.push_back(name);
    reporter.printSizeRatios(names, kLarge, kMatching);
    std::printf("\nstoring a change, %d filtered / %d unfiltered (no goal: the rows are looked at again): %.0f\n",
                kLarge, kMatching, reporter.ratio("post/" + std::to_string(kLarge), "post/" + std::to_string(kMatching)));
    benchmark::Shutdown();
    return 0;
}
