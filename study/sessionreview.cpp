/*
 * Names the four grades as the window shows them and proposes a grade from a session score using
 * two fixed thresholds.
 */
#include "study/sessionreview.h"

QString SessionReview::gradeName(Grade grade)
{
    switch (grade) {
    case Grade::Again: return QStringLiteral("De novo");
    case Grade::Hard: return QStringLiteral("Difícil");
    case Grade::Good: return QStringLiteral("Bom");
    case Grade::Easy: return QStringLiteral("Fácil");
    }
    return {};
}

SessionReview::Grade SessionReview::proposed(double score)
{
    // The bounds are strict: a score of exactly 0.80 gives Hard and 0.95 gives Good.
    if (score < 0.80)
        return Grade::Again;
    if (score < 0.95)
        return Grade::Hard;
    return Grade::Good;
}
