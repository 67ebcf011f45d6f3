/*
 * Converts between the log's fixed YYYY-MM-DDTHH:MM:SSZ form and seconds since 1970 with integer
 * calendar arithmetic and no time zone. parse checks the punctuation positions, reads each field
 * with digits, checks ranges against the real month length and adds daysFromCivil's days to the
 * time of day. format splits seconds into whole days and the rest and turns the days back into a
 * date with civilFromDays.
 */
#include "review/utctime.h"

#include <cstdio>

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar
// (H. Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day ends the year; January and February belong to
    // the previous one.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // For 1970-01-01, m = 1 gives (153 * 10 + 2) / 5 = 306 days from March 1, plus d - 1 = 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Continuing 1970-01-01: y = 1969, era 4, yoe 369, doe = 134685 + 92 - 3 + 306 = 135080, and 4
    // * 146097 + 135080 - 719468 = 0.
    return era * 146097 + std::int64_t(doe) - 719468;
}

struct Date {
    std::int64_t year;
    unsigned month, day;
};

Date civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // m <= 2 turns the March-based year back into the calendar year.
    return {std::int64_t(yoe) + era * 400 + (m <= 2), m, d};
}

bool leapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// The digits of text[from, from + count) as a number; nullopt when one is
// not a digit.
std::optional<unsigned> digits(std::string_view text, std::size_t from, std::size_t count)
{
    unsigned value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + unsigned(text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> UtcTime::parse(std::string_view text)
{
    // 2026-01-01T10:00:00Z
    // 01234567890123456789
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    // daysInMonth refuses a 31st of April or a 29th of February outside leap years; years before
    // 1970 are refused, so results are never negative.
    if (*year < 1970 || *month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59)
        return std::nullopt;
    return daysFromCivil(*year, *month, *day) * secondsPerDay + std::int64_t(*hour) * 3600 +
           std::int64_t(*minute) * 60 + std::int64_t(*second);
}

std::string UtcTime::format(std::int64_t seconds)
{
    std::int64_t days = seconds / secondsPerDay;
    std::int64_t rest = seconds % secondsPerDay;
    // Division truncates towards zero, so a negative count moves down one day: -1 gives days -1
    // and rest 86399, that is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += secondsPerDay;
        --days;
    }
    const Date date = civilFromDays(days);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(date.year),
                  date.month, date.day, static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return text;
}
