// The grid thumb's row number: carried from position to position, counted
// only when nothing known tells it.
#include "dbcontrols/grid/wwthumbtracker.h"

#include <gtest/gtest.h>

namespace {

// A window of rows with these ids (the values do not matter).
std::vector<storage::Row> window(std::initializer_list<storage::RowId> ids)
{
    std::vector<storage::Row> rows;
    for (storage::RowId id : ids)
        rows.push_back(storage::Row{id, {}});
    return rows;
}

class ThumbTrackerTest : public ::testing::Test {
protected:
    // The number for this window; `counted` is what a count would give.
    qint64 number(std::initializer_list<storage::RowId> ids, int active, qint64 count, qint64 counted = 999)
    {
        return tracker.rowNumber(window(ids), active, count, [&] {
            ++counts;
            return counted;
        });
    }

    TwwThumbTracker tracker;
    int counts = 0;
};

TEST_F(ThumbTrackerTest, TheFirstNumberIsCountedAndAMoveOfTheGridsOwnCarriesIt)
{
    EXPECT_FALSE(tracker.known());
    EXPECT_EQ(number({10, 11, 12, 13}, 1, 100, 5), 5);
    EXPECT_EQ(counts, 1);
    EXPECT_TRUE(tracker.known());
    // Ten rows on: the window holds rows never seen, yet nothing is counted.
    tracker.movedBy(10, 100);
    EXPECT_EQ(number({20, 21, 22, 23}, 1, 100), 15);
    tracker.movedBy(-14, 100);
    EXPECT_EQ(number({1, 2, 3, 4}, 0, 100), 1);
    EXPECT_EQ(counts, 1);
}

TEST_F(ThumbTrackerTest, OtherChangesFollowTheRowsTheWindowsShare)
{
    struct Case {
        const char* what;
        std::initializer_list<storage::RowId> ids;
        int active;
        qint64 expected;
    };
    // Each case starts from row 5 current in the window 10..13, at place 1.
    const Case cases[] = {
        {"the same window, another row", {10, 11, 12, 13}, 3, 7},
        {"the window moved down, the current row still in the old one", {12, 13, 14, 15}, 0, 6},
        {"the window moved up, the old current row in the new one", {7, 8, 9, 10, 11}, 0, 1},
        {"the window moved up, the current row unchanged", {8, 9, 10, 11}, 3, 5},
    };
    for (const Case& c : cases) {
        TwwThumbTracker fresh;
        tracker = fresh;
        counts = 0;
        number({10, 11, 12, 13}, 1, 100, 5);
        EXPECT_EQ(number(c.ids, c.active, 100), c.expected) << c.what;
        EXPECT_EQ(counts, 1) << c.what << ": nothing counted again";
    }
}

TEST_F(ThumbTrackerTest, AJumpAChangedCountOrForgettingCountsAgain)
{
    number({10, 11, 12, 13}, 1, 100, 5);
    EXPECT_EQ(number({50, 51, 52, 53}, 2, 100, 43), 43) << "no row in common";
    EXPECT_EQ(number({50, 51, 52, 53}, 3, 101, 44), 44) << "a row added";
    tracker.movedBy(1, 100);  // the table no longer holds as many rows: not taken
    EXPECT_EQ(number({60, 61, 62, 63}, 0, 101, 70), 70);
    EXPECT_EQ(counts, 4);
    tracker.forget();
    EXPECT_FALSE(tracker.known());
    tracker.movedBy(3, 101);  // nothing known to move
    EXPECT_EQ(number({60, 61, 62, 63}, 0, 101, 70), 70);
    EXPECT_EQ(counts, 5);
    EXPECT_EQ(number({}, 0, 101, 1), 1) << "an empty window tells nothing";
    EXPECT_EQ(counts, 6);
}

}  // namespace
