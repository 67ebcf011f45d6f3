// One press at 80 % over texts of 10 KiB, 100 KiB and 1 MiB: the fast press
// against the literal one (every draw rescanning the text), on the same text
// and the same draws. The literal press runs only where it ends in seconds.
// Goal: a fast press on 1 MiB that takes less time than the literal press on
// 10 KiB.
//
// Then the press as the memorization window makes it ("Sumir Palavras":
// overlay, text out of the control and back in, the press, the overlay gone,
// the window repainted) against one setting of the same text into the same
// control, repainted. Goal: at most twice the setting.
//
// Last, the administrator's blank command on the 1 MiB text, as a user runs
// it (a process that reads the file, presses once and writes the text out),
// by the processor time it takes, against the press alone. Goal: less than
// twice the press.
//
// Prints the ratios at the end.
#include "bench/commandtime.h"
#include "bench/ratioreporter.h"
#include "memorize/drilltext.h"
#include "memorize/press.h"
#include "memorize/seededdraws.h"
#include "memorize/telamemoria.h"
#include "memorize/words.h"
#include "platform/richedit/richedit.h"
#include "platform/ui/application.h"
#include "tests/support/literalpress.h"
#include "ui_telamemoria.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTemporaryDir>


#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kPercent = 80;
constexpr std::uint64_t kSeed = 20261210;

// A text a person might learn, in size: lines of verse from a vocabulary of
// a few hundred words, so words repeat as they do in real texts, with
// accents, commas, semicolons, hyphens, full stops and CR LF breaks.
std::u32string verse(std::size_t characters)
{
    static const std::u32string syllables[] = {U"a",  U"ma", U"pa", U"sol", U"lu", U"ção", U"te", U"ri", U"o",
                                               U"no", U"dé", U"cu", U"ba", U"vi", U"gem", U"ar", U"es", U"ó"};
    std::mt19937 rng(7);
    std::u32string words[400];
    for (std::u32string& w : words)
        for (unsigned n = 1 + rng() % 4; n > 0; --n)
            w += syllables[rng() % std::size(syllables)];
    static const std::u32string gaps[] = {U" ", U" ", U" ", U" ", U" ", U", ", U"; ", U" - ", U".\r\n", U",\r\n"};
    std::u32string text;
    while (text.size() < characters) {
        text += words[rng() % std::size(words)];
        text += gaps[rng() % std::size(gaps)];
    }
    text.resize(characters);
    return text;
}

const std::u32string& textOf(std::size_t characters)
{
    static std::map<std::size_t, std::u32string> texts;
    auto it = texts.find(characters);
    if (it == texts.end())
        it = texts.emplace(characters, TiraEspaco(verse(characters))).first;
    return it->second;
}

