// The cards of a text, and what the review keeps beside the practice
// record: the log, each card's memory by its due time, the settings, and
// the day's list drawn from them.
#include "review/cardreview.h"
#include "review/cards.h"
#include "review/dayreview.h"
#include "review/reviewplan.h"
#include "review/reviewrecord.h"
#include "study/practicerecord.h"
#include "study/stanzas.h"
#include "tests/study/studyfixture.h"

#include <QDateTime>

#include <fstream>
#include <random>
#include <sstream>

namespace {

// Three stanzas of four, three and two lines.
const char* const kThreeStanzas =
    "Minha terra tem palmeiras\nOnde canta o Sabiá\nAs aves que aqui gorjeiam\nNão gorjeiam como lá\n\n"
    "Nosso céu tem mais estrelas\nNossas várzeas têm mais flores\nNossos bosques têm mais vida\n\n"
    "Em cismar sozinho à noite\nMais prazer encontro eu lá\n";

// Names each card by its first word, an ellipsis and its last word, so the cases can be written as
// text: firstWord and lastWord index into words, whose start and length are offsets into text. The
// first stanza's card, for instance, reads "Minha…lá".
QStringList cardWords(const QString& text, const std::vector<TextWord>& words, const std::vector<Card>& cards)
{
    QStringList out;
    for (const Card& c : cards)
        out << text.mid(words[std::size_t(c.firstWord)].start, words[std::size_t(c.firstWord)].length) + u'…' +
                   text.mid(words[std::size_t(c.lastWord)].start, words[std::size_t(c.lastWord)].length);
    return out;
}

TEST(Cards, AShortTextIsOneCardALongOneItsStanzasToo)
{
    const QString text = QString::fromUtf8(kThreeStanzas);
    const std::vector<TextWord> words = TextWords::find(text);
    const WordMemory memory(TextWords::views(text, words));
    ASSERT_EQ(Stanzas::lines(text, words), 9);
    // The text has 9 lines, so a threshold of 9 or more gives only the whole-text card. At 8 or
    // below, each of the three stanzas gets a card after it. The whole text and its first stanza
    // both run from "Minha" to "lá", which is why that name comes twice.
    const struct {
        int threshold;
        QStringList cards;
    } cases[] = {
        {12, {"Minha…lá"}},
        {9, {"Minha…lá"}},  // not longer than the threshold
        {8, {"Minha…lá", "Minha…lá", "Nosso…vida", "Em…lá"}},
        {1, {"Minha…lá", "Minha…lá", "Nosso…vida", "Em…lá"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cardWords(text, words, Cards::of(text, words, memory, c.threshold)), c.cards) << c.threshold;

    // The cards come whole text first, then the stanzas in order, so index 2 is the second stanza.
    const std::vector<Card> cards = Cards::of(text, words, memory, 8);
    EXPECT_TRUE(cards[0].part.isEmpty());
    // A stanza's part is the name the word memory gives its word range. The whole-text card has an
    // empty part.
    EXPECT_EQ(cards[2].part, memory.partName(cards[2].firstWord, cards[2].lastWord));
    EXPECT_TRUE(Cards::isCard(text, memory, 8, cards[2].part));
    EXPECT_FALSE(Cards::isCard(text, memory, 12, cards[2].part)) << "a stanza of a short text is no card";
    // An empty text gives no card, not even a whole-text one.
    EXPECT_TRUE(Cards::of(QString(), {}, WordMemory(), 1).empty());

    // A long text of one stanza (lines broken inside one paragraph) is one card.
    const QString prose = QStringLiteral("um\u2028dois\u2028tres\u2028quatro");
    const std::vector<TextWord> proseWords = TextWords::find(prose);
    EXPECT_EQ(Cards::of(prose, proseWords, WordMemory(TextWords::views(prose, proseWords)), 1).size(), 1u);
}

TEST(Cards, AStanzasCardKeepsItsNameThroughAnEdit)
{
    const QString text = QString::fromUtf8(kThreeStanzas);
    const std::vector<TextWord> words = TextWords::find(text);
    WordMemory memory(TextWords::views(text, words));
    const std::vector<Card> before = Cards::of(text, words, memory, 8);

    // A line put into the first stanza, a word changed in the second.
    QString edited = text;
    // Adds a fifth line to the first stanza. Its last word becomes "cá", so that stanza's ends
    // differ from before.
    edited.replace(QStringLiteral("Não gorjeiam como lá\n"), QStringLiteral("Não gorjeiam como lá\nNem cantam como cá\n"));
    // Inserts a word inside the second stanza; its first and last words stay the same.
    edited.replace(QStringLiteral("mais vida"), QStringLiteral("mais viço vida"));
    const std::vector<TextWord> editedWords = TextWords::find(edited);
    // The memory follows the edited words so that old word positions map onto the new text.
    // Without this, the part names would be computed against the old positions.
    memory.follow(TextWords::views(edited, editedWords));
    const std::vector<Card> after = Cards::of(edited, editedWords, memory, 8);
    // The edit adds no stanza, so the cards still match one to one by index.
    ASSERT_EQ(after.size(), before.size());
    // The first stanza's last word changed ("lá" to "cá"): a new card; the
    // others keep their names.
    EXPECT_NE(after[1].part, before[1].part);
    EXPECT_EQ(after[2].part, before[2].part);
    EXPECT_EQ(after[3].part, before[3].part);
}

// The record is built on the practice record, so it reads and writes beside the fixture's library
// table.
class ReviewRecordTest : public StudyFixture {
protected:
    // Members are initialised in declaration order, and record takes practice. This only works
    // because practice is declared first.
    ReviewRecordTest() : practice("Tessalind", "Memorizar.DB"), record(practice) {}

    // Builds a graded session for the fixture's poem. An empty part means the whole text and
    // carries no stanza label; any other part carries the label "Estrofe 2". The score defaults to
    // 0.9.
    SessionReview::Graded session(std::int64_t time, SessionReview::Grade grade, const QString& part = {},
                                  double score = 0.9)
    {
        return {poem, part, part.isEmpty() ? QString() : QStringLiteral("Estrofe 2"), QStringLiteral("Canção do exílio"),
                time, score, grade};
    }

    PracticeRecord practice;
    ReviewRecord record;
};

// The base time for every review in these tests. kDay is one day in seconds.
constexpr std::int64_t kStart = 1'780'000'000;  // 2026-05-28
constexpr std::int64_t kDay = 86400;

// Each step feeds the same time and grade to a scheduler that starts from a default CardMemory,
// and compares the result with what the record returns. The grade is converted by its integer
// value, so the two grade enums must number alike. Two reviews fall on the first day, 600 s apart;
// a lapse comes three days later, then an Easy 700 s after it.
TEST_F(ReviewRecordTest, ACardsMemoryIsTheSchedulersAfterItsReviewsAndTheLogKeepsThem)
{
    // Before any review there is no card, and the due list is empty.
    EXPECT_FALSE(record.card(poem, QString()));
    EXPECT_TRUE(record.dueBy(std::nullopt).empty());

    const FsrsScheduler fsrs;
    CardMemory expected;
    const std::pair<std::int64_t, SessionReview::Grade> reviews[] = {
        {kStart, SessionReview::Grade::Good},
        {kStart + 600, SessionReview::Grade::Good},
        {kStart + 3 * kDay, SessionReview::Grade::Again},
        {kStart + 3 * kDay + 700, SessionReview::Grade::Easy},
    };
    for (const auto& [time, grade] : reviews) {
        expected = fsrs.review(expected, time, Grade(int(grade)));
        const ReviewRecord::Card now = record.review(session(time, grade));
        EXPECT_EQ(now.memory, expected);
    }
    const std::optional<ReviewRecord::Card> card = record.card(poem, QString());
    ASSERT_TRUE(card);
    // Stored and read back, to the last bit.
    EXPECT_EQ(card->memory, expected);
    EXPECT_EQ(card->title, QStringLiteral("Canção do exílio"));
    EXPECT_DOUBLE_EQ(*card->lastScore, 0.9);

    // The log keeps every review in the order it was made, with its own time and grade.
    const std::vector<ReviewRecord::Review> log = record.reviewsOf(poem);
    ASSERT_EQ(log.size(), 4u);
    for (std::size_t r = 0; r < log.size(); ++r) {
        EXPECT_EQ(log[r].time, reviews[r].first);
        EXPECT_EQ(log[r].grade, Grade(int(reviews[r].second)));
    }
    EXPECT_TRUE(record.reviewsOf(poem + 1).empty());
}

// Again gives the nearest due time, so "1-9" comes first; Easy gives days, so the whole text comes
// last. dueBy includes its bound: at all[1]'s due time it returns two cards, and one second before
// all[0]'s it returns none.
TEST_F(ReviewRecordTest, WhatIsDueIsReadByItsDueTime)
{
    // Three cards: the whole text and two stanzas, reviewed so that they
    // fall due in another order than they were made.
    record.review(session(kStart, SessionReview::Grade::Easy));
    record.review(session(kStart, SessionReview::Grade::Again, QStringLiteral("1-9")));
    record.review(session(kStart, SessionReview::Grade::Good, QStringLiteral("10-18")));
    const std::vector<ReviewRecord::Card> all = record.dueBy(std::nullopt);
    ASSERT_EQ(all.size(), 3u);
    for (std::size_t c = 1; c < all.size(); ++c)
        EXPECT_LE(all[c - 1].memory.due, all[c].memory.due);
    EXPECT_EQ(all[0].part, QStringLiteral("1-9"));  // Again: a minute
    EXPECT_EQ(all[2].part, QString());              // Easy: days
    EXPECT_EQ(record.dueBy(all[1].memory.due).size(), 2u);
    EXPECT_EQ(record.dueBy(all[0].memory.due - 1).size(), 0u);
    EXPECT_EQ(record.cardsOf(poem).size(), 3u);

    // Counted by the index, and read from a time on.
    EXPECT_EQ(record.dueBefore(all[1].memory.due), 1);
    EXPECT_EQ(record.dueBefore(all[2].memory.due + 1), 3);
    EXPECT_EQ(record.dueBefore(0), 0);
    ASSERT_EQ(record.dueFrom(all[1].memory.due, 5).size(), 2u);
    EXPECT_EQ(record.dueFrom(all[1].memory.due, 5)[0].part, all[1].part);
    EXPECT_EQ(record.dueFrom(0, 1).size(), 1u);

    // All three reviews happened at kStart, so reviewedSince includes that second and returns
    // three keys. One second later it returns none.
    EXPECT_EQ(record.reviewedSince(kStart).size(), 3u);
    EXPECT_TRUE(record.reviewedSince(kStart + 1).empty());
}

TEST_F(ReviewRecordTest, SettingsComeBackAndANewRetentionMovesTheDueTimes)
{
    EXPECT_EQ(record.settings(), ReviewSettings());
    // Two Good reviews ten minutes apart move the card into the Review state, as the assert
    // requires before the retention changes.
    record.review(session(kStart, SessionReview::Grade::Good));
    record.review(session(kStart + 600, SessionReview::Grade::Good));
    const CardMemory before = record.card(poem, QString())->memory;
    ASSERT_EQ(before.state, CardState::Review);

    ReviewSettings settings;
    settings.retention = 0.95;
    settings.dailyLimit = 35;
    // Saving a new retention also recomputes each stored due time. The stability stays as it was;
    // only the due time moves to where recall falls to 0.95.
    record.saveSettings(settings);
    // A fresh ReviewRecord on the same practice reads the saved settings back.
    EXPECT_EQ(ReviewRecord(practice).settings(), settings);
    const CardMemory after = record.card(poem, QString())->memory;
    EXPECT_EQ(after.due, FsrsScheduler().dueAtRetention(before, 0.95));
    EXPECT_LT(after.due, before.due) << "aiming at more recall brings the review nearer";
    EXPECT_EQ(after.stability, before.stability);

    // Settings read from text take what they understand.
    EXPECT_EQ(ReviewSettings::fromText(QStringLiteral("retencao=0.5;limite=0")), ReviewSettings());
    EXPECT_EQ(ReviewSettings::fromText(QStringLiteral("limite=7")).dailyLimit, 7);
    EXPECT_EQ(ReviewSettings::fromText(settings.toText()), settings);
}

TEST_F(ReviewRecordTest, TheDaysListTakesTheOldestWithinTheLimitAndSaysHowManyWait)
{
    // Five cards due over the last days; a limit of three.
    for (int c = 0; c < 5; ++c)
        record.review(session(kStart + c * 3600, SessionReview::Grade::Good, c ? QString::number(c) + QStringLiteral("-9") : QString()));
    ReviewSettings settings;
    settings.dailyLimit = 3;
    record.saveSettings(settings);
    const std::int64_t now = kStart + 10 * kDay;
    // With a limit of 3 and five overdue cards, today gets 3, overdue counts the 2 left over, and
    // tomorrow takes both.
    const DayReview day = DayReview::at(record, now);
    ASSERT_EQ(day.today.size(), 3u);
    EXPECT_EQ(day.overdue, 2);
    EXPECT_EQ(day.coming[0].count, 2) << "tomorrow takes the rest";
    EXPECT_EQ(day.coming[0].date, QDateTime::fromSecsSinceEpoch(now).date().addDays(1));
    for (std::size_t i = 0; i < day.today.size(); ++i) {
        EXPECT_LE(day.today[i].dueDay, 0);
        // The recall shown is the scheduler's retrievability at the moment of listing.
        EXPECT_NEAR(day.today[i].recall, FsrsScheduler().retrievability(day.today[i].card.memory, now), 1e-12);
        if (i > 0) {
            EXPECT_LE(day.today[i - 1].card.memory.due, day.today[i].card.memory.due);
        }
    }
    EXPECT_TRUE(day.today[0].card.part.isEmpty()) << "the oldest due first";

    // Two reviewed today leave room for one more.
    record.review(session(now, SessionReview::Grade::Good));
    record.review(session(now, SessionReview::Grade::Good, QStringLiteral("1-9")));
    const DayReview later = DayReview::at(record, now + 60);
    EXPECT_EQ(later.reviewedToday, 2);
    EXPECT_EQ(later.today.size(), 1u);
}

// The day's list reads only today's cards and counts the rest; the plan on
// every card due in the days planned, read whole, must give the same.
TEST_F(ReviewRecordTest, TheDaysListIsThePlanOfEveryCardReadWhole)
{
    std::mt19937 random(2026);
    std::vector<SessionReview::Graded> log;
    const std::int64_t now = kStart + 200 * kDay;
    // There are 120 texts, every fourth one whole and the rest as parts. Each gets one to six
    // reviews up to 20 days apart, and grades run from 1 to 4. The loop stops at now, so no review
    // lies in the future.
    for (int c = 0; c < 120; ++c) {
        const QString part = c % 4 ? QStringLiteral("%1-%2").arg(c).arg(c + 9) : QString();
        std::int64_t time = kStart + std::int64_t(random() % (150 * kDay));
        for (int r = 0, reviews = 1 + int(random() % 6); r < reviews && time <= now; ++r) {
            log.push_back({poem + c, part, {}, QStringLiteral("Texto %1").arg(c), time, 0.9,
                           SessionReview::Grade(1 + int(random() % 4))});
            time += std::int64_t(random() % (20 * kDay));
        }
    }
    // Some reviewed today, one of them forgotten and due again.
    log.push_back({poem + 1, QStringLiteral("1-10"), {}, QStringLiteral("Texto 1"), now - 3600, 0.5, SessionReview::Grade::Again});
    log.push_back({poem + 8, {}, {}, QStringLiteral("Texto 8"), now - 1800, 1.0, SessionReview::Grade::Easy});
    // The log is sorted by time because reviewAll applies the reviews in the order given. A stable
    // sort keeps the original order among reviews with equal times.
    std::stable_sort(log.begin(), log.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    record.reviewAll(log);

    for (int limit : {1, 3, 8, 40, 500}) {
        ReviewSettings settings;
        settings.dailyLimit = limit;
        record.saveSettings(settings);
        const DayReview day = DayReview::at(record, now);

        // The literal plan: every card due in the days planned, read whole.
        const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
        // The last planned day ends one second before the start of the day after it, so this reads
        // every card due up to that day's end.
        const std::vector<ReviewRecord::Card> cards =
            record.dueBy(DayReview::startOf(today.addDays(DayReview::kDaysAhead + 1)) - 1);
        const std::set<QString> reviewed = record.reviewedSince(DayReview::startOf(today));
        std::vector<ReviewPlan::Entry> entries;
        for (const ReviewRecord::Card& c : cards)
            entries.push_back({int(today.daysTo(QDateTime::fromSecsSinceEpoch(c.memory.due).date())), c.memory.due,
                               FsrsScheduler().retrievability(c.memory, now), reviewed.count(c.key()) > 0});
        const std::vector<int> planned = ReviewPlan::plan(entries, limit, int(reviewed.size()));
        QStringList expected;
        int overdue = 0;
        std::vector<int> coming(DayReview::kDaysAhead, 0);
        for (std::size_t c = 0; c < cards.size(); ++c) {
            // cards is in due order, so the cards planned for today come out oldest due first.
            // That is also the order the day's list must show.
            if (planned[c] == 0)
                expected << cards[c].key();
            else if (planned[c] <= DayReview::kDaysAhead)
                ++coming[std::size_t(planned[c] - 1)];
            // A dueDay of 0 is included, so a card due later today but pushed to a later day also
            // counts as waiting.
            overdue += planned[c] > 0 && entries[c].dueDay <= 0;
        }
        QStringList listed;
        for (const DayReview::Item& item : day.today)
            listed << item.card.key();
        EXPECT_EQ(listed, expected) << "limit " << limit;
        EXPECT_EQ(day.overdue, overdue) << "limit " << limit;
        for (int d = 0; d < DayReview::kDaysAhead; ++d)
            EXPECT_EQ(day.coming[std::size_t(d)].count, coming[std::size_t(d)]) << "limit " << limit << ", day " << d + 1;
    }

    // Nothing due today and a crowd tomorrow: its earliest due come today.
    storage::Engine::instance().createTable("Tessalind", "Outro.DB", TextsTable::schema());
    PracticeRecord other("Tessalind", "Outro.DB");
    ReviewRecord crowd(other);
    ReviewSettings one;
    one.dailyLimit = 1;
    crowd.saveSettings(one);
    for (int c = 0; c < 3; ++c)
        crowd.review({poem + c, {}, {}, QStringLiteral("Texto %1").arg(c), kStart + c * 60, 1.0, SessionReview::Grade::Easy});
    const std::vector<ReviewRecord::Card> cards = crowd.dueBy(std::nullopt);
    ASSERT_EQ(cards.size(), 3u);
    const QDate dueDate = QDateTime::fromSecsSinceEpoch(cards[0].memory.due).date();
    ASSERT_EQ(QDateTime::fromSecsSinceEpoch(cards[2].memory.due).date(), dueDate) << "all three due the same day";
    // The time is an hour into the day before the due day, with a limit of 1. Today takes the
    // earliest due card, with a dueDay of 1. The due day keeps one card. Today and the due day are
    // then both full, so the last card goes to the day after.
    const DayReview before = DayReview::at(crowd, DayReview::startOf(dueDate.addDays(-1)) + 3600);
    ASSERT_EQ(before.today.size(), 1u);
    EXPECT_EQ(before.today[0].card.key(), cards[0].key());
    EXPECT_EQ(before.today[0].dueDay, 1);
    EXPECT_EQ(before.coming[0].count, 1) << "the day due keeps one";
    EXPECT_EQ(before.coming[1].count, 1) << "the last the day after: no room before";
}

// Opened for study, a text keeps the cards it has: a stanza's card goes when
// the text is no longer reviewed by stanzas, its log stays.
TEST_F(ReviewRecordTest, AStudyDropsTheCardsOfPartsThatAreNoLongerCards)
{
    const QString text = QString::fromUtf8(kThreeStanzas);
    const std::vector<TextWord> words = TextWords::find(text);
    const WordMemory memory(TextWords::views(text, words));
    // At a threshold of 8 the text has four cards: the whole text and three stanzas. Each is
    // reviewed so that it has a stored card.
    const std::vector<Card> cards = Cards::of(text, words, memory, 8);
    ASSERT_EQ(cards.size(), 4u);
    for (const Card& c : cards)
        record.review(session(kStart, SessionReview::Grade::Good, c.part));
    // A card of another text stays whatever this one does.
    record.review({poem + 1, QStringLiteral("1-2"), {}, QStringLiteral("Outro"), kStart, 0.9, SessionReview::Grade::Good});

    StudySettings settings;
    settings.cardLines = 8;
    // The study works through its own PracticeRecord on the same table. The fixture's record sees
    // the change, so the cards are read from storage each time.
    CardReview(std::make_unique<PracticeRecord>("Tessalind", "Memorizar.DB")).opened(poem, text, memory, settings);
    EXPECT_EQ(record.cardsOf(poem).size(), 4u) << "every card still one";
    // At 12 lines the nine-line text is short, so only the whole-text card stays. The four logged
    // reviews remain, and the other text's card is untouched.
    settings.cardLines = 12;
    CardReview(std::make_unique<PracticeRecord>("Tessalind", "Memorizar.DB")).opened(poem, text, memory, settings);
    ASSERT_EQ(record.cardsOf(poem).size(), 1u);
    EXPECT_TRUE(record.cardsOf(poem)[0].part.isEmpty());
    EXPECT_EQ(record.reviewsOf(poem).size(), 4u);
    EXPECT_EQ(record.cardsOf(poem + 1).size(), 1u);
}

// Reads the file's raw bytes, so the test can search them without going through the engine.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST_F(ReviewRecordTest, AProtectedLibrarysReviewsAreProtectedWithIt)
{
    storage::Engine& engine = storage::Engine::instance();
    engine.protectTable("Tessalind", "Memorizar.DB", "senha do poeta");
    engine.addPassword("senha do poeta");
    {
        PracticeRecord protectedPractice("Tessalind", "Memorizar.DB");
        ReviewRecord(protectedPractice).review(session(kStart, SessionReview::Grade::Good));
    }
    const std::string directory = dir.file("data/tessalind/practice/Tessalind");
    // Each of the three side tables named after the library table must be protected. None may hold
    // the title's opening "Can" in plain bytes.
    for (const char* table : {"Memorizar.DB.reviews", "Memorizar.DB.cards", "Memorizar.DB.schedule"}) {
        EXPECT_TRUE(engine.tableProtected(directory, table)) << table;
        EXPECT_EQ(bytesOf(directory + "/" + table).find("Can"), std::string::npos) << table;
    }
    engine.removeAllPasswords();
    // With no password held, reading the protected reviews throws rather than returning data.
    PracticeRecord locked("Tessalind", "Memorizar.DB");
    EXPECT_THROW(ReviewRecord(locked).dueBy(std::nullopt), storage::EngineError);
}

}  // namespace
