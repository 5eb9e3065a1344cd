/*
 * Converts between civil UTC dates and Unix seconds, parses the feeds' time tags and formats times
 * and ages as short text. parseTimeTag reads fixed-width fields with digits, then hands them to
 * utcSeconds, which checks every range (using daysInMonth) before counting days with
 * daysFromCivil. formatUtc runs the inverse day count, so a value from utcSeconds formats back to
 * its own date, hour and minute. No state is shared between calls.
 */
#include "spaceweather/Time.h"

#include <cstdio>

namespace spaceweather {

// The count treats March as the first month, so that a leap day is the last day of its year; as a
// worked case, 1970-01-01 gives y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 × 146097 +
// 135080 − 719468 = 0.
std::int64_t daysFromCivil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    // Rounds the division toward minus infinity for negative years, so each 400-year era of 146097
    // days starts on a multiple of 400.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // The day of the year counted from 1 March: month 3, day 1 gives 0, and month 1 gives (153 ×
    // 10 + 2) / 5 = 306.
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

namespace {
bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, since it indexes the table directly; utcSeconds only calls this
    // after its month test has passed.
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// Reads exactly `count` digits.
bool digits(std::string_view text, std::size_t& at, std::size_t count, int& out) {
    // The caller must keep at no greater than the text's size, since this subtraction is unsigned.
    if (text.size() - at < count) return false;
    out = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const char c = text[at + k];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    // The position moves only on success; on a failing digit, at is unchanged and out may hold the
    // digits read so far.
    at += count;
    return true;
}
}  // namespace

std::optional<UnixSeconds> utcSeconds(int year, int month, int day, int hour, int minute, double second) {
    // The || stops before daysInMonth when the month is out of range, so the table is never read
    // outside its 12 entries.
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    // Hour 24 is let through for an end-of-day time; the negated test also turns away a NaN
    // second, and second may reach 60 for a leap second.
    if (hour < 0 || hour > 24 || minute < 0 || minute > 59 || !(second >= 0 && second < 61)) return std::nullopt;
    // The second is truncated toward zero, and hour 24 rolls into the next day, so 2026-05-27
    // 24:00 gives the same value as 2026-05-28 00:00.
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + static_cast<UnixSeconds>(second);
}

std::optional<UnixSeconds> parseTimeTag(std::string_view text) {
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Each separator is read only after checking that a character is left, so a tag cut short
    // fails instead of reading past the end.
    if (!digits(text, at, 4, year) || at >= text.size() || text[at++] != '-') return std::nullopt;
    if (!digits(text, at, 2, month) || at >= text.size() || text[at++] != '-') return std::nullopt;
    if (!digits(text, at, 2, day)) return std::nullopt;
    // The time is optional, and minutes and seconds each need the field before them; any missing
    // field stays 0.
    if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
        ++at;
        if (!digits(text, at, 2, hour)) return std::nullopt;
        if (at < text.size() && text[at] == ':') {
            ++at;
            if (!digits(text, at, 2, minute)) return std::nullopt;
            if (at < text.size() && text[at] == ':') {
                ++at;
                if (!digits(text, at, 2, second)) return std::nullopt;
                if (at < text.size() && text[at] == '.') {
                    ++at;
                    const std::size_t start = at;
                    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
                    // A fraction is skipped, not added to the result, but it must have at least
                    // one digit.
                    if (at == start) return std::nullopt;
                }
            }
        }
    }
    if (at < text.size() && text[at] == 'Z') ++at;
    // Anything left after the optional Z, such as an offset, rejects the whole tag.
    if (at != text.size()) return std::nullopt;
    // Hour 24 is kept only as exactly 24:00:00.
    if (hour == 24 && (minute != 0 || second != 0)) return std::nullopt;
    return utcSeconds(year, month, day, hour, minute, second);
}

std::string formatUtc(UnixSeconds time) {
    // Floor division, so times before 1970 still leave a second of the day in 0 to 86399: −1 gives
    // days −1 and secs 86399.
    const std::int64_t days = time >= 0 ? time / 86400 : (time - 86399) / 86400;
    const std::int64_t secs = time - days * 86400;
    // Howard Hinnant's civil_from_days.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // The month comes back from its March-based count, and January and February belong to the next
    // civil year, hence the +1 below.
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char text[96];
    // Seconds are dropped; only hours and minutes of the day are written.
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld UTC", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(secs / 3600),
                  static_cast<long long>(secs % 3600 / 60));
    return text;
}

std::string formatAge(UnixSeconds age) {
    // A time in the future is written as "0m".
    if (age < 0) age = 0;
    if (age < 3600) return std::to_string(age / 60) + "m";
    // Thresholds are checked in order: 5400 gives "1h", 172800 (two days) gives "2d", and anything
    // of 100 days or more is capped at "99d".
    if (age < 2 * 86400) return std::to_string(age / 3600) + "h";
    if (age < 100 * 86400) return std::to_string(age / 86400) + "d";
    return "99d";
}

}  // namespace spaceweather