void fastPress(benchmark::State& state)
{
    const std::u32string& text = textOf(std::size_t(state.range(0)));
    // As the window does, the press gets a text of its own to work on; the
    // buffer is handed back and refilled, as the window's would be.
    std::u32string work;
    for (auto _ : state) {
        SeededDraws draws(kSeed);
        work.assign(text);
        work = press(std::move(work), kPercent, std::ref(draws)).text;
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["W"] = double(TotPalavras(text));
}

void literalPress(benchmark::State& state)
{
    const std::u32string& text = textOf(std::size_t(state.range(0)));
    const std::int64_t k = drawCount(TotPalavras(text), kPercent);
    for (auto _ : state) {
        SeededDraws draws(kSeed);
        benchmark::DoNotOptimize(literalPress(text, k, std::ref(draws)).data());
    }
    state.counters["W"] = double(TotPalavras(text));
}

// A memorization window, shown, over the text as the register window hands
// it: on the clipboard. Presses never reach the automatic restore.
std::unique_ptr<TTelaMemoria> windowOver(const std::u32string& text)
{
    QApplication::clipboard()->setText(QString::fromStdU32String(text));
    auto window = std::make_unique<TTelaMemoria>(nullptr);
    window->controls()->Ratear->setText(QString::number(kPercent));
    window->controls()->Vezes->setText(QStringLiteral("1000000"));
    window->setDrawsForPress([] {
        return DrawSource([draws = SeededDraws(kSeed)](std::int64_t count) mutable { return draws(count); });
    });
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// "Sumir Palavras" on the whole text; each press starts from the whole text
// again ("Texto Inteiro", not timed), so every press blanks as much.
void windowPress(benchmark::State& state)
{
    const std::unique_ptr<TTelaMemoria> window = windowOver(textOf(std::size_t(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        window->SpeedButton3Click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        window->SpeedButton1Click();
    }
}

// The same text set into the window's rich edit once, and shown.
void windowSetText(benchmark::State& state)
{
    const std::unique_ptr<TTelaMemoria> window = windowOver(textOf(std::size_t(state.range(0))));
    RichEdit* edit = window->controls()->RichEdit1;
    const QString text = edit->text();
    for (auto _ : state) {
        state.PauseTiming();
        edit->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        edit->setText(text);
        QCoreApplication::processEvents();
    }
}

// One press of `tessalind-admin blank` over the text in a file, its output
// thrown away; the time is the processor time of the process.
void blankCommand(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("text.txt")).toStdString();
    {
        const std::string bytes = drillTextBytes(textOf(std::size_t(state.range(0))));
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    const std::string percent = std::to_string(kPercent), seed = std::to_string(kSeed);
    const std::vector<std::string> words{TESS_ADMIN, "blank", "--percent", percent, "--seed", seed, path};
    for (auto _ : state) {
        const std::optional<double> seconds = commandCpuSeconds(words);
        if (!seconds) {
            state.SkipWithError("the blank command failed");
            break;
        }
        state.SetIterationTime(*seconds);
    }
}

constexpr std::int64_t kKiB = 1024;

BENCHMARK(fastPress)->Arg(10 * kKiB)->Arg(100 * kKiB)->Arg(1024 * kKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(literalPress)->Arg(10 * kKiB)->Unit(benchmark::kMillisecond);
// Seconds a press: once is enough to see the ratio.
BENCHMARK(literalPress)->Arg(100 * kKiB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(windowPress)->Arg(10 * kKiB)->Arg(100 * kKiB)->Arg(1024 * kKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(windowSetText)->Arg(10 * kKiB)->Arg(100 * kKiB)->Arg(1024 * kKiB)->Unit(benchmark::kMillisecond);
BENCHMARK(blankCommand)->Arg(1024 * kKiB)->UseManualTime()->Unit(benchmark::kMillisecond);

void printRatio(const RatioReporter& reporter, const std::string& what, const std::string& over,
                const std::string& under)
{
    if (const double ratio = reporter.ratio(over, under); ratio >= 0)
        std::printf("%-62s %6.1f\n", what.c_str(), ratio);
}

}  // namespace

int main(int argc, char** argv)
{
    // The window needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Application app(argc, argv);
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios of processor time (times as many):\n");
    printRatio(reporter, "literal / fast, 10 KiB", "literalPress/10240", "fastPress/10240");
    printRatio(reporter, "literal / fast, 100 KiB", "literalPress/102400/iterations:1", "fastPress/102400");
    printRatio(reporter, "literal 10 KiB / fast 1 MiB (goal: above 1)", "literalPress/10240", "fastPress/1048576");
    for (const char* size : {"10240", "102400", "1048576"})
        printRatio(reporter, std::string("window press / setting the text, ") + size + " (goal: 2 or less)",
                   std::string("windowPress/") + size, std::string("windowSetText/") + size);
    if (const double ratio = reporter.ratio("blankCommand/1048576/manual_time", RatioReporter::Clock::Real,
                                            "fastPress/1048576", RatioReporter::Clock::Cpu);
        ratio >= 0)
        std::printf("%-62s %6.1f\n", "blank command / press alone, 1048576 (goal: below 2)", ratio);
    benchmark::Shutdown();
    return 0;
}
