// The administrator's "review due", run as a user runs it, over a review
// record the test writes as the study window does.
#include "review/reviewrecord.h"
#include "review/utctime.h"
#include "study/practicerecord.h"
#include "tests/tools/adminfixture.h"

#include <QDateTime>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

using ::testing::HasSubstr;

namespace {

using ReviewDue = AdminFixture;

// Builds the line the tool is expected to print for a card: its key, title and label, its due time
// through UtcTime::format, then its last score and its retrievability at now, both to three
// decimals, all joined by tabs. It dereferences lastScore, so the card must have one.
std::string line(const ReviewRecord::Card& c, std::int64_t now)
{
    char numbers[64];
    // Two values printed with three decimals and a tab fit well within the 64 bytes.
    std::snprintf(numbers, sizeof numbers, "%.3f\t%.3f", *c.lastScore, FsrsScheduler().retrievability(c.memory, now));
    return c.key().toStdString() + '\t' + c.title.toStdString() + '\t' + c.label.toStdString() + '\t' +
           UtcTime::format(c.memory.due) + '\t' + numbers + '\n';
}

TEST_F(ReviewDue, ListsTheCardsDueOnTheDayOldestFirstWithinTheLimit)
{
    ASSERT_EQ(admin({"table", "create", "Livros", "Memorizar.DB"}).status, 0);
    // A table with no review record yet must list nothing and still succeed.
    EXPECT_EQ(admin({"review", "due", "Livros", "Memorizar.DB"}).out, "") << "nothing studied, nothing due";

    // Three reviews a minute apart from 09:30 UTC, graded Again, Hard and Good.
    const std::int64_t day = QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC).toSecsSinceEpoch();
    PracticeRecord practice("Livros", "Memorizar.DB");
    ReviewRecord record(practice);
    record.review({7, {}, {}, QStringLiteral("Via Láctea"), day, 0.5, SessionReview::Grade::Again});
    record.review({3, QStringLiteral("4-9"), QStringLiteral("Estrofe 2: Onde canta"), QStringLiteral("Canção do exílio"),
                   day + 60, 0.9, SessionReview::Grade::Hard});
    record.review({5, {}, {}, QStringLiteral("Soneto"), day + 120, 1.0, SessionReview::Grade::Good});
    ReviewSettings settings;
    // With a limit of 2, at most two cards are listed; the expectation holds card 7, then card 3.
    settings.dailyLimit = 2;
    record.saveSettings(settings);

    // Noon UTC of the asked date is the moment the expected retrievability is taken at.
    const std::int64_t noon = QDateTime(QDate(2026, 3, 20), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    const ToolRun run = admin({"review", "due", "Livros", "Memorizar.DB", "--date", "2026-03-20"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, line(*record.card(7, {}), noon) + line(*record.card(3, QStringLiteral("4-9")), noon));

    // The day they were studied, before any fell due.
    EXPECT_EQ(admin({"review", "due", "Livros", "Memorizar.DB", "--date", "2026-03-13"}).out, "");
}

TEST_F(ReviewDue, RefusesADateItCannotRead)
{
    // A day-first date, a day February lacks, an unpadded month and an empty value must all be
    // refused alike.
    for (const char* date : {"20/03/2026", "2026-02-30", "2026-3-1", ""}) {
        const ToolRun run = admin({"review", "due", "Livros", "Memorizar.DB", "--date", date});
        EXPECT_EQ(run.status, 1) << date;
        EXPECT_THAT(run.err, HasSubstr("option --date needs a date as YYYY-MM-DD")) << date;
        // A refused date prints nothing on standard output.
        EXPECT_TRUE(run.out.empty());
    }
}

}  // namespace
