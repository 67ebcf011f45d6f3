// Review on schedule from the command line: a log of reviews through the
// program's own scheduler.
#include "tools/tessalind-admin/command.h"

#include "memorize/integerconversion.h"
#include "platform/core/exception.h"
#include "review/fsrsscheduler.h"
#include "review/reviewlog.h"

#include <charconv>
#include <iostream>
#include <optional>

namespace {

// A number given on the command line, whole: "0.85", not "0.85x" or "".
double numberOption(const std::string& name, const std::string& text)
{
    double value = 0;
    // from_chars stops at the first character that is not part of the number: for "0.85x", end
    // points at 'x', and the check below refuses it.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw Exception("option " + name + " needs a number, not '" + text + "'");
    return value;
}

// A whole number from `low` to `high` given on the command line.
int wholeOption(const std::string& name, const std::string& text, int low, int high)
{
    // Bounds are inclusive: with low 0 and high 12, "12" passes and "13" is refused with the range
    // in the message.
    const std::int32_t value = parseInteger(text);
    if (value < low || value > high)
        throw Exception("option " + name + " needs a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not '" + text + "'");
    return value;
}

// Declared first so that `schedule` can name it, and so that runSchedule can pass `schedule` to
// expectArgs for its usage text.
int runSchedule(std::vector<std::string> args);

const AdminCommand schedule{
    "review schedule",
    "[--retention R] [--maximum-interval DAYS] [--learning-steps STEPS] [--relearning-steps STEPS] "
    "[--weights W] [--decimals D]",
    "read a log of reviews on standard input, a line each: card,time,grade (time in UTC as "
    "2026-01-01T10:00:00Z, grade 1 Again, 2 Hard, 3 Good, 4 Easy; a card's first line starts it new), and "
    "write for each line in its order card,time,grade,stability,difficulty,due as the program's scheduler "
    "gives them (R: the desired retention, 0.7 to 0.97, 0.9 by default; DAYS: the longest interval, 1 to "
    "36500, 36500 by default; STEPS: the learning steps, 1m,10m by default, and the relearning steps, 10m "
    "by default, in minutes (m) or hours (h), or none; W: the model's 21 weights, separated by commas, the "
    "published defaults by default; D: the decimals of stability and difficulty, 0 to 12, 6 by default); a "
    "bad line is refused with its number, nothing written, status 2",
    [](const std::vector<std::string>& args) { return runSchedule(args); },
    /*withApplication=*/false};

int runSchedule(std::vector<std::string> args)
{
    // Starts from the scheduler's defaults; each option below overrides one field only when it is
    // given.
    SchedulerParameters parameters;
    if (const std::optional<std::string> retention = takeOption(args, "--retention"))
        parameters.desiredRetention = numberOption("--retention", *retention);
    if (const std::optional<std::string> days = takeOption(args, "--maximum-interval"))
        parameters.maximumInterval = wholeOption("--maximum-interval", *days, 1, 36500);
    if (const std::optional<std::string> steps = takeOption(args, "--learning-steps"))
        parameters.learningSteps = SchedulerParameters::parseSteps(*steps);
    if (const std::optional<std::string> steps = takeOption(args, "--relearning-steps"))
        parameters.relearningSteps = SchedulerParameters::parseSteps(*steps);
    if (const std::optional<std::string> weights = takeOption(args, "--weights"))
        parameters.weights = SchedulerParameters::parseWeights(*weights);
    // Affects only how stability and difficulty are printed, not the scheduling.
    int decimals = 6;
    if (const std::optional<std::string> given = takeOption(args, "--decimals"))
        decimals = wholeOption("--decimals", *given, 0, 12);
    // All options have been taken by now, so this checks that no other argument is left.
    expectArgs(args, 0, schedule);
    const FsrsScheduler scheduler(parameters);

    // The whole log is read and scheduled before a line is written, so
    // that a bad line leaves no half of an answer behind.
    std::string out;
    // Option errors above are outside this try, so they leave this function as exceptions rather
    // than as status 2.
    try {
        // "-" names standard input.
        const std::string text = readFileBytes("-");
        const std::vector<ReviewLogEntry> reviews = ReviewLog::parse(text);
        // after[i] is the card state following reviews[i], as the loop below pairs them.
        const std::vector<CardMemory> after = ReviewLog::schedule(reviews, scheduler);
        // About 80 bytes per output line, only a capacity hint.
        out.reserve(reviews.size() * 80);
        for (std::size_t i = 0; i < reviews.size(); ++i)
            out += ReviewLog::formatLine(reviews[i], after[i], decimals) + '\n';
    } catch (const Exception& e) {
        std::cerr << "tessalind-admin: review schedule: " << e.what() << "\n";
        // Nothing has been written yet, so a failure leaves standard output empty.
        return 2;
    }
    writeStandardOutput(out);
    return 0;
}

}  // namespace
