// Bringing an old library over: importing 10,000 texts of 5 KB from a table
// in the Paradox format, against writing the same texts through the path of
// `tessalind-admin text add` (the texts table object, a post per text) in
// the same run. Both write through the record cursor with all its checks;
// the import also reads the Paradox table and its memo file. Goal: the
// import takes at most 1.5 times as long.
#include "bench/benchalias.h"
#include "bench/ratioreporter.h"
#include "dataset/field.h"
#include "dataset/memofield.h"
#include "dataset/wwtable.h"
#include "library/paradoximport.h"
#include "library/textstable.h"
#include "platform/storage/common/storage.h"
#include "tests/platform/storage/paradox/paradoxwriter.h"

#include <benchmark/benchmark.h>

#include <QObject>

#include <fstream>

using paradoxtest::ParadoxWriter;
using storage::paradox::ParadoxFieldType;

namespace {

// Both benchmarks write this many texts, and the import checks that it wrote exactly this many.
constexpr int kTexts = 10'000;

struct Text {
    std::string title, author, subject, firstLine, rtf;
};

// Ten thousand texts of about 5 KB of RTF each, all different.
const std::vector<Text>& texts()
{
    // Built once on first call; main calls texts() before any benchmark runs, so making the texts
    // is timed by neither.
    static const std::vector<Text> all = [] {
        std::vector<Text> out;
        for (int i = 0; i < kTexts; ++i) {
            Text t{"Texto " + std::to_string(i), "Autor " + std::to_string(i % 97), "Assunto",
                   "Primeira linha do texto " + std::to_string(i), "{\\rtf1\\ansi\\ansicpg1252\\deff0 "};
            // Lines are added until the RTF reaches 5000 characters, and each carries its position
            // and the text's number, so no two texts are alike; the closing brace leaves each text
            // a little over 5000.
            while (t.rtf.size() < 5000)
                t.rtf += "Verso " + std::to_string(t.rtf.size()) + " do texto " + std::to_string(i) + "\\par\n";
            t.rtf += "}";
            out.push_back(std::move(t));
        }
        return out;
    }();
    return all;
}

// The old program's table of those texts, written once.
const std::string& paradoxFile(const BenchFolder& folder)
{
    // The file is written only on the first call; later calls return that first path whatever
    // folder they pass, so the first folder must stay alive as long as the path is used.
    static const std::string path = [&] {
        ParadoxWriter w(12, 1252, 4);
        w.addField("Titulo", ParadoxFieldType::Alpha, 50);
        w.addField("Autor", ParadoxFieldType::Alpha, 40);
        w.addField("Assunto", ParadoxFieldType::Alpha, 25);
        w.addField("PrimeiraLinha", ParadoxFieldType::Alpha, 70);
        w.addField("Texto", ParadoxFieldType::Memo, 250);
        for (const Text& t : texts())
            w.addRow({ParadoxWriter::alpha(t.title), ParadoxWriter::alpha(t.author), ParadoxWriter::alpha(t.subject),
                      ParadoxWriter::alpha(t.firstLine), ParadoxWriter::blob(t.rtf)});
        // The memo is written next to the table, with the same base name and an .MB ending.
        const std::string data = w.data();
        std::ofstream(folder.path() + "/Memorizar.DB", std::ios::binary) << data;
        std::ofstream(folder.path() + "/Memorizar.MB", std::ios::binary) << w.memo();
        return folder.path() + "/Memorizar.DB";
    }();
    return path;
}

// Shared by both benchmarks and incremented on every iteration, so each table in a run gets a name
// not used before.
int serial = 0;

void importParadox(benchmark::State& state)
{
    // Static, so the folder and the Paradox file inside it outlive every iteration and every call
    // of this benchmark.
    static BenchFolder source;
    const std::string& file = paradoxFile(source);
    for (auto _ : state) {
        const std::string table = "Importados" + std::to_string(++serial) + ".DB";
        const ParadoxImport::Result result = ParadoxImport::run(file, QStringLiteral("Bench"),
                                                                QString::fromStdString(table));
        // An import that falls short marks the run as failed instead of reporting a time for less
        // work.
        if (result.imported != kTexts)
            state.SkipWithError("not every text was imported");
        // The drop is kept out of the timing, so only the import itself is counted.
        state.PauseTiming();
        storage::Engine::instance().dropTable("Bench", table);
        state.ResumeTiming();
    }
}

void textAddPath(benchmark::State& state)
{
    for (auto _ : state) {
        // Creating the empty table is untimed; opening the cursor and every post are timed.
        state.PauseTiming();
        const std::string table = "Escritos" + std::to_string(++serial) + ".DB";
        storage::Engine::instance().createTable("Bench", table, TextsTable::schema());
        state.ResumeTiming();
        {
            // The owner is handed to TextsTable::make, and this block ends before the table is
            // dropped below.
            QObject owner;
            TwwTable* cursor = TextsTable::make(&owner, QStringLiteral("TabMemoria"), QStringLiteral("Bench"),
                                                QString::fromStdString(table));
            cursor->Open();
            TField* title = cursor->FieldByName(QStringLiteral("Titulo"));
            TField* author = cursor->FieldByName(QStringLiteral("Autor"));
            TField* subject = cursor->FieldByName(QStringLiteral("Assunto"));
            TField* firstLine = cursor->FieldByName(QStringLiteral("PrimeiraLinha"));
            auto* text = qobject_cast<TMemoField*>(cursor->FieldByName(QStringLiteral("Texto")));
            // Each text is appended, filled field by field and posted on its own, one post per
            // text, as the command path does.
            for (const Text& t : texts()) {
                cursor->Append();
                title->setAsString(QString::fromStdString(t.title));
                author->setAsString(QString::fromStdString(t.author));
                subject->setAsString(QString::fromStdString(t.subject));
                firstLine->setAsString(QString::fromStdString(t.firstLine));
                text->setAsBytes(QByteArray::fromStdString(t.rtf));
                cursor->Post();
            }
        }
        state.PauseTiming();
        storage::Engine::instance().dropTable("Bench", table);
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const BenchAlias alias;
    // Builds the texts before the benchmarks start.
    texts();
    benchmark::Initialize(&argc, argv);
    // A fixed count of iterations makes the reported name end in "/iterations:3", which the ratio
    // below looks up.
    benchmark::RegisterBenchmark("import_paradox", importParadox)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("text_add_path", textAddPath)->Iterations(3)->Unit(benchmark::kMillisecond);
    // Wall time is used because the import also reads the table and its memo from files.
    RatioReporter reporter(RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios:\n");
    std::printf("  import of 10,000 texts of 5 KB / the same through text add's path   %6.2f  (goal: at most 1.5)\n",
                reporter.ratio("import_paradox/iterations:3", "text_add_path/iterations:3"));
    benchmark::Shutdown();
    return 0;
}
