/*
 * Reads a review log line by line into entries, stopping with an Exception that names the line at
 * the first bad one, then replays the entries through an FsrsScheduler with one running memory per
 * card, and writes each entry with its resulting memory back as a line. The line numbers stored by
 * parse are those that schedule's ordering errors cite. schedule expects the entries in log order.
 */
#include "review/reviewlog.h"

#include "platform/core/exception.h"
#include "platform/core/utf8.h"
#include "review/fsrsscheduler.h"
#include "review/textfields.h"
#include "review/utctime.h"

#include <cstdio>
#include <unordered_map>

namespace {

// Every error is prefixed with its line number so a message points into the text read.
[[noreturn]] void badLine(std::size_t line, const std::string& reason)
{
    throw Exception("line " + std::to_string(line) + ": " + reason);
}

ReviewLogEntry parseLine(std::string_view text, std::size_t line)
{
    const std::vector<std::string_view> fields = TextFields::split(text);
    if (fields.size() != 3)
        badLine(line, "a review is card,time,grade (three fields separated by commas), not " +
                          std::to_string(fields.size()) + " fields");

    ReviewLogEntry review;
    review.line = line;
    const std::string_view card = fields[0];
    if (card.empty())
        badLine(line, "the card is empty");
    // Walks the card one code point at a time; Utf8::next advances i itself, as the loop has no
    // step of its own. C0 controls and DEL are refused, a space is allowed.
    for (std::size_t i = 0; i < card.size();) {
        const std::optional<char32_t> c = storage::Utf8::next(card, i);
        if (!c)
            badLine(line, "the card " + TextFields::quoted(card) + " is not UTF-8 text");
        if (*c < 0x20 || *c == 0x7f)
            badLine(line, "the card " + TextFields::quoted(card) + " has a control character");
    }
    review.card = std::string(card);

    const std::optional<std::int64_t> time = UtcTime::parse(fields[1]);
    if (!time)
        badLine(line, "the time " + TextFields::quoted(fields[1]) +
                          " is not a UTC time of the form 2026-01-01T10:00:00Z (from 1970 to 9999)");
    // A time of exactly 1970-01-01T00:00:00Z parses as 0 and is refused here.
    if (*time <= 0)
        badLine(line, "the time " + TextFields::quoted(fields[1]) + " is not after 1970-01-01T00:00:00Z");
    review.time = *time;

    const std::string_view grade = fields[2];
    // Exactly one character, so "10" and "03" are refused.
    if (grade.size() != 1 || grade[0] < '1' || grade[0] > '4')
        badLine(line, "the grade " + TextFields::quoted(grade) + " is not 1 (Again), 2 (Hard), 3 (Good) or 4 (Easy)");
    // For example '3' - '0' gives 3, Grade 3.
    review.grade = Grade(grade[0] - '0');
    return review;
}

}  // namespace

std::vector<ReviewLogEntry> ReviewLog::parse(std::string_view text)
{
    std::vector<ReviewLogEntry> reviews;
    std::size_t line = 0;
    std::size_t from = 0;
    // Empty lines still advance the count, so the numbers match the text; a final newline adds no
    // extra line because the loop ends when from reaches the end.
    while (from < text.size()) {
        ++line;
        const std::size_t end = text.find('\n', from);
        std::string_view row = text.substr(from, end == std::string_view::npos ? text.npos : end - from);
        from = end == std::string_view::npos ? text.size() : end + 1;
        if (!row.empty() && row.back() == '\r')
            row.remove_suffix(1);
        if (TextFields::trimmed(row).empty())
            continue;
        reviews.push_back(parseLine(row, line));
    }
    return reviews;
}

std::vector<CardMemory> ReviewLog::schedule(const std::vector<ReviewLogEntry>& reviews, const FsrsScheduler& scheduler)
{
    struct Last {
        CardMemory memory;
        std::size_t line = 0;
    };
    std::unordered_map<std::string, Last> cards;
    std::vector<CardMemory> after;
    after.reserve(reviews.size());
    for (const ReviewLogEntry& review : reviews) {
        Last& last = cards[review.card];
        // Equal times are accepted; only a strictly earlier review of the same card is refused.
        if (last.line != 0 && review.time < last.memory.lastReview)
            badLine(review.line, "card " + TextFields::quoted(review.card) + " is reviewed at " + UtcTime::format(review.time) +
                                     ", before its review of line " + std::to_string(last.line) + " at " +
                                     UtcTime::format(last.memory.lastReview));
        last.memory = scheduler.review(last.memory, review.time, review.grade);
        last.line = review.line;
        // after[i] belongs to reviews[i], as the header's formatLine pairing needs.
        after.push_back(last.memory);
    }
    return after;
}

std::string ReviewLog::formatLine(const ReviewLogEntry& review, const CardMemory& after, int decimals)
{
    char numbers[128];
    // With decimals 2 and stability 3.14159 this gives ",3.14," followed by the difficulty and a
    // closing comma before the due time.
    std::snprintf(numbers, sizeof numbers, ",%.*f,%.*f,", decimals, after.stability, decimals, after.difficulty);
    return review.card + ',' + UtcTime::format(review.time) + ',' + char('0' + int(review.grade)) + numbers +
           UtcTime::format(after.due);
}
