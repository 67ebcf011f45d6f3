#pragma once
// The record cursor's measurements that bench_table makes on a local table
// and bench_server on one on a server: opening, moves, row numbers, a jump
// of the grid's scroll thumb, seeking a key, the grid's scroll and Locate on
// Autor, each on the cursor (or the table) it is given.
#include "dataset/field.h"
#include "dataset/wwtable.h"
#include "library/textstable.h"

#include <benchmark/benchmark.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <string>

namespace cursorbench {

// The texts both benchmarks fill their tables with: accented titles, and
// authors that repeat, as in a real library, two texts each.
inline std::string titleOf(int i) { return "T\xC3\xADtulo " + std::to_string(i); }
inline std::string authorOf(int i) { return "Autor " + std::to_string(i / 2); }

// Opening a cursor on the first row, in the order of `index` (stored order
// when empty).
inline void open(benchmark::State& state, const QString& alias, const std::string& table, const QString& index = {})
{
    for (auto _ : state) {
        QObject owner;
        TwwTable* cursor =
            TextsTable::make(&owner, QStringLiteral("TabMemoria"), alias, QString::fromStdString(table));
        if (!index.isEmpty())
            cursor->setIndexName(index);
        cursor->Open();
        benchmark::DoNotOptimize(cursor->FieldByName(QStringLiteral("Titulo"))->AsString());
    }
}

inline void firstLast(benchmark::State& state, TwwTable* table)
{
    for (auto _ : state) {
        table->First();
        table->Last();
    }
}

// MoveBy(10) again and again, from the first row, back to it at the end.
inline void movingBy10(benchmark::State& state, TwwTable* table)
{
    table->First();
    for (auto _ : state) {
        if (table->MoveBy(10) < 10)
            table->First();
    }
}

// The row number of row `number` (the last row when 0), asked again and
// again: the grid shows it after every jump.
inline void recNo(benchmark::State& state, TwwTable* table, int number = 0)
{
    if (number > 0)
        table->setRecNo(number);
    else
        table->Last();
    for (auto _ : state)
        benchmark::DoNotOptimize(table->RecNo());
}

// Dragging the grid's thumb sets the row number; each jump here goes to
// another place, near the end and near the start by turns.
inline void thumbJump(benchmark::State& state, TwwTable* table, int rows)
{
    bool late = false;
    for (auto _ : state) {
        late = !late;
        table->setRecNo(late ? rows - rows / 10 : rows / 10);
    }
}

// The key of a row in the middle of `rows`, then of one near the start,
// by turns.
inline void seeking(benchmark::State& state, TwwTable* table, int rows, std::string (*keyOf)(int))
{
    const QString middle = QString::fromStdString(keyOf(rows / 2));
    const QString early = QString::fromStdString(keyOf(rows / 10));
    bool late = false;
    for (auto _ : state) {
        late = !late;
        if (!table->FindNearest(late ? middle : early))
            state.SkipWithError("not found");
    }
}

// The grid's scroll: one row on with a window of 25 rows shown.
inline void scrolling(benchmark::State& state, TwwTable* table)
{
    table->setBufferCount(25);
    table->First();
    for (auto _ : state) {
        if (table->MoveBy(1) < 1)
            table->First();
    }
    table->setBufferCount(1);
}

// Locate of the author of a row in the middle of `rows`, from the first row:
// a search that walked the rows would take fifty times as long on the large
// table. Without loCaseInsensitive the index, which ignores case, narrows
// the search, and the engine still compares what it finds with its case.
inline void locatingAuthor(benchmark::State& state, TwwTable* table, int rows, TLocateOptions options)
{
    const QStringList sought = {QString::fromStdString(authorOf(rows / 2))};
    for (auto _ : state) {
        table->First();
        if (!table->Locate(QStringLiteral("Autor"), sought, options))
            state.SkipWithError("not found");
    }
}

}  // namespace cursorbench
