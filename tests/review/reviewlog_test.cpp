// The review log as text: its times, the lines it takes and the ones it
// refuses by number, and the order a card's reviews must keep.
#include "review/reviewlog.h"

#include "platform/core/exception.h"
#include "review/fsrsscheduler.h"
#include "review/utctime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 2038-01-19T03:14:08Z is 2^31 seconds, one past the largest signed 32-bit count, and 2000 is a
// leap year, so 29 February exists.
TEST(UtcTime, ReadsAndWritesTheOneForm)
{
    struct Case {
        const char* text;
        std::int64_t seconds;
    };
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"1970-01-01T00:00:01Z", 1},
        {"2000-02-29T12:00:00Z", 951825600},
        {"2026-01-01T10:00:00Z", 1767261600},
        {"2038-01-19T03:14:08Z", 2147483648},
        {"9999-12-31T23:59:59Z", UtcTime::latest},
    };
    // Both directions must agree exactly, so each instant has just one text and each text just one
    // instant.
    for (const Case& c : cases) {
        EXPECT_EQ(UtcTime::parse(c.text), c.seconds) << c.text;
        EXPECT_EQ(UtcTime::format(c.seconds), c.text);
    }
    // Every day of four centuries goes there and back.
    for (std::int64_t t = 0; t < 146097 * UtcTime::secondsPerDay; t += UtcTime::secondsPerDay + 3601)
        ASSERT_EQ(UtcTime::parse(UtcTime::format(t)), t) << t;

    // Refused: a missing date, time or Z; an offset; a space or lower-case t and z; fractions;
    // impossible months and days, including 29 February in 2026 and 1900 (a century year not
    // divisible by 400); hour 24, minute 60 and second 60; any time before 1970; a sign; and a
    // letter in place of a digit.
    for (const char* bad : {"", "2026-01-01", "2026-01-01T10:00:00", "2026-01-01T10:00:00+00:00",
                            "2026-01-01 10:00:00Z", "2026-01-01T10:00:00.5Z", "2026-13-01T10:00:00Z",
                            "2026-02-29T10:00:00Z", "1900-02-29T10:00:00Z", "2026-04-31T10:00:00Z",
                            "2026-01-01T24:00:00Z", "2026-01-01T10:60:00Z", "2026-12-31T23:59:60Z",
                            "1969-12-31T23:59:59Z", "2026-01-01t10:00:00z", "+026-01-01T10:00:00Z",
                            "2026-0a-01T10:00:00Z"})
        EXPECT_FALSE(UtcTime::parse(bad)) << bad;
}

TEST(ReviewLog, ReadsReviewsAndSkipsEmptyLines)
{
    // CRLF and LF endings, an empty line, spaces around fields and a last line without a newline
    // are all taken; the fields are trimmed, but "soneto 2" keeps its inner space.
    const std::string text = "poem,2026-01-01T10:00:00Z,3\r\n\n  soneto 2 , 2026-01-02T10:00:00Z , 1 \n"
                             "poem,2026-01-02T10:00:00Z,4";
    const std::vector<ReviewLogEntry> reviews = ReviewLog::parse(text);
    ASSERT_EQ(reviews.size(), 3u);
    EXPECT_EQ(reviews[0], (ReviewLogEntry{"poem", 1767261600, Grade::Good, 1}));
    EXPECT_EQ(reviews[1], (ReviewLogEntry{"soneto 2", 1767348000, Grade::Again, 3}));
    EXPECT_EQ(reviews[2], (ReviewLogEntry{"poem", 1767348000, Grade::Easy, 4}));
    EXPECT_TRUE(ReviewLog::parse("").empty());
    EXPECT_TRUE(ReviewLog::parse("\n\r\n").empty());
}

TEST(ReviewLog, RefusesABadLineByItsNumber)
{
    struct Case {
        const char* line;
        const char* reason;  // a part of the message
    };
    const Case cases[] = {
        {"poem,2026-01-01T10:00:00Z", "three fields"},
        {"poem,2026-01-01T10:00:00Z,3,extra", "three fields"},
        {",2026-01-01T10:00:00Z,3", "card is empty"},
        {"po\tem,2026-01-01T10:00:00Z,3", "control character"},
        {"po\xc3(em,2026-01-01T10:00:00Z,3", "not UTF-8"},
        {"poem,2026-01-01 10:00,3", "'2026-01-01 10:00' is not a UTC time"},
        {"poem,1970-01-01T00:00:00Z,3", "not after 1970"},
        {"poem,2026-01-01T10:00:00Z,5", "grade '5'"},
        {"poem,2026-01-01T10:00:00Z,0", "grade '0'"},
        {"poem,2026-01-01T10:00:00Z,33", "grade '33'"},
        {"poem,2026-01-01T10:00:00Z,", "grade ''"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("ok,2026-01-01T09:00:00Z,3\n\n") + c.line + "\nok,2026-01-01T11:00:00Z,3\n";
        try {
            ReviewLog::parse(text);
            ADD_FAILURE() << c.line << " was taken";
        } catch (const Exception& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("line 3: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            // The tab of the control-character case must not be copied into the message.
            EXPECT_EQ(message.find('\t'), std::string::npos) << message;
        }
    }
}

TEST(ReviewLog, SchedulesEachCardInTurnAndRefusesTimeGoingBack)
{
    const FsrsScheduler scheduler;
    const std::vector<ReviewLogEntry> reviews = ReviewLog::parse("a,2026-01-01T10:00:00Z,3\n"
                                                                 "b,2026-01-01T09:00:00Z,4\n"
                                                                 "a,2026-01-01T10:10:00Z,3\n");
    // One memory comes back per entry, in input order, and each card's reviews form their own
    // chain: b being earlier than a's first review does not matter.
    const std::vector<CardMemory> after = ReviewLog::schedule(reviews, scheduler);
    ASSERT_EQ(after.size(), 3u);
    const CardMemory a1 = scheduler.review(CardMemory{}, reviews[0].time, Grade::Good);
    EXPECT_EQ(after[0], a1);
    EXPECT_EQ(after[1], scheduler.review(CardMemory{}, reviews[1].time, Grade::Easy));
    EXPECT_EQ(after[2], scheduler.review(a1, reviews[2].time, Grade::Good));
    // After the entry's own fields come stability and difficulty, to six decimals by default or to
    // the given count, and then the new due time.
    EXPECT_EQ(ReviewLog::formatLine(reviews[2], after[2]), "a,2026-01-01T10:10:00Z,3,2.306500,2.111214,2026-01-03T10:10:00Z");
    EXPECT_EQ(ReviewLog::formatLine(reviews[2], after[2], 8),
              "a,2026-01-01T10:10:00Z,3,2.30650000,2.11121424,2026-01-03T10:10:00Z");

    // Only a's third line goes back in time; b at 08:00 is a different card and is not compared
    // with a.
    const std::vector<ReviewLogEntry> back = ReviewLog::parse("a,2026-01-01T10:00:00Z,3\n"
                                                              "b,2026-01-01T08:00:00Z,3\n"
                                                              "a,2026-01-01T09:59:59Z,3\n");
    try {
        ReviewLog::schedule(back, scheduler);
        ADD_FAILURE() << "a review before the card's last one was taken";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "line 3: card 'a' is reviewed at 2026-01-01T09:59:59Z, before its review of line 1 "
                               "at 2026-01-01T10:00:00Z");
    }
}

}  // namespace
