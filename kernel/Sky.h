// The sky as the program knows it: the latest K-index and the aurora oval
// from the space-weather sources (--kp, --aurora, the settings file). The
// sources are read apart from the program (a download runs in the
// background); what they deliver is posted as reports to a mailbox, and the
// program takes them at its key loop, so the window never waits.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kernel/Mailbox.h"
#include "spaceweather/AuroraOval.h"
#include "spaceweather/KpForecast.h"
#include "spaceweather/KpIndex.h"

namespace kernel {

// What one reading of the sources delivered.
struct SkyReport {
    std::optional<spaceweather::KpValue> kp;
    bool kpFromCache = false;
    spaceweather::UnixSeconds kpFetched = 0;  // when the value was fetched (cache) or read
    std::shared_ptr<const spaceweather::AuroraOval> aurora;
    std::vector<std::string> notices;  // one line each: what went wrong, the previous value kept
    // The outcome of this reading of each source: empty when it was read,
    // the reason (one short line) when it failed, nothing when it was not
    // read (the cached value at start-up).
    std::optional<std::string> kpFailure;
    std::optional<std::string> auroraFailure;
    std::shared_ptr<const spaceweather::KpForecast> forecast;
    std::optional<std::string> forecastFailure;
};

using SkyMailbox = Mailbox<SkyReport>;

inline void postSkyReport(SkyMailbox& mailbox, SkyReport report) { postReport(mailbox, std::move(report)); }
inline std::vector<SkyReport> takeSkyReports(SkyMailbox& mailbox) { return takeReports(mailbox); }

// A K-index older than this (counted from the end of its interval) is shown
// as stale.
constexpr spaceweather::UnixSeconds kpStaleAfter = 6 * 3600;
// An aurora oval whose forecast time lies this far behind the present is
// shown as stale: SWPC makes a new one every few minutes, each for about
// half an hour to an hour ahead.
constexpr spaceweather::UnixSeconds auroraStaleAfter = 3600;

struct Sky {
    bool kpSource = false;      // a K-index source is configured: the read-out is shown
    bool auroraSource = false;  // an aurora source is configured
    std::optional<spaceweather::KpValue> kp;
    bool kpFromCache = false;
    std::shared_ptr<const spaceweather::AuroraOval> aurora;
    // Why the latest reading of a source failed; empty while it reads well.
    std::string kpFailure;
    std::string auroraFailure;
    bool auroraShown = false;             // the overlay is on the map
    std::vector<std::uint32_t> overlayPixels;  // the screen pixels the overlay drew
    // The present as given on the command line (--now), for repeatable
    // scripts; else the real clock.
    std::optional<spaceweather::UnixSeconds> fixedNow;
    // The K-index forecast (--kp-forecast) and the slot chosen in it with
    // [ and ] (or --at): F4's offer and the read-out follow the chosen slot;
    // without one, the present value.
    bool forecastSource = false;
    std::shared_ptr<const spaceweather::KpForecast> forecast;
    std::string forecastFailure;
    std::optional<spaceweather::UnixSeconds> slotStart;
    // --at: the time whose slot is chosen when the forecast comes.
    std::optional<spaceweather::UnixSeconds> pendingAt;
    std::shared_ptr<SkyMailbox> mailbox;  // null without sources
    std::string shownReadout;             // the read-out as last printed
};

spaceweather::UnixSeconds skyNow(const Sky& sky);

// With a slot chosen: its K-index and kind, "Kp 5.33 pred", "Kp 4.33 est",
// "Kp 4.00 obs" (compact "Kp5.3 pred"). Otherwise
// "Kp 4.33 35m": the value and its age (from the end of its interval); a
// stale one ends in "!"; "Kp --" before any value came. While the latest
// reading of the source failed, a "?" stands in the read-out's last column
// (12) instead: "Kp 4.33 1h  ?" is cut to "Kp 4.33 1h ?". Compact, for a row
// shared with the field model's label: "Kp4.3 35m", a stale one "Kp4.3 old",
// one of a failing source "Kp4.3 err".
std::string kpReadout(const Sky& sky, bool compact = false);

// The aurora oval's line: "Aurora 2026-05-28 01:35 UTC", then " old" when
// stale and " ?" while the latest reading of its source failed.
std::string auroraCaption(const Sky& sky);

// True when row 1 carries the K-index read-out: a K-index or a forecast
// source is configured.
bool kpReadoutShown(const Sky& sky);

// The chosen slot of the forecast; null when none is chosen (or it has
// gone from a newer forecast).
const spaceweather::KpSlot* chosenSlot(const Sky& sky);

// A forecast older than the present value: the interval it speaks from
// (its newest observed or estimated slot, or its issue) ended before the
// present value's time.
bool forecastStale(const Sky& sky);

// One slot earlier (`step` -1) or later (+1). Without a chosen slot the
// step starts from the slot holding the present (before the first or
// after the last slot: from that end). False, nothing changed, past either
// end or without a forecast.
bool stepSlot(Sky& sky, int step);

// Chooses the slot holding `time`; false when the forecast has none.
bool chooseSlotAt(Sky& sky, spaceweather::UnixSeconds time);

// The chosen slot on row 1's left (40 columns at most): its date and hours
// in UTC, whether it is past, now or ahead, its K-index and kind, and "old"
// when the forecast is stale: "05-28 03-06Z ahead Kp 5.33 predicted".
std::string slotLine(const Sky& sky);

// For the captioned picture: "Forecast slot 2026-05-28 03:00 UTC, 3 h:
// Kp 5.33 predicted"; empty without a chosen slot.
std::string slotCaption(const Sky& sky);

// The K-index F4 offers: the nearest whole K-index when it is one F4 draws
// (3 to 9), else empty.
std::string kpDefaultAnswer(const Sky& sky);

}  // namespace kernel
