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

void CardReview::opened(std::int64_t id, QStringView text, const WordMemory& memory, const StudySettings& settings)
{
    QStringList parts;
    for (const Card& card : Cards::of(text, TextWords::find(text), memory, settings.cardLines))
        parts << card.part;
    ReviewRecord(*m_practice).keepOnly(id, parts);
}

void CardReview::graded(const Graded& session)
{
    ReviewRecord(*m_practice).review(session);
}
