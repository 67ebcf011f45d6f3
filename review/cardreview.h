#pragma once
// The review on schedule's side of the study window: a session on a card of
// the text (Cards) is a review, and its grade takes the card through the
// scheduler into the review record. A text opened for study keeps only the
// cards it has now: a stanza edited away, or a threshold raised past the
// text's lines, takes its card off the schedule (its reviews stay in the log).

#include "study/sessionreview.h"

#include <memory>

class PracticeRecord;

class CardReview : public SessionReview {
public:
    // On the practice record of the library studied.
    // On the practice record of the library studied.
    explicit CardReview(std::unique_ptr<PracticeRecord> practice);
    ~CardReview() override;

    bool reviews(QStringView text, const WordMemory& memory, const StudySettings& settings,
                 const QString& part) const override;
    void opened(std::int64_t id, QStringView text, const WordMemory& memory, const StudySettings& settings) override;
    void graded(const Graded& session) override;

private:
    std::unique_ptr<PracticeRecord> m_practice;
};
