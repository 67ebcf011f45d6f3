#pragma once
// The review on schedule's side of the study window: a session on a card of
// the text (Cards) is a review, and its grade takes the card through the
// scheduler into the review record.

#include "study/sessionreview.h"

#include <memory>

class PracticeRecord;

class CardReview : public SessionReview {
public:
    // On the practice record of the library studied.
    explicit CardReview(std::unique_ptr<PracticeRecord> practice);
    ~CardReview() override;

    bool reviews(QStringView text, const WordMemory& memory, const StudySettings& settings,
                 const QString& part) const override;
    void graded(const Graded& session) override;

private:
    std::unique_ptr<PracticeRecord> m_practice;
};
