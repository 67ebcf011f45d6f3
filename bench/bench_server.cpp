// The record cursor on a server library of 1,000 texts against one of
// 100,000, as bench_table measures it on a local table: opening on the first
// row, First and Last, MoveBy(10), the row number of the last row, a jump of
// the grid's scroll thumb; and in the order of the index on Autor (and on
// Titulo, whose titles begin with an accented letter): opening, First and
// Last, MoveBy(10), seeking a key, the grid's scroll and the row number of a
// row in the middle. Locate of an author in stored order, with and without
// regard to case. And the register window opening on each library, shown
// and painted. Nothing reads every row, so each should cost about the same
// on both; the ratios printed at the end (large / small) have the goal of
// staying below 2.
//
// The benchmark starts a PostgreSQL server of its own in a temporary
// directory (tests/support/postgresserver.h), and stops it and removes the
// directory at the end. The libraries are written by SQL in one statement
// each, as a teacher loading a class's texts would, and then analysed, as the
// server's autovacuum would do soon after; the counts of row numbers are kept
// by the server as the rows are written.
#include "bench/benchalias.h"
#include "bench/cursorbench.h"
#include "bench/ratioreporter.h"
#include "bench/registerwindow.h"
#include "library/textstable.h"
#include "platform/storage/common/storage.h"
#include "platform/ui/application.h"
#include "tests/support/postgresserver.h"

#include <benchmark/benchmark.h>

#include <QObject>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 100000;
// The program's own alias and table, which the register window opens.
const QString kAlias = QStringLiteral("Tessalind");
const std::string kTable = "Memorizar.DB";

// A text as an SQL literal.
std::string sqlText(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}


// A server library of each size, each a database of the benchmark's server
// with the program's texts table; an engine configuration for each, whose
// alias Tessalind leads to it.
class Libraries {
public:
    Libraries()
    {
        for (int rows : {kSmall, kLarge}) {
            auto db = std::make_unique<pgtest::Database>(m_server);
            const std::string config = m_folder.path() + "/engine" + std::to_string(rows) + ".ini";
            std::ofstream(config) << "[Aliases]\nTessalind=" << db->uri() << "\n";
            m_configs[rows] = config;
            use(rows);
            storage::Engine::instance().createTable("Tessalind", kTable, TextsTable::schema());
            // The texts of cursorbench::titleOf and authorOf, with about 470
            // bytes of rich text each, as bench_table's.
            const std::string rtf =
                "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\\f0\\fs24 " +
                std::string(390, 'x') + "\\par\n}";
            db->sql("INSERT INTO tessalind.\"" + kTable +
                    "\"(tess_pos, \"Titulo\", \"Autor\", \"Assunto\", \"PrimeiraLinha\", \"Texto\")"
                    " SELECT n + 1, 'T\xC3\xADtulo ' || n, 'Autor ' || (n / 2), 'Assunto', 'Primeira linha ' || n,"
                    " convert_to(" + sqlText(rtf) + ", 'UTF8') FROM generate_series(0, " +
                    std::to_string(rows - 1) + ") AS n");
            db->sql("VACUUM ANALYZE");
            m_databases.push_back(std::move(db));
        }
    }

    // The engine's configuration of the library of `rows` texts.
    void use(int rows) const { ::setenv("TESSALIND_ENGINE_CONFIG", m_configs.at(rows).c_str(), 1); }

private:
    std::unique_ptr<pgtest::Server> m_server_owner = pgtest::Server::start();
    pgtest::Server& m_server = *m_server_owner;
    BenchFolder m_folder;
    std::map<int, std::string> m_configs;
    std::vector<std::unique_ptr<pgtest::Database>> m_databases;
};

Libraries* g_libraries = nullptr;

// One open cursor per library and order, made on first use; main() drops
// them before the server stops.
std::map<std::pair<int, QString>, std::unique_ptr<QObject>> g_cursors;

