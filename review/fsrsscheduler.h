#pragma once
// Spaced repetition by the FSRS-6 model: from a card's memory and a review's
// grade, its new stability, difficulty and due time.
//
// Days are counted as the reference implementation counts them: between
// calendar dates in UTC, so that a review on the same UTC date as the last
// one counts no day elapsed (and its stability follows the short-term
// rule), and one a minute after midnight UTC counts a day. Intervals are
// whole days, at least one, at most the maximum (Good and Easy included,
// which the reference lets pass it to stay longer than Hard), added to the
// review's time; a learning or relearning step is its minutes. Every
// quantity of the model is kept to eight decimals, as there.

#include "review/cardmemory.h"
#include "review/schedulerparameters.h"

#include <array>
#include <cstdint>

class FsrsScheduler {
public:
    // Raises Exception when the parameters are out of bounds (see
    // SchedulerParameters::validate). With more than one relearning step,
    // the short-term weights w17 and w18 are held below a ceiling (lower the
    // more steps), so that relearning never leaves a forgotten card more
    // stable than its lapse allows; parameters() gives them as given.
    explicit FsrsScheduler(SchedulerParameters parameters = {});

    // The card after a review at `now` (seconds since 1970, UTC) with
    // `grade`; a card never reviewed is the default CardMemory (New). A
    // review at any time counts, before its due time (early) or after it
    // (late); `now` before the card's last review raises Exception. A
    // card on a learning step the parameters no longer have counts as on
    // their last one.
    CardMemory review(const CardMemory& card, std::int64_t now, Grade grade) const;

    // The predicted probability of recalling the card at `now`, 0 to 1,
    // over the time since its last review to the second (not in the whole
    // days a review counts), so that it falls steadily; 0 for a card never
    // reviewed, 1 at its last review.
    double retrievability(const CardMemory& card, std::int64_t now) const;

    // When the predicted recall falls to `retention` (0 < retention < 1; to
    // the second, rounded down): the due time the card would have at that
    // desired retention, unrounded to days. A new card's is its due time.
    std::int64_t dueAtRetention(const CardMemory& card, double retention) const;

    const SchedulerParameters& parameters() const;

private:
    SchedulerParameters m_parameters;
    // The weights as the model uses them: the parameters' own, but w17 and
    // w18 (the short-term rule) no higher than more than one relearning
    // step allows.
    std::array<double, 21> m_weights{};
    // The forgetting curve's constant, and the days to the desired
    // retention per day of stability.
    double m_factor = 0, m_intervalModifier = 0;
};
