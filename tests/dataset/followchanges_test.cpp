// A cursor over a table on a server follows other programs' writes as they
// come: in browse state it refreshes by itself, with Refresh's
// notifications, keeping its row (or the nearest when that row went);
// while a row is being edited or inserted nothing moves, and the writes
// are followed once it is posted or cancelled; its own writes cause no
// refresh; a burst of writes causes few refreshes, not one a row.
#include "dataset/changewatch.h"
#include "tests/dataset/cursorfixture.h"

#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using Events = std::vector<std::string>;
const Events kRefresh{"BeforeRefresh", "data", "AfterRefresh"};

// The id of the row with that title, as another program finds it.
storage::RowId rowId(const storage::Table& table, const std::string& title)
{
    const std::optional<storage::RowId> id = table.locate({0}, {title}, {});
    if (!id)
        ADD_FAILURE() << "no row " << title;
    return id.value_or(0);
}

class FollowChangesTest : public ::testing::Test {
protected:
    FollowChangesTest() : fixture(StorageDriver::Postgres) {}

    TwwTable* openOnABC()
    {
        TwwTable* t = fixture.openOn({"A", "B", "C"});
        t->setBufferCount(10);
        fixture.recorder().take();
        other = fixture.rawTable();
        return t;
    }
    // Runs the event loop until the cursor refreshed by itself (the events
    // heard are kept), or a while passed.
    bool refreshedSoon(int milliseconds = 5000)
    {
        return QTest::qWaitFor([&] { return count("AfterRefresh") > 0; }, milliseconds);
    }
    int count(const char* event)
    {
        const Events& heard = fixture.recorder().events;
        return int(std::count(heard.begin(), heard.end(), event));
    }
    storage::RowId idOf(const std::string& title) const { return rowId(*other, title); }
    static std::vector<std::string> shownTitles(TwwTable* t)
    {
        std::vector<std::string> out;
        for (const storage::Row& r : t->BufferRows())
            out.push_back(r.values[0].value_or("<blank>"));
        return out;
    }
    // The silence after which no refresh is coming: well past the delay.
    static constexpr int kQuiet = TChangeWatch::kDelay * 4;

    CursorFixture fixture;
    std::unique_ptr<storage::Table> other;
};

TEST_F(FollowChangesTest, InBrowseTheCursorRefreshesKeepingItsRowOrItsNeighbour)
{
    TwwTable* t = openOnABC();
    t->Next();
    fixture.recorder().take();
    other->update(idOf("B"), CursorFixture::textRow("B2"));
    other->insert(std::nullopt, CursorFixture::textRow("D"));
    ASSERT_TRUE(refreshedSoon());
    // What Refresh fires, once for both writes, and no after-scroll.
    EXPECT_EQ(fixture.recorder().take(), kRefresh);
    EXPECT_EQ(CursorFixture::title(t), "B2");
    EXPECT_EQ(t->FieldByName(QStringLiteral("Texto"))->AsString(), QStringLiteral("{\\rtf1 B2}"));
    EXPECT_EQ(shownTitles(t), (std::vector<std::string>{"A", "B2", "C", "D"}));
    EXPECT_EQ(t->RecordCount(), 4);
    EXPECT_EQ(t->State(), dsBrowse);

    // The current row deleted by the other program: the next one takes its place.
    other->remove(idOf("B2"));
    ASSERT_TRUE(refreshedSoon());
    EXPECT_EQ(fixture.recorder().take(), kRefresh);
    EXPECT_EQ(CursorFixture::title(t), "C");
    EXPECT_EQ(shownTitles(t), (std::vector<std::string>{"A", "C", "D"}));
    // At the end of the table, the previous one.
    t->Last();
    fixture.recorder().take();
    other->remove(idOf("D"));
    ASSERT_TRUE(refreshedSoon());
    EXPECT_EQ(CursorFixture::title(t), "C");
    EXPECT_TRUE(t->Eof());
}

TEST_F(FollowChangesTest, AnEmptyTableShowsTheFirstRowAnotherProgramAdds)
{
    TwwTable* t = fixture.openOn({});
    other = fixture.rawTable();
    fixture.recorder().take();
    other->insert(std::nullopt, CursorFixture::textRow("Novo"));
    ASSERT_TRUE(refreshedSoon());
    EXPECT_EQ(CursorFixture::title(t), "Novo");
    EXPECT_EQ(t->RecordCount(), 1);
}