TwwTable* cursor(const benchmark::State& state, const QString& index = {})
{
    const int rows = int(state.range(0));
    std::unique_ptr<QObject>& owner = g_cursors[{rows, index}];
    if (!owner) {
        g_libraries->use(rows);
        owner = std::make_unique<QObject>();
        TwwTable* table =
            TextsTable::make(owner.get(), QStringLiteral("TabMemoria"), kAlias, QString::fromStdString(kTable));
        if (!index.isEmpty())
            table->setIndexName(index);
        table->Open();
    }
    return owner->findChild<TwwTable*>();
}

TwwTable* byAuthor(const benchmark::State& state) { return cursor(state, QStringLiteral("Autor")); }
TwwTable* byTitle(const benchmark::State& state) { return cursor(state, QStringLiteral("Titulo")); }

void opening(benchmark::State& state, const QString& index)
{
    g_libraries->use(int(state.range(0)));
    cursorbench::open(state, kAlias, kTable, index);
}

void openFirst(benchmark::State& state) { opening(state, {}); }
void last(benchmark::State& state) { cursorbench::firstLast(state, cursor(state)); }
void moveBy10(benchmark::State& state) { cursorbench::movingBy10(state, cursor(state)); }

void recNoAtLast(benchmark::State& state) { cursorbench::recNo(state, cursor(state)); }

void thumbJump(benchmark::State& state) { cursorbench::thumbJump(state, cursor(state), int(state.range(0))); }


void openByAuthor(benchmark::State& state) { opening(state, QStringLiteral("Autor")); }
void firstLastByAuthor(benchmark::State& state) { cursorbench::firstLast(state, byAuthor(state)); }
void moveBy10ByAuthor(benchmark::State& state) { cursorbench::movingBy10(state, byAuthor(state)); }
void seekByAuthor(benchmark::State& state)
{
    cursorbench::seeking(state, byAuthor(state), int(state.range(0)), cursorbench::authorOf);
}
void scrollByAuthor(benchmark::State& state) { cursorbench::scrolling(state, byAuthor(state)); }

void recNoByAuthor(benchmark::State& state) { cursorbench::recNo(state, byAuthor(state), int(state.range(0)) / 2); }

void openByTitle(benchmark::State& state) { opening(state, QStringLiteral("Titulo")); }
void moveBy10ByTitle(benchmark::State& state) { cursorbench::movingBy10(state, byTitle(state)); }
void seekByTitle(benchmark::State& state)
{
    cursorbench::seeking(state, byTitle(state), int(state.range(0)), cursorbench::titleOf);
}

void locateAuthor(benchmark::State& state)
{
    cursorbench::locatingAuthor(state, cursor(state), int(state.range(0)), loCaseInsensitive);
}
void locateAuthorExact(benchmark::State& state)
{
    cursorbench::locatingAuthor(state, cursor(state), int(state.range(0)), {});
}

void registerWindow(benchmark::State& state)
{
    g_libraries->use(int(state.range(0)));
    registerwindow::opening(state);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    Application app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    Libraries libraries;
    g_libraries = &libraries;
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>> bySize{
        {"openFirst", openFirst},
        {"last", last},
        {"moveBy10", moveBy10},
        {"recNoAtLast", recNoAtLast},
        {"thumbJump", thumbJump},
        {"openByAuthor", openByAuthor},
        {"firstLastByAuthor", firstLastByAuthor},
        {"moveBy10ByAuthor", moveBy10ByAuthor},
        {"seekByAuthor", seekByAuthor},
        {"scrollByAuthor", scrollByAuthor},
        {"recNoByAuthor", recNoByAuthor},
        {"openByTitle", openByTitle},
        {"moveBy10ByTitle", moveBy10ByTitle},
        {"seekByTitle", seekByTitle},
        {"locateAuthor", locateAuthor},
        {"locateAuthorExact", locateAuthorExact},
        {"registerWindow", registerWindow}};
    for (const auto& [name, function] : bySize)
        benchmark::RegisterBenchmark(name, function)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
    // Wall time: what a person waits for is mostly the server's answers.
    RatioReporter reporter(RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_cursors.clear();
    std::vector<std::string> names;
    for (const auto& entry : bySize)
        names.push_back(entry.first);
    std::printf("\nratios on the server, %d rows / %d rows (goal: below 2):\n", kLarge, kSmall);
    reporter.printSizeRatios(names, kLarge, kSmall);
    benchmark::Shutdown();
    return 0;
}
