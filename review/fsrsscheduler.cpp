#include "review/fsrsscheduler.h"

#include "platform/core/exception.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double minimumStability = 0.001;  // days
constexpr double maximumStability = 36500;  // days
constexpr std::int64_t secondsPerDay = 86400;
constexpr std::int64_t secondsPerMinute = 60;

// The days since 1970 of a time's date in UTC.
std::int64_t utcDay(std::int64_t seconds)
{
    return seconds / secondsPerDay - (seconds % secondsPerDay < 0 ? 1 : 0);
}

// JavaScript's Math.round: to the nearest whole number, a half upwards.
// The reference implementation rounds intervals and steps by it.
double roundHalfUp(double value)
{
    const double whole = std::floor(value);
    return value - whole >= 0.5 ? whole + 1 : whole;
}

// To eight decimals, as the reference implementation keeps every quantity
// of the model (stability, difficulty, recall and the constants behind
// them) and in its way, by rounding the value times 10^8: equal logs then
// give equal intervals to the day even where a value lies near a half day.
double round8(double value) { return roundHalfUp(value * 1e8) / 1e8; }

// The model's formulas over one set of weights.
class Model {
public:
    // `factor` is decayFactor(weights), worked out once per scheduler.
    Model(const std::array<double, 21>& weights, double factor) : w(weights), decay(-weights[20]), factor(factor) {}

    static double decayFactor(const std::array<double, 21>& weights)
    {
        return round8(std::pow(0.9, 1 / -weights[20]) - 1);
    }

    const std::array<double, 21>& w;
    const double decay;
    // Chosen so that recall is 90 % when the elapsed days equal the stability.
    const double factor;

    double forgettingCurve(double elapsedDays, double stability) const
    {
        return round8(std::pow(1 + factor * elapsedDays / stability, decay));
    }

    // The days after which recall falls to `retention`, for a stability of one day.
    double intervalModifier(double retention) const { return round8((std::pow(retention, 1 / decay) - 1) / factor); }

    double initialStability(Grade g) const { return std::max(w[std::size_t(g) - 1], 0.1); }

    // Unclamped: the mean reversion aims at the initial difficulty of Easy
    // as the formula gives it.
    double initialDifficulty(Grade g) const { return round8(w[4] - std::exp((int(g) - 1) * w[5]) + 1); }

    double nextDifficulty(double d, Grade g) const
    {
        const double delta = -w[6] * (int(g) - 3);
        // Linear damping: the change shrinks as difficulty nears its top.
        const double damped = d + round8(delta * (10 - d) / 9);
        const double reverted = round8(w[7] * initialDifficulty(Grade::Easy) + (1 - w[7]) * damped);
        return std::clamp(reverted, 1.0, 10.0);
    }

    // After a review recalled `elapsedDays` whole days after the last one,
    // whose predicted recall was `r`.
    double nextStability(double d, double s, std::int64_t elapsedDays, Grade g) const
    {
        if (elapsedDays == 0)
            return shortTermStability(s, g);
        const double r = forgettingCurve(double(elapsedDays), s);
        if (g == Grade::Again)
            return forgetStability(d, s, r);
        return recallStability(d, s, r, g);
    }

    double recallStability(double d, double s, double r, Grade g) const
    {
        const double hardPenalty = g == Grade::Hard ? w[15] : 1;
        const double easyBonus = g == Grade::Easy ? w[16] : 1;
        return clampStability(round8(s * (1 + std::exp(w[8]) * (11 - d) * std::pow(s, -w[9]) *
                                                  (std::exp((1 - r) * w[10]) - 1) * hardPenalty * easyBonus)));
    }

    double forgetStability(double d, double s, double r) const
    {
        const double forgotten = clampStability(
            round8(w[11] * std::pow(d, -w[12]) * (std::pow(s + 1, w[13]) - 1) * std::exp((1 - r) * w[14])));
        // Forgetting never leaves the card more stable than a same-day
        // Again would.
        const double ceiling = round8(s / std::exp(w[17] * w[18]));
        return std::min(std::max(ceiling, minimumStability), forgotten);
    }

    // A review on the day of the last one: a grade from Hard up never
    // lowers the stability.
    double shortTermStability(double s, Grade g) const
    {
        double increase = std::exp(w[17] * (int(g) - 3 + w[18])) * std::pow(s, -w[19]);
        if (g >= Grade::Hard)
            increase = std::max(increase, 1.0);
        return clampStability(round8(s * increase));
    }

    static double clampStability(double s) { return std::clamp(s, minimumStability, maximumStability); }
};

// The steps a learning (or relearning) card takes, in seconds; 0 where the
// grade ends them and the card goes on the schedule of days.
struct StepOutcome {
    std::int64_t seconds = 0;
    int nextStep = 0;
};

