#pragma once
// What the review on schedule keeps of a person's practice, beside the
// practice record and as safe as it (PracticeRecord::openPart): the log of
// reviews (card, time, grade, score) and each card's memory as the
// scheduler left it after its last review, with its due time indexed, so
// that what is due is read by its due time and no log is replayed; and the
// learner's settings.
//
// Tables <table>.reviews, <table>.cards and <table>.schedule, beside
// <table>.sessions and <table>.texts. A card is named by its text's row id
// and its part's name (Cards), "123" for the whole of text 123 and
// "123:4-17" for one of its stanzas.

#include "review/cardmemory.h"
#include "review/fsrsscheduler.h"
#include "review/reviewsettings.h"
#include "study/sessionreview.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class PracticeRecord;
namespace storage {
class Table;
}

class ReviewRecord {
public:
    struct Card {
        std::int64_t text = 0;
        QString part;   // WordMemory::partName; empty for the whole text
        QString title;  // the text's title at its last review
        QString label;  // the part as the study window named it; empty for the whole text
        CardMemory memory;
        std::optional<double> lastScore;  // from 0 to 1
        QString key() const { return ReviewRecord::cardKey(text, part); }
    };
    struct Review {
        std::int64_t text = 0;
        QString part;
        std::int64_t time = 0;  // seconds since 1970, UTC
        Grade grade = Grade::Good;
        double score = 0;
    };

    // On `practice`, which outlives it.
    explicit ReviewRecord(PracticeRecord& practice);
    ~ReviewRecord();
    ReviewRecord(const ReviewRecord&) = delete;
    ReviewRecord& operator=(const ReviewRecord&) = delete;

    static QString cardKey(std::int64_t text, const QString& part);

    ReviewSettings settings();
    // When the retention changes, every card's due time moves to when its
    // predicted recall meets the new one, so the due times stay the index
    // of what is due.
    void saveSettings(const ReviewSettings& settings);
    // The scheduler at the learner's retention.
    FsrsScheduler scheduler();

    // A graded session: the card's memory goes through the review (a card
    // never reviewed starts new), the review goes into the log. Returns the
    // card as it is now.
    Card review(const SessionReview::Graded& session);
    // Graded sessions in their order, written together: the log in one
    // transaction and the cards in another, so that a whole batch lands at
    // once (or, when a review fails, none of it).
    void reviewAll(const std::vector<SessionReview::Graded>& sessions);

    std::optional<Card> card(std::int64_t text, const QString& part);
    // Drops the cards of `text` whose part is not in `parts` (their log
    // stays): parts that are no longer cards of the text.
    void keepOnly(std::int64_t text, const QStringList& parts);
    // A text's cards, and its reviews in the order they were made.
    std::vector<Card> cardsOf(std::int64_t text);
    std::vector<Review> reviewsOf(std::int64_t text);
    // The cards due by `until`, earliest due first; every card with
    // `until` nullopt.
    std::vector<Card> dueBy(std::optional<std::int64_t> until);
    // How many cards fall due before `time`, counted by the index on due
    // time without reading them; and up to `count` cards due at or after
    // `from`, earliest due first.
    std::int64_t dueBefore(std::int64_t time);
    std::vector<Card> dueFrom(std::int64_t from, std::size_t count);
    // The cards reviewed at or after `since` (by cardKey).
    std::set<QString> reviewedSince(std::int64_t since);

private:
    bool open(bool create);
    Card reviewWith(const FsrsScheduler& fsrs, const SessionReview::Graded& session);
    // The card after the session's review, which goes into the log.
    Card logReview(const FsrsScheduler& fsrs, Card card, const SessionReview::Graded& session);
    void storeCard(const Card& card);

    PracticeRecord& m_practice;
    std::unique_ptr<storage::Table> m_reviews;
    std::unique_ptr<storage::Table> m_cards;
    std::unique_ptr<storage::Table> m_schedule;
};