TEST_F(FollowChangesTest, NothingMovesWhileARowIsChangedAndTheWritesAreFollowedAfter)
{
    struct Case {
        const char* name;
        std::function<void(TwwTable*)> start;
        std::function<void(TwwTable*)> end;
        std::vector<std::string> after;  // the rows shown once followed
        const char* current;
    };
    const std::vector<Case> cases{
        {"edit then post",
         [](TwwTable* t) {
             t->Edit();
             t->FieldByName(QStringLiteral("Autor"))->setAsString(QStringLiteral("Eu"));
         },
         [](TwwTable* t) { t->Post(); }, {"A", "B", "C2", "D"}, "B"},
        {"edit then cancel", [](TwwTable* t) { t->Edit(); }, [](TwwTable* t) { t->Cancel(); },
         {"A", "B", "C2", "D"}, "B"},
        {"insert then post",
         [](TwwTable* t) {
             t->Insert();
             CursorFixture::fill(t, "N");
         },
         [](TwwTable* t) { t->Post(); }, {"A", "N", "B", "C2", "D"}, "N"},
        {"insert then cancel", [](TwwTable* t) { t->Insert(); }, [](TwwTable* t) { t->Cancel(); },
         {"A", "B", "C2", "D"}, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CursorFixture own(StorageDriver::Postgres);
        TwwTable* t = own.openOn({"A", "B", "C"});
        t->setBufferCount(10);
        auto writer = own.rawTable();
        t->Next();
        c.start(t);
        const TDataSetState changing = t->State();
        const std::string typed = CursorFixture::title(t);
        own.recorder().take();

        writer->update(rowId(*writer, "C"), CursorFixture::textRow("C2"));
        writer->insert(std::nullopt, CursorFixture::textRow("D"));
        QTest::qWait(kQuiet);
        // Nothing came to the controls: the row being changed stays as typed.
        EXPECT_THAT(own.recorder().take(), ::testing::IsEmpty());
        EXPECT_EQ(t->State(), changing);
        EXPECT_EQ(CursorFixture::title(t), typed);

        c.end(t);
        own.recorder().take();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !own.recorder().events.empty(); }, 5000));
        QTest::qWait(50);
        EXPECT_EQ(own.recorder().take(), kRefresh);
        EXPECT_EQ(shownTitles(t), c.after);
        EXPECT_EQ(CursorFixture::title(t), c.current);
        EXPECT_EQ(t->State(), dsBrowse);
        // The cursor's own post was not followed by a refresh of its own.
        QTest::qWait(kQuiet);
        EXPECT_THAT(own.recorder().take(), ::testing::IsEmpty());
        t->Close();
    }
}

TEST_F(FollowChangesTest, TheCursorsOwnWritesCauseNoRefresh)
{
    TwwTable* t = openOnABC();
    t->Next();
    t->Edit();
    t->FieldByName(QStringLiteral("Autor"))->setAsString(QStringLiteral("Eu"));
    t->Post();
    t->Append();
    CursorFixture::fill(t, "Z");
    t->Post();
    t->First();
    t->Delete();
    fixture.recorder().take();
    QTest::qWait(kQuiet);
    EXPECT_EQ(count("BeforeRefresh"), 0);
    EXPECT_EQ(shownTitles(t), (std::vector<std::string>{"B", "C", "Z"}));
}

TEST_F(FollowChangesTest, ABurstOfWritesCausesFewRefreshesNotOneARow)
{
    TwwTable* t = openOnABC();
    // Another program imports texts, one transaction each, while the
    // cursor's program runs its event loop.
    constexpr int kTexts = 400;
    std::atomic<bool> done{false};
    const auto started = std::chrono::steady_clock::now();
    std::thread importer([&] {
        for (int i = 0; i < kTexts; ++i)
            other->insert(std::nullopt, CursorFixture::textRow("Importado " + std::to_string(i)));
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 120000);
    importer.join();
    ASSERT_TRUE(finished);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(QTest::qWaitFor([&] { return t->RecordCount() == 3 + kTexts && count("AfterRefresh") > 0; }, 5000));
    QTest::qWait(kQuiet);
    const int refreshes = count("AfterRefresh");
    RecordProperty("refreshes", refreshes);
    RecordProperty("milliseconds", int(elapsed));
    EXPECT_GE(refreshes, 1);
    // Refreshes come at least the delay apart (less a timer's slack),
    // however many writes were told meanwhile.
    EXPECT_LE(refreshes, int(elapsed / (TChangeWatch::kDelay * 9 / 10)) + 2) << elapsed << " ms";
    EXPECT_LT(refreshes, kTexts);
    EXPECT_EQ(t->RecordCount(), 3 + kTexts);
    EXPECT_EQ(CursorFixture::title(t), "A");
}

}  // namespace
