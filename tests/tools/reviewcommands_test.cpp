// tessalind-admin review schedule, run as a user runs it: a log in, a line
// out for each review; a bad log refused whole with the line named.
#include "review/fsrsscheduler.h"
#include "review/reviewlog.h"
#include "tests/tools/toolrun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

ToolRun schedule(const std::string& log, const QStringList& options = {})
{
    return runAdmin(QStringList{"review", "schedule"} + options, QProcessEnvironment::systemEnvironment(), log);
}

const std::string kLog = "poem,2026-01-01T10:00:00Z,3\n"
                         "sonnet,2026-01-01T10:05:00Z,1\n"
                         "poem,2026-01-01T10:10:00Z,3\n"
                         "poem,2026-01-05T10:10:00Z,2\n";

// What the program's scheduler says of the log, line by line.
std::string expected(const std::string& log, const SchedulerParameters& p, int decimals)
{
    const std::vector<ReviewLogEntry> reviews = ReviewLog::parse(log);
    const std::vector<CardMemory> after = ReviewLog::schedule(reviews, FsrsScheduler(p));
    std::string out;
    for (std::size_t i = 0; i < reviews.size(); ++i)
        out += ReviewLog::formatLine(reviews[i], after[i], decimals) + "\n";
    return out;
}

TEST(ReviewSchedule, WritesALineForEachReviewInItsOrder)
{
    const ToolRun run = schedule(kLog);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "poem,2026-01-01T10:00:00Z,3,2.306500,2.118104,2026-01-01T10:10:00Z\n"
                       "sonnet,2026-01-01T10:05:00Z,1,0.212000,6.413300,2026-01-01T10:06:00Z\n"
                       "poem,2026-01-01T10:10:00Z,3,2.306500,2.111214,2026-01-03T10:10:00Z\n"
                       "poem,2026-01-05T10:10:00Z,2,10.654848,4.748285,2026-01-16T10:10:00Z\n");
    EXPECT_EQ(run.err, "");

    const ToolRun options = schedule(kLog, {"--retention", "0.8", "--decimals", "8", "--learning-steps", "5m",
                                            "--relearning-steps", "none", "--maximum-interval", "3"});
    EXPECT_EQ(options.status, 0) << options.err;
    SchedulerParameters p;
    p.desiredRetention = 0.8;
    p.learningSteps = {300};
    p.relearningSteps = {};
    p.maximumInterval = 3;
    EXPECT_EQ(options.out, expected(kLog, p, 8));

    const ToolRun empty = schedule("");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
}

TEST(ReviewSchedule, ABadLogIsRefusedWholeWithItsLine)
{
    for (const std::string& bad : {kLog + "poem,2026-01-05,3\n" + kLog,
                                   kLog + "poem,2026-01-05T09:00:00Z,3\n"}) {
        const ToolRun run = schedule(bad);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr("review schedule: line 5: "));
    }
}

TEST(ReviewSchedule, BadOptionsAreRefused)
{
    struct Case {
        QStringList options;
        const char* message;
    };
    const Case cases[] = {
        {{"--retention", "0.99"}, "retention 0.99 is outside 0.7 to 0.97"},
        {{"--retention", "0.9x"}, "--retention needs a number"},
        {{"--retention"}, "--retention needs a value"},
        {{"--decimals", "13"}, "--decimals needs a whole number from 0 to 12"},
        {{"--decimals", "2.5"}, "is not a valid integer value"},
        {{"--maximum-interval", "0"}, "--maximum-interval needs a whole number from 1 to 36500"},
        {{"--learning-steps", "10s"}, "the step '10s' is not a whole number of minutes"},
        {{"--relearning-steps", "24h"}, "the relearning step 1 of 1440 minutes is not from 1 minute"},
        {{"--weights", "1,2"}, "the weights are 21 numbers"},
        {{"--fast"}, "unknown option --fast"},
        {{"extra"}, "usage: tessalind-admin review schedule"},
    };
    for (const Case& c : cases) {
        const ToolRun run = schedule(kLog, c.options);
        EXPECT_EQ(run.status, 1) << c.options.join(' ').toStdString();
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr(c.message));
    }
}

}  // namespace