StepOutcome stepOutcome(const std::vector<int>& steps, int currentStep, Grade grade)
{
    const std::size_t count = steps.size();
    if (count == 0 || grade == Grade::Easy)
        return {};
    // A card on a step the list no longer has (the learner shortened it)
    // counts as on the last one: forgetting it still starts the steps over,
    // where the reference implementation would send it a day away.
    currentStep = std::clamp(currentStep, 0, int(count) - 1);
    const double first = steps[0] / double(secondsPerMinute);
    switch (grade) {
    case Grade::Again:
        return {steps[0], 0};
    case Grade::Hard: {
        // Between the first two steps; with one step, half as long again,
        // and never a day longer than it.
        const double minutes = count == 1 ? std::min(roundHalfUp(first * 1.5), first + 1440)
                                          : roundHalfUp((first + steps[1] / double(secondsPerMinute)) / 2);
        return {std::int64_t(minutes) * secondsPerMinute, currentStep};
    }
    case Grade::Good:
        if (std::size_t(currentStep) + 1 < count)
            return {steps[std::size_t(currentStep) + 1], currentStep + 1};
        return {};
    case Grade::Easy: break;
    }
    return {};
}

// A random draw in [0, 1) for one card's review: the same for the same seed,
// review time and card.
double fuzzDraw(std::uint64_t seed, std::int64_t now, int reps, double stability)
{
    std::uint64_t x = seed ^ (std::uint64_t(now) * 0x9E3779B97F4A7C15ull) ^ (std::uint64_t(reps) << 32) ^
                      std::uint64_t(stability * 1e6);
    // splitmix64's finaliser.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    return double(x >> 11) * 0x1.0p-53;
}

}  // namespace

namespace {

// The weights the model works with. With more than one relearning step, the
// short-term rule would apply once per step after a lapse and could leave a
// forgotten card more stable than recalling it would; w17 and w18 are held
// below a ceiling that prevents it, lower the more steps there are.
std::array<double, 21> effectiveWeights(const SchedulerParameters& p)
{
    std::array<double, 21> w = p.weights;
    const std::size_t steps = p.relearningSteps.size();
    if (steps > 1) {
        const double room = -std::log(w[11]) - std::log(std::pow(2.0, w[13]) - 1) - w[14] * 0.3;
        const double ceiling =
            round8(std::min(2.0, std::max(0.01, std::sqrt(std::max(room, 0.0) / double(steps)))));
        w[17] = std::min(w[17], ceiling);
        w[18] = std::min(w[18], ceiling);
    }
    return w;
}

}  // namespace

FsrsScheduler::FsrsScheduler(SchedulerParameters parameters) : m_parameters(std::move(parameters))
{
    m_parameters.validate();
    m_weights = effectiveWeights(m_parameters);
    m_factor = Model::decayFactor(m_weights);
    m_intervalModifier = Model(m_weights, m_factor).intervalModifier(m_parameters.desiredRetention);
}

const SchedulerParameters& FsrsScheduler::parameters() const { return m_parameters; }

namespace {

// What one review computes: the model, the parameters and the card as it was.
struct Review {
    const SchedulerParameters& p;
    const Model model;
    const double intervalModifier;  // for the desired retention
    const CardMemory& card;
    const std::int64_t now;
    const std::int64_t elapsedDays;

    // The interval in days for a stability: the days until recall falls to
    // the desired retention, at least one and at most the maximum.
    std::int64_t interval(double stability) const
    {
        const double days = roundHalfUp(stability * intervalModifier);
        const std::int64_t whole = std::clamp<std::int64_t>(std::int64_t(days), 1, p.maximumInterval);
        return p.fuzz ? fuzzed(whole, stability) : whole;
    }

    // Spreads intervals of a few days or more over a range a few percent
    // wide, wider for short ones, never back to the days already elapsed.
    std::int64_t fuzzed(std::int64_t days, double stability) const
    {
        if (days < 3)
            return days;
        struct Range {
            double start, end, factor;
        };
        static constexpr Range ranges[] = {{2.5, 7.0, 0.15}, {7.0, 20.0, 0.1}, {20.0, 1e9, 0.05}};
        double delta = 1.0;
        for (const Range& r : ranges)
            delta += r.factor * std::max(std::min(double(days), r.end) - r.start, 0.0);
        std::int64_t low = std::max<std::int64_t>(2, std::int64_t(roundHalfUp(days - delta)));
        const std::int64_t high = std::min<std::int64_t>(std::int64_t(roundHalfUp(days + delta)), p.maximumInterval);
        if (days > elapsedDays)
            low = std::max(low, elapsedDays + 1);
        low = std::min(low, high);
        const double draw = fuzzDraw(p.fuzzSeed, now, card.reps, stability);
        return std::int64_t(std::floor(draw * double(high - low + 1))) + low;
    }

