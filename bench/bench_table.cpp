// The record cursor on a table of 1,000 texts against one of 100,000: opening
// on the first row, Last, MoveBy(10), the row number of the last row (which
// the grid asks for after every jump), a jump of the grid's scroll thumb (a
// row number set) and Locate on Autor. The cursor never loads a whole table,
// so each should cost about the same on both; the ratios printed at the end
// (large / small) have the goal of staying below 2.
//
// And a Locate on PrimeiraLinha, a field no index covers, over 100,000 texts
// of 5 KB against 100,000 texts of one line: it reads that field of every row
// before the match, but never a memo, so the long texts should cost less
// than twice the short ones.
//
// And each of the first measurements again on a protected (encrypted) copy of
// both tables, against the plain one: the ratios protected / plain say what
// the encryption costs.
//
// The same moves with the table in the order of its index on Autor: opening,
// First, Last, MoveBy(10), seeking an author's key, scrolling as the grid
// does (one row on, its window of rows read again), and the row number of a
// row in the middle, which the index's order blocks give; plain and protected.
// And opening, MoveBy(10) and seeking in the order of the index on Titulo,
// whose titles begin with an accented letter.
//
// And a search anywhere in Texto (LocateFieldValue, a word no text holds)
// over 10,000 texts of 5 KB of rich text, against reading those memos'
// bytes from the table: the plain text of each is read in one pass without a
// document, so the search should cost less than three times the reading.
//
// The tables are built once, before the measurements, straight through the
// engine. Each write is a durable transaction, so they are built in shared
// memory when the machine has it, where making them durable is cheap; the
// reads measured are the same wherever the file lies.
#include "bench/benchalias.h"
#include "bench/cursorbench.h"
#include "bench/ratioreporter.h"
#include "dataset/field.h"
#include "dataset/wwtable.h"
#include "dbcontrols/locate/locatefieldvalue.h"
#include "library/textstable.h"
#include "platform/storage/common/storage.h"

#include <benchmark/benchmark.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 100000;
// Bytes of rich text of a one-line text and of a long one.
constexpr int kShortMemo = 60;
constexpr int kLongMemo = 5000;
constexpr int kMemoSearchRows = 10000;
const std::string kMemoSearchTable = "Busca.DB";

constexpr const char* kPassword = "bench";

// A table of `rows` texts; its protected copy when `protectedCopy` is set.
std::string tableName(int rows, bool protectedCopy = false)
{
    return (protectedCopy ? "Protegidos" : "Textos") + std::to_string(rows) + ".DB";
}
std::string memoTableName(int memoBytes) { return "Memos" + std::to_string(memoBytes) + ".DB"; }
std::string firstLineOf(int i) { return "Primeira linha " + std::to_string(i); }

// Rich text of about `bytes` bytes.
std::string richText(int bytes)
{
    const std::string head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\\f0\\fs24 ";
    const std::string tail = "\\par\n}";
    return head + std::string(std::size_t(std::max<int>(1, bytes - int(head.size() + tail.size()))), 'x') + tail;
}

using cursorbench::authorOf;
using cursorbench::titleOf;

class Tables {
public:
    Tables()
    {
        for (bool protectedCopy : {false, true}) {
            build(tableName(kSmall, protectedCopy), kSmall, 470);
            build(tableName(kLarge, protectedCopy), kLarge, 470);
        }
        storage::Engine& engine = storage::Engine::instance();
        engine.protectTable("Bench", tableName(kSmall, true), kPassword);
        engine.protectTable("Bench", tableName(kLarge, true), kPassword);
        engine.addPassword(kPassword);
        build(memoTableName(kShortMemo), kLarge, kShortMemo);
        build(memoTableName(kLongMemo), kLarge, kLongMemo);
        build(kMemoSearchTable, kMemoSearchRows, kLongMemo);
    }

private:
    static void build(const std::string& name, int rows, int memoBytes)
    {
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable("Bench", name, TextsTable::schema());
        auto table = engine.openTable("Bench", name, storage::OpenMode::ReadWrite);
        const std::string rtf = richText(memoBytes);
        for (int i = 0; i < rows; ++i)
            table->insert(std::nullopt,
                          {titleOf(i), authorOf(i), "Assunto", firstLineOf(i), rtf});
    }

    BenchAlias m_alias;
};

