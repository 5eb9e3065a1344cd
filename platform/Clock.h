// The clock as the program reads it (Platform::secondsSinceMidnight):
// seconds since midnight in whole hundredths, back to 0 at midnight, so that
// a timing across midnight comes out negative, as it did on a PC.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::int64_t hundredthsPerDay = 24 * 3600 * 100;

// The reading for a number of hundredths since midnight.
inline float clockReading(std::int64_t hundredthsSinceMidnight) {
    return static_cast<float>(static_cast<double>(hundredthsSinceMidnight) / 100.0);
}

// The machine's local time of day in hundredths (the window and the page).
std::int64_t localHundredthsSinceMidnight();

}  // namespace platform
