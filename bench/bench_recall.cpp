// The recall check on a long text: 10,000 typed words set against a
// 10,000-word text, with a share of the words changed, against reading the
// two texts (finding their words). Goal: at 5 % changed, aligning takes less
// than 20 ms on one core of this machine.
//
// The same at 0 %, 1 %, 5 %, 20 %, 50 % and 100 % (an unrelated text) shows
// how the cost grows with the errors: about (n + m) × E for E errors, as
// the alignment walks the band of diagonals those errors allow.
//
// Prints the ratios at the end. Measured on this project's 2-core build
// machine (CPU time; reading the two texts 0.78 ms):
//
//     changed   errors   align     / reading
//       0 %          0    5.2 ms        6.6
//       1 %        105    4.0 ms        5.1
//       5 %        467    8.6 ms       11.0
//      20 %      1,991    148 ms        189
//      50 %      5,042    454 ms        581
//     100 %      9,862   1149 ms       1469
//
// Up to 1,024 errors the cost stays near reading the texts (n + m + E²);
// past them it grows with (n + m) × E, as a recall that poor walks the band.
#include "bench/ratioreporter.h"
#include "study/recallalignment.h"
#include "study/textwords.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kWords = 10'000;
const int kChanged[] = {0, 1, 5, 20, 50, 100};

// Words a person might learn, in kind: two to four syllables, some of them
// with accents, from a vocabulary of 2,000 so that words repeat.
std::vector<QString> vocabulary()
{
    static const char* const syllables[] = {"a",  "ma", "pa", "sol", "lu", "ção", "te", "ri", "o",  "no",
                                            "dé", "cu", "ba", "vi", "gem", "ar", "es", "ó",  "lha", "que"};
    std::mt19937 random(11);
    std::uniform_int_distribution<int> syllable(0, int(std::size(syllables)) - 1);
    std::uniform_int_distribution<int> length(1, 4);
    std::vector<QString> words;
    for (int i = 0; i < 2000; ++i) {
        QString w;
        for (int s = length(random); s > 0; --s)
            w += QString::fromUtf8(syllables[syllable(random)]);
        words.push_back(w);
    }
    return words;
}

// A text of `words` words in lines of eight, with commas and full stops.
QString textOf(const std::vector<QString>& words)
{
    QString text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        text += words[i];
        text += i % 8 == 7 ? QStringLiteral(".\r\n") : i % 3 == 2 ? QStringLiteral(", ") : QStringLiteral(" ");
    }
    return text;
}

struct Pair {
    QString text;
    QString typed;
};

// The text, and the text with `percent` % of its words replaced by other
// words of the vocabulary (all of them by an unrelated text at 100 %).
Pair pairWithChanges(int percent)
{
    const std::vector<QString> vocab = vocabulary();
    std::mt19937 random(20260101);
    std::uniform_int_distribution<std::size_t> pick(0, vocab.size() - 1);
    std::vector<QString> text, typed;
    for (int i = 0; i < kWords; ++i)
        text.push_back(vocab[pick(random)]);
    typed = text;
    std::uniform_int_distribution<int> hundred(0, 99);
    for (QString& w : typed) {
        if (percent == 100 || hundred(random) < percent) {
            QString other = vocab[pick(random)];
            while (other == w)
                other = vocab[pick(random)];
            w = other;
        }
    }
    return {textOf(text), textOf(typed)};
}

void read(benchmark::State& state)
{
    const Pair p = pairWithChanges(5);
    for (auto _ : state) {
        const auto textWords = TextWords::views(p.text, TextWords::find(p.text));
        const auto typedWords = TextWords::views(p.typed, TextWords::find(p.typed));
        benchmark::DoNotOptimize(textWords.data());
        benchmark::DoNotOptimize(typedWords.data());
    }
}

void align(benchmark::State& state)
{
    const Pair p = pairWithChanges(int(state.range(0)));
    const auto textWords = TextWords::views(p.text, TextWords::find(p.text));
    const auto typedWords = TextWords::views(p.typed, TextWords::find(p.typed));
    int errors = 0;
    for (auto _ : state) {
        const RecallAlignment a = RecallAlignment::align(textWords, typedWords);
        errors = a.counts().errors();
        benchmark::DoNotOptimize(errors);
    }
    state.counters["errors"] = errors;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("read", read)->Unit(benchmark::kMillisecond);
    auto* b = benchmark::RegisterBenchmark("align", align)->Unit(benchmark::kMillisecond);
    for (int percent : kChanged)
        b->Arg(percent);
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios (10,000 words each side):\n");
    for (int percent : kChanged)
        std::printf("  align at %3d %% changed / reading the two texts  %8.2f\n", percent,
                    reporter.ratio("align/" + std::to_string(percent), "read"));
    std::printf("  align at 5 %% changed: %.2f ms (goal: below 20 ms)\n",
                reporter.time("align/5"));
    benchmark::Shutdown();
    return 0;
}
