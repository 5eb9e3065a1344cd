// Alerts: an aurora or FAI spot heard near the user's location, or the
// K-index crossing a chosen level. The rules only: they say whether a spot
// or a new K-index is news and what to say; the program shows the line on
// row 20, beeps and hands the notice to the desktop (ui/SpotView.h).
//
// A spot is near when the nearer of its two stations' squares lies within
// `distanceKm` of the user's location (the program's sphere, as the spot
// page's courses). The same spot (the same two calls on the same band)
// alerts once in `alertRepeatMinutes`, so a pair spotted again and again
// through an opening, or a spot that comes from two sources, is said once.
// The K-index alerts when it reaches the level from below (or is at it or
// above when the first value comes) and again when it falls back below it.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "geodesy/GeoPoint.h"
#include "spots/Spot.h"

namespace kernel {

constexpr float defaultAlertKm = 1000.0f;
constexpr float shortestAlertKm = 1.0f;
constexpr float longestAlertKm = 20000.0f;
constexpr int alertRepeatMinutes = 30;
// How many spots the rule remembers as already said (the oldest go first).
constexpr std::size_t alertsRemembered = 1000;
// The row-20 line's width: columns 1 to 30, before the spots' state.
constexpr std::size_t alertLineWidth = 30;

struct AlertSettings {
    float distanceKm = defaultAlertKm;
    std::optional<float> kpLevel;  // none: no K-index alert (the default)
};

struct Alert {
    std::string line;     // row 20, at most alertLineWidth characters: "AU 412 km OH8K"
    std::string summary;  // the desktop notice's title
    std::string body;     // and its text
    float distanceKm = 0; // a spot's: the nearer station's distance
};

struct AlertState {
    AlertSettings settings;
    struct Said {
        std::string key;
        int minuteOfDay = -1;
    };
    std::deque<Said> said;  // newest last
    std::optional<float> lastKp;
};

// "412" -> 412 km; false with a one-line reason for anything but a number
// of kilometres from shortestAlertKm to longestAlertKm.
bool parseAlertKm(const std::string& text, float& km, std::string& error);
// "5", "4.67" -> the level; false with a one-line reason outside 0 to 9.
bool parseAlertKp(const std::string& text, float& level, std::string& error);

// The alert for a spot just heard (classified), when it is AU or FAI, a
// station of it lies within the distance of `userLocation` (map form:
// degrees, latitude north, longitude east) and it was not said already;
// the spot is then remembered as said. Nothing without a location
// (`userLocation` unset).
std::optional<Alert> spotAlert(AlertState& state, const spots::Spot& spot, std::optional<geodesy::GeoPoint> userLocation);

// The alert for a new K-index reading `kp`, when it crosses the level.
std::optional<Alert> kpAlert(AlertState& state, float kp);

}  // namespace kernel
