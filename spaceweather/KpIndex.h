// The planetary K-index from the feeds of the space-weather services, read
// from their bytes alone (a file and a download take the same way). The
// format is recognised from the content:
//   - SWPC noaa-planetary-k-index.json, as an array of arrays (a header row
//     naming the columns, values as strings) or as an array of objects
//     ("time_tag", "Kp" a number or null);
//   - SWPC planetary_k_index_1m.json (objects with "time_tag", "kp_index",
//     "estimated_kp");
//   - SWPC daily-geomagnetic-indices.txt (the last eight columns, the
//     planetary K of the day's 3-hour intervals; -1 is missing);
//   - GFZ Kp_ap_nowcast.txt (fixed columns, "#" header lines; -1.000 is
//     missing).
// The newest real value by time wins, wherever it stands in the file; a null
// or missing value is skipped, never taken for 0. A file is refused as a
// whole, with a one-line reason, when it is empty, an HTML page, not one of
// these formats, holds a K-index outside 0 to 9 or a time in the future, or
// when its newest value is older than `feedSpan`.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "spaceweather/Time.h"

namespace spaceweather {

enum class KpFormat { Unknown, NoaaArrays, NoaaObjects, NoaaOneMinute, DailyIndices, GfzNowcast };

// The 3-hour interval of the planetary K-index.
constexpr UnixSeconds kpInterval = 3 * 3600;

struct KpValue {
    double kp = 0;        // 0 to 9
    UnixSeconds time = 0; // the time tag of the value (a 3-hour interval's start)
    // How long after `time` the value stands for: `kpInterval` for the
    // 3-hour feeds, 0 for the one-minute feed's estimate of its minute.
    UnixSeconds interval = 0;
};

// When the value's interval ends: its age counts from here, so that the
// value of the interval just ended (or still running) is new, not 3 h old.
inline UnixSeconds kpIntervalEnd(const KpValue& value) { return value.time + value.interval; }

struct KpRead {
    bool ok = false;
    KpValue value;
    KpFormat format = KpFormat::Unknown;
    std::string error;  // one line, when not ok
};

// A time up to this far ahead of `now` is still taken (clocks differ).
constexpr UnixSeconds futureTolerance = 15 * 60;
// The oldest a feed's newest value may be: a month, longer than any of the
// feeds reaches back. An older one is a feed that has stopped or a date
// that is wrong (a line dated 1901), never the present's.
constexpr UnixSeconds feedSpan = 31 * 24 * 3600;
// How far ahead of `now` a forecast may reach: a day, far beyond the
// aurora nowcast's hour.
constexpr UnixSeconds forecastReach = 24 * 3600;

KpRead readKpIndex(std::span<const std::uint8_t> bytes, UnixSeconds now);

// True when the bytes look like an HTML page (an error page served in place
// of the data), judged from their start.
bool looksLikeHtml(std::span<const std::uint8_t> bytes);

}  // namespace spaceweather
