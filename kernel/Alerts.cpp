/*
 * Decides whether a classified spot or a new K-index reading is news to the user, and words the
 * resulting Alert. The two parsers turn typed settings into AlertSettings values. spotAlert
 * measures both station squares from the user's location through spots::pathFrom and keeps the
 * nearer one. It then checks and records a key of the two calls and the band in AlertState::said,
 * a deque capped at alertsRemembered. kpAlert stores every reading in lastKp and alerts only when
 * a reading lands on the other side of the level from the one before.
 */
#include "kernel/Alerts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "spots/Band.h"
#include "spots/Classify.h"

namespace kernel {

namespace {

// A number written plainly: digits with at most one point, nothing else.
std::optional<float> plainNumber(const std::string& text) {
    // Signs, exponents and blanks are refused, so a negative value never reaches the parsers: "-3"
    // and "1e3" give nothing, as do "." (no digit), "1.2.3" (two points) and anything over 12
    // characters.
    if (text.empty() || text.size() > 12) return std::nullopt;
    int points = 0, digits = 0;
    for (char c : text) {
        if (c == '.') ++points;
        else if (std::isdigit(static_cast<unsigned char>(c))) ++digits;
        else return std::nullopt;
    }
    if (points > 1 || digits == 0) return std::nullopt;
    return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "5", "4.67": as few digits as the level was given with.
std::string levelText(float level) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(level));
    return buffer;
}

std::string kpText(float kp) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(kp));
    return buffer;
}

// Minutes from one time of day to another, the short way round midnight.
int minutesApart(int a, int b) {
    // Example: 23:50 and 00:10 are 1430 and 10; |1420| % 1440 is 1420, and the shorter way round,
    // 1440 - 1420, gives 20.
    const int d = std::abs(a - b) % 1440;
    return std::min(d, 1440 - d);
}

bool saidAlready(const AlertState& state, const std::string& key, int minuteOfDay) {
    for (const AlertState::Said& said : state.said) {
        if (said.key != key) continue;
        // Without a time on either, the same spot is the same news.
        if (minuteOfDay < 0 || said.minuteOfDay < 0) return true;
        // Strictly under alertRepeatMinutes: a repeat 29 minutes later is silent, while one 30
        // minutes later alerts again.
        if (minutesApart(minuteOfDay, said.minuteOfDay) < alertRepeatMinutes) return true;
    }
    return false;
}

}  // namespace

bool parseAlertKm(const std::string& text, float& km, std::string& error) {
    const std::optional<float> value = plainNumber(text);
    if (!value || *value < shortestAlertKm || *value > longestAlertKm) {
        error = "alert-km takes kilometres from 1 to 20000";
        return false;
    }
    km = *value;
    return true;
}

bool parseAlertKp(const std::string& text, float& level, std::string& error) {
    const std::optional<float> value = plainNumber(text);
    // No lower bound is checked because plainNumber already refuses a minus sign, which keeps the
    // level within 0 to 9.
    if (!value || *value > 9.0f) {
        error = "alert-kp takes a K-index from 0 to 9";
        return false;
    }
    level = *value;
    return true;
}

std::optional<Alert> spotAlert(AlertState& state, const spots::Spot& spot, std::optional<geodesy::GeoPoint> userLocation) {
    if (!userLocation) return std::nullopt;
    if (spot.propagation != spots::Propagation::Aurora && spot.propagation != spots::Propagation::Fai) return std::nullopt;
    const spots::SquarePoint home{userLocation->latitude, userLocation->longitude};
    std::optional<float> nearestKm;
    // A square that yields no path is passed over; when neither does, nearestKm stays empty and
    // the spot gives no alert.
    for (const std::string* square : {&spot.spotterSquare, &spot.dxSquare}) {
        const std::optional<spots::SpotPath> path = spots::pathFrom(home, *square);
        if (path && (!nearestKm || path->distanceKm < *nearestKm)) nearestKm = path->distanceKm;
    }
    if (!nearestKm || *nearestKm > state.settings.distanceKm) return std::nullopt;
    const std::string key = upper(spot.spotter) + " " + upper(spot.dx) + " " + spots::bandName(spot.band);
    if (saidAlready(state, key, spot.minuteOfDay)) return std::nullopt;
    // Recorded before the text is built, so the next spot of this pair and band within the window
    // is silent; trimming one entry per push holds the deque at alertsRemembered.
    state.said.push_back({key, spot.minuteOfDay});
    if (state.said.size() > alertsRemembered) state.said.pop_front();

    const std::string kind = spots::propagationName(spot.propagation);
    const std::string km = std::to_string(static_cast<long>(std::lround(*nearestKm)));
    Alert alert;
    alert.distanceKm = *nearestKm;
    alert.line = "Alert: " + kind + " " + spot.dx + " " + km + " km";
    // The call comes before the distance, so a long call can push the distance off the end of the
    // cut line.
    if (alert.line.size() > alertLineWidth) alert.line.resize(alertLineWidth);
    alert.summary = "Quorvane: " + kind + " spot " + km + " km away";
    alert.body = spot.dx + (spot.dxSquare.empty() ? "" : " (" + spot.dxSquare + ")") + " heard by " + spot.spotter +
                 (spot.spotterSquare.empty() ? "" : " (" + spot.spotterSquare + ")") + " on " + spots::bandName(spot.band);
    if (spot.minuteOfDay >= 0) {
        char time[16];
        std::snprintf(time, sizeof time, " at %02d%02dZ", spot.minuteOfDay / 60, spot.minuteOfDay % 60);
        alert.body += time;
    }
    return alert;
}

std::optional<Alert> kpAlert(AlertState& state, float kp) {
    const std::optional<float> previous = state.lastKp;
    state.lastKp = kp;
    // lastKp was updated above even with no level set, so a level chosen later is compared with
    // the latest reading.
    if (!state.settings.kpLevel) return std::nullopt;
    const float level = *state.settings.kpLevel;
    // Example with level 5: readings 4.33, 5.00, 5.67, 4.67 alert at 5.00 (up) and at 4.67
    // (below). With no previous reading wasAbove is false, so a first reading of 6 alerts and a
    // first reading of 3 does not.
    const bool wasAbove = previous && *previous >= level;
    const bool isAbove = kp >= level;
    if (wasAbove == isAbove) return std::nullopt;
    Alert alert;
    if (isAbove) {
        alert.line = "Alert: Kp " + kpText(kp) + " up to " + levelText(level);
        alert.summary = "Quorvane: Kp " + kpText(kp) + ", at or above " + levelText(level);
        alert.body = "The K-index has reached the alert level " + levelText(level) + ".";
    } else {
        alert.line = "Alert: Kp " + kpText(kp) + " below " + levelText(level);
        alert.summary = "Quorvane: Kp " + kpText(kp) + ", below " + levelText(level);
        alert.body = "The K-index has fallen below the alert level " + levelText(level) + ".";
    }
    return alert;
}

}  // namespace kernel
