#include "review/cardreview.h"

#include "review/cards.h"
#include "review/reviewrecord.h"
#include "study/practicerecord.h"

CardReview::CardReview(std::unique_ptr<PracticeRecord> practice) : m_practice(std::move(practice)) {}

CardReview::~CardReview() = default;

bool CardReview::reviews(QStringView text, const WordMemory& memory, const StudySettings& settings,
                         const QString& part) const
{
    return Cards::isCard(text, memory, settings.cardLines, part);
}

void CardReview::graded(const Graded& session)
{
    ReviewRecord(*m_practice).review(session);
}