// One open cursor per table, made on first use.
TwwTable* cursorOn(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<QObject>> owners;
    std::unique_ptr<QObject>& owner = owners[name];
    if (!owner) {
        owner = std::make_unique<QObject>();
        TwwTable* table = TextsTable::make(owner.get(), QStringLiteral("TabMemoria"), QStringLiteral("Bench"),
                                           QString::fromStdString(name));
        table->Open();
    }
    return owner->findChild<TwwTable*>();
}

// range(0): the rows; range(1), when given: 1 for the protected copy.
TwwTable* cursor(const benchmark::State& state)
{
    return cursorOn(tableName(int(state.range(0)), state.range(1) != 0));
}

// One open cursor per table in the order of one of its indexes.
TwwTable* byIndex(const benchmark::State& state, const QString& index)
{
    static std::map<std::pair<std::string, QString>, std::unique_ptr<QObject>> owners;
    const std::string name = tableName(int(state.range(0)), state.range(1) != 0);
    std::unique_ptr<QObject>& owner = owners[{name, index}];
    if (!owner) {
        owner = std::make_unique<QObject>();
        TwwTable* table = TextsTable::make(owner.get(), QStringLiteral("TabMemoria"), QStringLiteral("Bench"),
                                           QString::fromStdString(name));
        table->setIndexName(index);
        table->Open();
    }
    return owner->findChild<TwwTable*>();
}

TwwTable* byAuthor(const benchmark::State& state) { return byIndex(state, QStringLiteral("Autor")); }
TwwTable* byTitle(const benchmark::State& state) { return byIndex(state, QStringLiteral("Titulo")); }

void openOrdered(benchmark::State& state, const QString& index)
{
    cursorbench::open(state, QStringLiteral("Bench"), tableName(int(state.range(0)), state.range(1) != 0), index);
}

void openByAuthor(benchmark::State& state) { openOrdered(state, QStringLiteral("Autor")); }
void openByTitle(benchmark::State& state) { openOrdered(state, QStringLiteral("Titulo")); }

void seeking(benchmark::State& state, TwwTable* table, std::string (*keyOf)(int))
{
    cursorbench::seeking(state, table, int(state.range(0)), keyOf);
}

// The titles are accented ("Título 17"): their keys are the collation's.
void moveBy10ByTitle(benchmark::State& state) { cursorbench::movingBy10(state, byTitle(state)); }
void seekByTitle(benchmark::State& state) { seeking(state, byTitle(state), titleOf); }

void firstLastByAuthor(benchmark::State& state) { cursorbench::firstLast(state, byAuthor(state)); }
void moveBy10ByAuthor(benchmark::State& state) { cursorbench::movingBy10(state, byAuthor(state)); }
void seekByAuthor(benchmark::State& state) { seeking(state, byAuthor(state), authorOf); }

void scrollByAuthor(benchmark::State& state) { cursorbench::scrolling(state, byAuthor(state)); }

void recNoByAuthor(benchmark::State& state) { cursorbench::recNo(state, byAuthor(state), int(state.range(0)) / 2); }

void openFirst(benchmark::State& state)
{
    cursorbench::open(state, QStringLiteral("Bench"), tableName(int(state.range(0)), state.range(1) != 0));
}

void last(benchmark::State& state) { cursorbench::firstLast(state, cursor(state)); }
void moveBy10(benchmark::State& state) { cursorbench::movingBy10(state, cursor(state)); }

void recNoAtLast(benchmark::State& state) { cursorbench::recNo(state, cursor(state)); }

void thumbJump(benchmark::State& state) { cursorbench::thumbJump(state, cursor(state), int(state.range(0))); }

// The first line of a text in the middle of the table.
void locateFirstLine(benchmark::State& state)
{
    TwwTable* table = cursorOn(memoTableName(int(state.range(0))));
    const QStringList sought = {QString::fromStdString(firstLineOf(kLarge / 2))};
    for (auto _ : state) {
        table->First();
        if (!table->Locate(QStringLiteral("PrimeiraLinha"), sought))
            state.SkipWithError("not found");
    }
}

void locateAuthor(benchmark::State& state)
{
    cursorbench::locatingAuthor(state, cursor(state), int(state.range(0)), loCaseInsensitive);
}
void locateAuthorExact(benchmark::State& state)
{
    cursorbench::locatingAuthor(state, cursor(state), int(state.range(0)), {});
}

