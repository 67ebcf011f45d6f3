#include "review/schedulerparameters.h"

#include "platform/core/exception.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int secondsPerMinute = 60;
constexpr int secondsPerDay = 86400;

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void validateSteps(const std::vector<int>& steps, const char* what)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const int step = steps[i];
        // The steps are counted in whole minutes, as intervals in whole
        // days; a wait of a day or more belongs to the schedule itself.
        if (step < secondsPerMinute || step >= secondsPerDay || step % secondsPerMinute != 0)
            throw Exception(std::string("the ") + what + " step " + std::to_string(i + 1) + " of " +
                            std::to_string(step) + " seconds is not a whole number of minutes from 1 minute to "
                            "less than a day");
    }
}

}  // namespace

void SchedulerParameters::validate() const
{
    // Written so that NaN fails as well.
    if (!(desiredRetention >= minimumRetention && desiredRetention <= maximumRetention))
        throw Exception("the desired retention " + number(desiredRetention) + " is outside " +
                        number(minimumRetention) + " to " + number(maximumRetention));
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (!std::isfinite(weights[i]) || weights[i] < 0)
            throw Exception("the weight w" + std::to_string(i) + " = " + number(weights[i]) +
                            " is not a finite number of at least 0");
    // The initial stabilities are days, and the decay the forgetting curve's
    // exponent: zero would make every interval infinite.
    for (std::size_t i = 0; i < 4; ++i)
        if (weights[i] < 0.001)
            throw Exception("the initial stability w" + std::to_string(i) + " = " + number(weights[i]) +
                            " is below 0.001 days");
    if (weights[20] < 0.1 || weights[20] > 0.8)
        throw Exception("the decay w20 = " + number(weights[20]) + " is outside 0.1 to 0.8");
    validateSteps(learningSteps, "learning");
    validateSteps(relearningSteps, "relearning");
    if (maximumInterval < 1 || maximumInterval > 36500)
        throw Exception("the maximum interval of " + std::to_string(maximumInterval) +
                        " days is outside 1 to 36500 days");
}
