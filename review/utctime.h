#pragma once
// Times as the review log writes them: ISO 8601 in UTC to the second, such
// as 2026-01-01T10:00:00Z, and seconds since 1970.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class UtcTime {
public:
    // The seconds since 1970 of exactly YYYY-MM-DDTHH:MM:SSZ, a real date
    // and time of the years 1970 to 9999; nullopt for anything else (another
    // zone, fractions of a second, a 31st of April, a leap second).
    static std::optional<std::int64_t> parse(std::string_view text);
    // YYYY-MM-DDTHH:MM:SSZ for seconds since 1970 (the years 1970 to 9999).
    static std::string format(std::int64_t seconds);

    static constexpr std::int64_t secondsPerDay = 86400;
    // 9999-12-31T23:59:59Z, the last time the form can write.
    static constexpr std::int64_t latest = 253402300799;
};
