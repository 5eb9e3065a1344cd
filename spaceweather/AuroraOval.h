// The OVATION aurora nowcast of SWPC (ovation_aurora_latest.json): the
// probability of visible aurora, 0 to 100 %, on a grid of whole degrees
// (longitude 0 to 359 east, latitude -90 to 90), with the time of the
// observation it rests on and the time it forecasts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "spaceweather/Time.h"

namespace spaceweather {

constexpr int auroraLongitudes = 360;
constexpr int auroraLatitudes = 181;

struct AuroraOval {
    UnixSeconds observationTime = 0;
    UnixSeconds forecastTime = 0;
    // Percent at (longitude, latitude): index (latitude + 90) * 360 + longitude;
    // grid points the file does not give are 0.
    std::vector<std::uint8_t> probability = std::vector<std::uint8_t>(auroraLongitudes * auroraLatitudes, 0);
};

struct AuroraRead {
    bool ok = false;
    AuroraOval oval;
    std::string error;  // one line, when not ok
};

// Refused as a whole: not JSON, an HTML page, no times or coordinates, a
// point off the grid or a probability outside 0 to 100, an observation time
// in the future, a forecast time more than `forecastReach` ahead, either
// time older than `feedSpan` (spaceweather/KpIndex.h).
AuroraRead readAuroraOval(std::span<const std::uint8_t> bytes, UnixSeconds now);

// The probability at the grid point nearest to (latitude, east longitude in
// degrees, any turn).
int auroraProbabilityAt(const AuroraOval& oval, double latitude, double longitude);

}  // namespace spaceweather
