// The scheduler on a library's worth of reviews: 100,000 cards with 10
// reviews each, scheduled from their log, against reading that log, which
// any use of it must do anyway. Scheduling a review computes the model's
// formulas for every grade it orders (Hard, Good, Easy), so it may cost
// about as much as reading its line; the goal is below 2.
#include "bench/ratioreporter.h"
#include "review/fsrsscheduler.h"
#include "review/reviewlog.h"
#include "review/utctime.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr int kCards = 100000;
constexpr int kReviews = 10;

// A log as a learner makes it: each card reviewed near its due time, some
// early, some late, some forgotten.
const std::string& logText()
{
    static const std::string text = [] {
        const FsrsScheduler scheduler;
        std::mt19937_64 random(2026);
        std::uniform_real_distribution<double> lateness(0.5, 1.8);
        std::discrete_distribution<int> grades({15, 15, 55, 15});
        std::string out;
        for (int c = 0; c < kCards; ++c) {
            CardMemory card;
            std::int64_t now = 1767261600 + std::int64_t(c % 1000) * 600;
            for (int r = 0; r < kReviews; ++r) {
                const Grade grade = Grade(grades(random) + 1);
                out += "card" + std::to_string(c) + ',' + UtcTime::format(now) + ',' + char('0' + int(grade)) + '\n';
                card = scheduler.review(card, now, grade);
                now += std::max<std::int64_t>(60, std::int64_t(double(card.due - now) * lateness(random)));
            }
        }
        return out;
    }();
    return text;
}

void readLog(benchmark::State& state)
{
    const std::string& text = logText();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReviewLog::parse(text));
}

void scheduleLog(benchmark::State& state)
{
    const std::vector<ReviewLogEntry> reviews = ReviewLog::parse(logText());
    const FsrsScheduler scheduler;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReviewLog::schedule(reviews, scheduler));
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("read the log", readLog)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("schedule the log", scheduleLog)->Unit(benchmark::kMillisecond);
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio, %d cards of %d reviews:\n", kCards, kReviews);
    std::printf("  scheduling / reading the log            %8.2f  (goal: below 2)\n",
                reporter.ratio("schedule the log", "read the log"));
    benchmark::Shutdown();
    return 0;
}