void memoSearch(benchmark::State& state)
{
    TwwTable* table = cursorOn(kMemoSearchTable);
    for (auto _ : state) {
        table->First();
        if (LocateFieldValue(table, QStringLiteral("Texto"), QStringLiteral("palmeiras"), mtPartialMatchAny, false, true))
            state.SkipWithError("found what no text holds");
    }
}

void memoBytes(benchmark::State& state)
{
    auto table = storage::Engine::instance().openTable("Bench", kMemoSearchTable, storage::OpenMode::ReadOnly);
    for (auto _ : state) {
        std::size_t bytes = 0;
        std::optional<storage::Row> row = table->first(storage::Memos::Load);
        bytes += row && row->values[4] ? row->values[4]->size() : 0;
        for (storage::RowId from = row ? row->id : 0; row;) {
            const std::vector<storage::Row> rows = table->after(from, 64, storage::Memos::Load);
            for (const storage::Row& r : rows)
                bytes += r.values[4] ? r.values[4]->size() : 0;
            if (rows.size() < 64)
                break;
            from = rows.back().id;
        }
        benchmark::DoNotOptimize(bytes);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const Tables tables;
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>> bySize{
        {"openFirst", openFirst}, {"last", last},
        {"moveBy10", moveBy10},   {"recNoAtLast", recNoAtLast},
        {"thumbJump", thumbJump}, {"locateAuthor", locateAuthor},
        {"locateAuthorExact", locateAuthorExact},
        {"openByAuthor", openByAuthor}, {"firstLastByAuthor", firstLastByAuthor},
        {"moveBy10ByAuthor", moveBy10ByAuthor}, {"seekByAuthor", seekByAuthor},
        {"scrollByAuthor", scrollByAuthor}, {"recNoByAuthor", recNoByAuthor},
        {"openByTitle", openByTitle}, {"moveBy10ByTitle", moveBy10ByTitle}, {"seekByTitle", seekByTitle}};
    for (const auto& [name, function] : bySize)
        benchmark::RegisterBenchmark(name, function)
            ->Args({kSmall, 0})
            ->Args({kLarge, 0})
            ->Args({kSmall, 1})
            ->Args({kLarge, 1})
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("locateFirstLine", locateFirstLine)
        ->Arg(kShortMemo)
        ->Arg(kLongMemo)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memoSearch", memoSearch)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memoBytes", memoBytes)->Iterations(1)->Unit(benchmark::kMillisecond);
    RatioReporter reporter(RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratioOf = [&](const char* name, const std::string& over, const std::string& under) {
        return reporter.ratio(std::string(name) + "/" + over, std::string(name) + "/" + under);
    };
    const auto sized = [](int rows, int protectedCopy) {
        return std::to_string(rows) + "/" + std::to_string(protectedCopy);
    };
    std::printf("\nratios, %d rows / %d rows (goal: below 2), plain and protected:\n", kLarge, kSmall);
    for (const auto& [name, function] : bySize)
        std::printf("  %-18s %6.2f %6.2f\n", name, ratioOf(name, sized(kLarge, 0), sized(kSmall, 0)),
                    ratioOf(name, sized(kLarge, 1), sized(kSmall, 1)));
    std::printf("\nratios, protected / plain, on %d rows and on %d rows:\n", kSmall, kLarge);
    for (const auto& [name, function] : bySize)
        std::printf("  %-18s %6.2f %6.2f\n", name, ratioOf(name, sized(kSmall, 1), sized(kSmall, 0)),
                    ratioOf(name, sized(kLarge, 1), sized(kLarge, 0)));
    std::printf("\nratio, %d texts of %d bytes / of %d bytes (goal: below 2):\n", kLarge, kLongMemo, kShortMemo);
    if (const double ratio = ratioOf("locateFirstLine", std::to_string(kLongMemo), std::to_string(kShortMemo));
        ratio >= 0)
        std::printf("  %-18s %6.2f\n", "locateFirstLine", ratio);
    std::printf("\nratio, search anywhere in %d texts / reading their memos (goal: below 3):\n", kMemoSearchRows);
    if (const double ratio = reporter.ratio("memoSearch/iterations:1", "memoBytes/iterations:1"); ratio >= 0)
        std::printf("  %-18s %6.2f\n", "memoSearch", ratio);
    benchmark::Shutdown();
    return 0;
}
