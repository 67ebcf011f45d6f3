/*
 * Checks scheduler settings against their bounds and converts learning steps and weights to and
 * from the text a learner writes. Parsing checks only form: parseSteps and parseWeights raise
 * Exception on malformed text, and their results are bounded only later by validate(), which
 * raises on the first setting out of range. stepsText writes steps back in the form parseSteps
 * reads.
 */
#include "review/schedulerparameters.h"

#include "platform/core/exception.h"
#include "review/textfields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int secondsPerMinute = 60;
constexpr int secondsPerDay = 86400;

std::string number(double value)
{
    char text[32];
    // Shortest general form, so 0.001 prints as "0.001", not "0.001000".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Steps are numbered from 1 in messages: a second learning step of 90 seconds fails as "the
// learning step 2 of 90 seconds…"; 86400 fails as out of range.
void validateSteps(const std::vector<int>& steps, const char* what)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const int step = steps[i];
        // The steps are counted in whole minutes, as intervals in whole
        // days; a wait of a day or more belongs to the schedule itself.
        const std::string which = std::string("the ") + what + " step " + std::to_string(i + 1);
        if (step % secondsPerMinute != 0)
            throw Exception(which + " of " + std::to_string(step) + " seconds is not a whole number of minutes");
        if (step < secondsPerMinute || step >= secondsPerDay)
            throw Exception(which + " of " + std::to_string(step / secondsPerMinute) +
                            " minutes is not from 1 minute to less than a day");
    }
}

}  // namespace

void SchedulerParameters::validate() const
{
    // Written so that NaN fails as well.
    if (!(desiredRetention >= minimumRetention && desiredRetention <= maximumRetention))
        throw Exception("the desired retention " + number(desiredRetention) + " is outside " +
                        number(minimumRetention) + " to " + number(maximumRetention));
    // Each weight against its own range; the first one outside stops the check.
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const Range range = weightRange(i);
        if (!(weights[i] >= range.low && weights[i] <= range.high))
            throw Exception("the weight w" + std::to_string(i) + " = " + number(weights[i]) + " is outside " +
                            number(range.low) + " to " + number(range.high));
    }
    validateSteps(learningSteps, "learning");
    validateSteps(relearningSteps, "relearning");
    if (maximumInterval < 1 || maximumInterval > 36500)
        throw Exception("the maximum interval of " + std::to_string(maximumInterval) +
                        " days is outside 1 to 36500 days");
}

SchedulerParameters::Range SchedulerParameters::weightRange(std::size_t index)
{
    // The initial stabilities (days), the initial difficulty and its growth,
    // the difficulty's change and reversion, the stability after a recall
    // and after a lapse, Hard's penalty and Easy's bonus, the short-term
    // rule, and the forgetting curve's decay.
    static constexpr Range ranges[21] = {
        {0.001, 100}, {0.001, 100}, {0.001, 100}, {0.001, 100}, {1, 10},   {0.001, 4},   {0.001, 4},
        {0.001, 0.75}, {0, 4.5},    {0, 0.8},     {0.001, 3.5}, {0.001, 5}, {0.001, 0.25}, {0.001, 0.9},
        {0, 4},       {0, 1},       {1, 6},       {0, 2},       {0, 2},    {0.01, 0.8},  {0.1, 0.8},
    };
    return ranges[index];
}

std::vector<int> SchedulerParameters::parseSteps(std::string_view text)
{
    std::vector<int> steps;
    // Empty text or "none" means no steps.
    if (TextFields::trimmed(text).empty() || TextFields::trimmed(text) == "none")
        return steps;
    for (const std::string_view item : TextFields::split(text)) {
        std::size_t digits = 0;
        long long value = 0;
        // Digits stop being read once the value reaches a million, so the rest falls into the unit
        // and fails: "12345678m" leaves the unit "8m". "10m" gives 10 with unit "m", 600 seconds.
        while (digits < item.size() && item[digits] >= '0' && item[digits] <= '9' && value < 1000000)
            value = value * 10 + (item[digits++] - '0');
        const std::string_view unit = item.substr(digits);
        if (digits == 0 || (unit != "m" && unit != "h"))
            throw Exception("the step " + TextFields::quoted(item) + " is not a whole number of minutes (as 10m) or hours (as 1h)");
        const long long seconds = value * (unit == "h" ? 3600 : secondsPerMinute);
        // Capped at a day so the product fits an int; validate() then rejects it, so "48h" is kept
        // as 86400 and reported there as 1440 minutes.
        steps.push_back(int(std::min<long long>(seconds, secondsPerDay)));
    }
    return steps;
}

std::string SchedulerParameters::stepsText(const std::vector<int>& steps)
{
    if (steps.empty())
        return "none";
    std::string out;
    for (const int step : steps) {
        if (!out.empty())
            out += ',';
        // Whole hours are written in hours, the rest in minutes: 3600 gives "1h", 5400 gives
        // "90m".
        out += step % 3600 == 0 ? std::to_string(step / 3600) + "h" : std::to_string(step / secondsPerMinute) + "m";
    }
    return out;
}

std::array<double, 21> SchedulerParameters::parseWeights(std::string_view text)
{
    const std::vector<std::string_view> given = TextFields::split(text);
    std::array<double, 21> weights{};
    // Exactly 21 items, neither more nor fewer.
    if (given.size() != weights.size())
        throw Exception("the weights are 21 numbers separated by commas, not " + std::to_string(given.size()));
    for (std::size_t i = 0; i < given.size(); ++i) {
        // Read the same in every locale: the point is always '.'.
        const std::string_view item = given[i];
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), weights[i]);
        // Rejects an empty item, trailing characters, and "inf" or "nan", which from_chars would
        // otherwise accept.
        if (item.empty() || error != std::errc() || end != item.data() + item.size() || !std::isfinite(weights[i]))
            throw Exception("the weight w" + std::to_string(i) + " " + TextFields::quoted(item) + " is not a number");
    }
    return weights;
}
