// NOAA's planetary K-index forecast: three-hour slots over a few days back
// and three days ahead, each observed, estimated or predicted. Read from the
// bytes alone and recognised from the content:
//   - SWPC noaa-planetary-k-index-forecast.json as an array of arrays (a
//     header row naming "time_tag", "kp", "observed", values as strings) or
//     as an array of objects with the same names ("kp" a number or null);
//   - SWPC 3-day-forecast.txt: the "NOAA Kp index breakdown" table (a row of
//     dates, then a row per slot, "00-03UT  3.67  2.67  2.67", a value
//     perhaps followed by its storm level "(G1)"), the year from ":Issued:".
//     The text does not say which values were seen: the slots that began
//     before its issue time are taken as estimated, the rest as predicted.
// A row that cannot stand in the timeline is skipped and counted: a time
// that is not readable or not a slot's start (00, 03, ... 21 UTC), a
// missing, null or non-numeric K-index (NaN included) or one outside 0 to 9,
// an unknown kind, an observed or estimated slot in the future, a second row
// for the same slot. Rows out of time order are put in order (counted), and
// missing slots between the first and the last are counted as gaps. A file
// is refused as a whole, with a one-line reason, when it is empty, an HTML
// page, not one of these formats, keeps no slot, or its newest slot is
// older than `feedSpan`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "spaceweather/KpIndex.h"

namespace spaceweather {

enum class KpForecastFormat { Unknown, NoaaArrays, NoaaObjects, ThreeDayText };
enum class KpSlotKind { Observed, Estimated, Predicted };

struct KpSlot {
    UnixSeconds start = 0;  // the slot's first second; it lasts `kpInterval`
    double kp = 0;          // 0 to 9
    KpSlotKind kind = KpSlotKind::Predicted;
};

struct KpForecast {
    std::vector<KpSlot> slots;  // in time order, one per start
    // The time the forecast speaks from: the start of its newest observed or
    // estimated slot (the JSON; its first slot when it has none), or its
    // issue time (the text).
    UnixSeconds asOf = 0;
};

struct KpForecastRead {
    bool ok = false;
    KpForecast forecast;
    KpForecastFormat format = KpForecastFormat::Unknown;
    std::size_t skipped = 0;     // rows left out
    std::string skippedWhy;      // "2 duplicates, 1 null": counts by reason, empty when none
    std::size_t outOfOrder = 0;  // rows that stood before an earlier one
    std::size_t gaps = 0;        // slots missing between the first and the last
    std::string error;           // one line, when not ok
};

KpForecastRead readKpForecast(std::span<const std::uint8_t> bytes, UnixSeconds now);

// "observed", "estimated", "predicted".
const char* slotKindName(KpSlotKind kind);

// The index of the slot holding `time`; SIZE_MAX when none does.
std::size_t slotAt(const KpForecast& forecast, UnixSeconds time);

}  // namespace spaceweather
