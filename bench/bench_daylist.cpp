// The day's review on a library of 100,000 texts with 10 reviews each (a
// log of a million reviews, a card each text), against listing the titles
// of the texts. Each card's memory is kept with its due time indexed, so
// the day's list reads what falls due in the days it plans and replays no
// log: it should cost less than twice the listing (goal: ratio below 2).
//
// The reviews are made as a learner makes them: days to weeks apart, early
// and late, mostly "Bom", now and then "De novo", "Difícil" or "Fácil", the
// last of them in the past days, so that the cards fall due over the
// coming weeks and months as they would.
#include "bench/benchalias.h"
#include "bench/ratioreporter.h"
#include "library/textstable.h"
#include "platform/storage/common/storage.h"
#include "review/dayreview.h"
#include "review/reviewrecord.h"
#include "study/practicerecord.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kTexts = 100000;
constexpr int kReviews = 10;
constexpr std::int64_t kDay = 86400;

struct Library {
    BenchAlias alias;
    BenchFolder practiceFolder;
    std::unique_ptr<storage::Table> texts;
    std::unique_ptr<PracticeRecord> practice;
    std::unique_ptr<ReviewRecord> record;
    std::int64_t now = QDateTime::currentSecsSinceEpoch();
    std::size_t due = 0;

    Library()
    {
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable("Bench", "Memorizar.DB", TextsTable::schema());
        texts = engine.openTable("Bench", "Memorizar.DB", storage::OpenMode::ReadWrite);
        std::vector<storage::RowId> ids;
        texts->beginWrites();
        for (int i = 0; i < kTexts; ++i)
            ids.push_back(texts->insert(std::nullopt, {"Título " + std::to_string(i), "Autor " + std::to_string(i / 3),
                                                      "Poesia", "Primeira linha",
                                                      "{\\rtf1\\ansi Minha terra tem palmeiras\\par}"}));
        texts->commitWrites();

        practice = std::make_unique<PracticeRecord>("Bench", "Memorizar.DB", practiceFolder.path());
        record = std::make_unique<ReviewRecord>(*practice);
        std::mt19937 random(28);
        std::vector<SessionReview::Graded> batch;
        for (int i = 0; i < kTexts; ++i) {
            const std::int64_t gap = (1 + std::int64_t(random() % 30)) * kDay;
            std::int64_t time = now - gap * (kReviews - 1) - std::int64_t(random() % (20 * kDay));
            for (int r = 0; r < kReviews; ++r) {
                const unsigned roll = random() % 20;
                const SessionReview::Grade grade = roll < 2   ? SessionReview::Grade::Again
                                                   : roll < 5 ? SessionReview::Grade::Hard
                                                   : roll < 18 ? SessionReview::Grade::Good
                                                              : SessionReview::Grade::Easy;
                batch.push_back({ids[std::size_t(i)], {}, {}, QStringLiteral("Título %1").arg(i), time,
                                 grade == SessionReview::Grade::Again ? 0.6 : 0.97, grade});
                time += gap + std::int64_t(random() % kDay) - kDay / 2;
            }
            if (batch.size() >= 20000) {
                record->reviewAll(batch);
                batch.clear();
            }
        }
        record->reviewAll(batch);
    }
};

Library& library()
{
    static Library l;
    return l;
}

// Every title of the library, in stored order, as a listing reads them.
void listTexts(benchmark::State& state)
{
    storage::Table& texts = *library().texts;
    std::size_t chars = 0;
    for (auto _ : state) {
        std::optional<storage::Row> row = texts.first(storage::Memos::Skip);
        int rows = 0;
        for (storage::RowId last = row ? row->id : 0; row;) {
            const std::vector<storage::Row> next = texts.after(last, 512, storage::Memos::Skip);
            for (const storage::Row& r : next)
                chars += r.values[0]->size();
            rows += int(next.size());
            if (next.empty())
                break;
            last = next.back().id;
        }
        benchmark::DoNotOptimize(chars);
        if (rows + 1 != kTexts)
            state.SkipWithError("not every text was listed");
    }
}

void dayList(benchmark::State& state)
{
    Library& l = library();
    for (auto _ : state) {
        const DayReview day = DayReview::at(*l.record, l.now);
        l.due = day.today.size();
        benchmark::DoNotOptimize(day.today.data());
    }
    state.counters["today"] = double(l.due);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("making a library of %d texts with %d reviews each...\n", kTexts, kReviews);
    std::fflush(stdout);
    library();
    const std::size_t planned = library().record->dueBy(DayReview::startOf(QDateTime::fromSecsSinceEpoch(library().now)
                                                                              .date()
                                                                              .addDays(DayReview::kDaysAhead + 1)) -
                                                        1)
                                    .size();
    benchmark::RegisterBenchmark("list_texts", listTexts)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("day_list", dayList)->Unit(benchmark::kMillisecond);
    RatioReporter reporter(RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ncards falling due in the %d days planned: %zu of %d\n", DayReview::kDaysAhead, planned, kTexts);
    std::printf("day's list / listing the texts  %6.2f (goal: below 2)\n", reporter.ratio("day_list", "list_texts"));
    benchmark::Shutdown();
    return 0;
}