    CardMemory stepped(CardMemory next, CardState learningState, const StepOutcome& step) const
    {
        next.state = learningState;
        next.learningStep = step.nextStep;
        next.due = now + step.seconds;
        return next;
    }

    CardMemory scheduled(CardMemory next, std::int64_t days) const
    {
        next.state = CardState::Review;
        next.learningStep = 0;
        next.due = now + days * secondsPerDay;
        return next;
    }
};

}  // namespace

CardMemory FsrsScheduler::review(const CardMemory& card, std::int64_t now, Grade grade) const
{
    if (grade < Grade::Again || grade > Grade::Easy)
        throw Exception("a review's grade is 1 (Again) to 4 (Easy), not " + std::to_string(int(grade)));
    const bool isNew = card.state == CardState::New;
    if (!isNew && now < card.lastReview)
        throw Exception("a review cannot come before the card's last review");
    // The days elapsed are counted between calendar days in UTC: a review
    // the same UTC day counts none (and follows the short-term rule), one
    // just after midnight UTC counts a day.
    const std::int64_t elapsedDays = isNew ? 0 : utcDay(now) - utcDay(card.lastReview);
    const Review r{m_parameters, Model(m_weights, m_factor), m_intervalModifier, card, now, elapsedDays};
    const Model& m = r.model;

    CardMemory next = card;
    next.lastReview = now;
    next.reps = card.reps + 1;

    switch (card.state) {
    case CardState::New: {
        next.difficulty = std::clamp(m.initialDifficulty(grade), 1.0, 10.0);
        next.stability = m.initialStability(grade);
        const StepOutcome step = stepOutcome(m_parameters.learningSteps, 0, grade);
        if (step.seconds > 0)
            return r.stepped(next, CardState::Learning, step);
        return r.scheduled(next, r.interval(next.stability));
    }
    case CardState::Learning:
    case CardState::Relearning: {
        next.difficulty = m.nextDifficulty(card.difficulty, grade);
        next.stability = m.nextStability(card.difficulty, card.stability, elapsedDays, grade);
        const std::vector<int>& steps =
            card.state == CardState::Learning ? m_parameters.learningSteps : m_parameters.relearningSteps;
        const StepOutcome step = stepOutcome(steps, card.learningStep, grade);
        if (step.seconds > 0)
            return r.stepped(next, card.state, step);
        return r.scheduled(next, r.interval(next.stability));
    }
    case CardState::Review: {
        const double s = card.stability, d = card.difficulty;
        next.difficulty = m.nextDifficulty(d, grade);
        auto stabilityAfter = [&](Grade g) { return m.nextStability(d, s, elapsedDays, g); };
        next.stability = stabilityAfter(grade);
        if (grade == Grade::Again) {
            next.lapses = card.lapses + 1;
            const StepOutcome step = stepOutcome(m_parameters.relearningSteps, 0, grade);
            if (step.seconds > 0)
                return r.stepped(next, CardState::Relearning, step);
            return r.scheduled(next, r.interval(next.stability));
        }
        // Hard never waits longer than Good, Good longer than Hard, Easy
        // longer than Good; but none longer than the maximum interval, which
        // Good and Easy would otherwise pass by a day or two once Hard
        // reaches it (the reference implementation lets them). Each grade
        // needs the intervals of those below it.
        const std::int64_t longest = m_parameters.maximumInterval;
        const std::int64_t hard0 = r.interval(grade == Grade::Hard ? next.stability : stabilityAfter(Grade::Hard));
        const std::int64_t good0 = r.interval(grade == Grade::Good ? next.stability : stabilityAfter(Grade::Good));
        const std::int64_t hard = std::min(hard0, good0);
        if (grade == Grade::Hard)
            return r.scheduled(next, hard);
        const std::int64_t good = std::min(std::max(good0, hard + 1), longest);
        if (grade == Grade::Good)
            return r.scheduled(next, good);
        const std::int64_t easy = std::min(std::max(r.interval(next.stability), good + 1), longest);
        return r.scheduled(next, easy);
    }
    }
    throw Exception("a card's state is New, Learning, Review or Relearning");
}

double FsrsScheduler::retrievability(const CardMemory& card, std::int64_t now) const
{
    if (card.state == CardState::New || card.stability <= 0)
        return 0;
    const double days = double(std::max<std::int64_t>(now - card.lastReview, 0)) / double(secondsPerDay);
    return Model(m_weights, m_factor).forgettingCurve(days, card.stability);
}

std::int64_t FsrsScheduler::dueAtRetention(const CardMemory& card, double retention) const
{
    if (!(retention > 0 && retention < 1))
        throw Exception("a retention is between 0 and 1, exclusive");
    if (card.state == CardState::New || card.stability <= 0)
        return card.due;
    const double days = card.stability * Model(m_weights, m_factor).intervalModifier(retention);
    return card.lastReview + std::int64_t(std::floor(days * double(secondsPerDay)));
}
