// UTC times of the space-weather feeds as seconds since 1970-01-01 00:00 UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace spaceweather {

using UnixSeconds = std::int64_t;

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int year, int month, int day);
// Seconds of the date and time; nullopt for a date or time that does not exist.
std::optional<UnixSeconds> utcSeconds(int year, int month, int day, int hour, int minute, double second);

// "2026-05-27T21:00:00", "2026-05-27 21:00:00.000", with or without a
// trailing "Z" (the feeds' times are UTC either way); minutes and seconds
// may be left out. Nothing else is accepted.
std::optional<UnixSeconds> parseTimeTag(std::string_view text);

// "2026-05-27 21:00 UTC".
std::string formatUtc(UnixSeconds time);

// An age for a row of 80 columns: "35m", "7h", "3d" (whole units, rounded
// down; under a minute is "0m").
std::string formatAge(UnixSeconds age);

}  // namespace spaceweather
