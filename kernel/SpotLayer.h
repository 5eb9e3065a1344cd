// The spot layer: the spots of the last minutes placed as the scatter that
// carried them (spotgeo/SpotGeometry.h) and drawn over the map. The
// placing runs on a worker thread of its own, newest spot first, so that a
// burst of spots or an FAI spot's search never holds up the window; the
// key loop takes what is placed and draws it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scatter/DipTable.h"
#include "spaceweather/Time.h"
#include "spotgeo/SpotGeometry.h"
#include "spots/Spot.h"

namespace kernel {

// How long a spot stays on the layer by default (--spot-age), minutes.
constexpr int defaultSpotAgeMinutes = 30;
constexpr int longestSpotAgeMinutes = 24 * 60;

// A spot's age at `now`, minutes: from its date and time where it has both,
// from its time of day alone (taken as the last such time up to now)
// otherwise, 0 without a time.
long spotAgeMinutes(const spots::Spot& spot, spaceweather::UnixSeconds now);

// What makes two spots the same on the layer: the class, both squares and
// the heading. A repeat is drawn once, as young as its newest report.
std::string spotLayerKey(const spots::Spot& spot);

// The worker's side: jobs in, placements out, under one mutex.
struct SpotPlacer {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<std::string, spots::Spot>> jobs;  // newest first
    std::vector<std::pair<std::string, std::shared_ptr<const spotgeo::PlacedSpot>>> done;
    bool stop = false;
    // The worker's own copies: the table model's refined cell is changed by
    // every look-up, so it shares none with the program.
    scatter::DipTable table;
    scatter::DipCell cell;
    spotgeo::PlaceOptions options;
    std::thread worker;
    ~SpotPlacer();
};

// Starts a placer with `options` (its table model, if any, turned onto the
// placer's own copy of `table`): with a worker thread, or without one
// (`worker` false, and always in the browser build: placeWaitingNow places).
std::unique_ptr<SpotPlacer> startSpotPlacer(const spotgeo::PlaceOptions& options, const scatter::DipTable& table,
                                            bool worker);
// Asks for these spots (key and spot, newest first) to be placed, instead of
// whatever was still waiting.
void askPlacements(SpotPlacer& placer, std::vector<std::pair<std::string, spots::Spot>> jobs);
std::vector<std::pair<std::string, std::shared_ptr<const spotgeo::PlacedSpot>>> takePlacements(SpotPlacer& placer);
// Places the waiting spots on the calling thread until none waits (a
// script's run, and the benchmarks: the same pictures every run).
void placeWaitingNow(SpotPlacer& placer);

// How many spots the layer keeps (newest first; the oldest go first): more
// than the board's list, so that a busy hour stays on the map.
constexpr std::size_t spotLayerKept = 2000;

struct SpotLayer {
    bool shown = false;
    // The spots heard, newest first, taken from the board as they come
    // (the board keeps fewer), and the board's count when last taken.
    std::deque<spots::Spot> spots;
    long heardTaken = 0;
    int ageMinutes = defaultSpotAgeMinutes;  // --spot-age
    // The placements by key, and the conditions they were made under
    // (K-index, height, map, field model): when those change all are made again.
    std::map<std::string, std::shared_ptr<const spotgeo::PlacedSpot>> placed;
    std::string placedUnder;
    std::unique_ptr<SpotPlacer> placer;
    long heardAsked = -1;  // the board's count when the placements were last asked for
    long minuteDrawn = -1;  // the minute (of the present) the layer was drawn at
    bool redraw = false;    // placements came since the layer was drawn
    bool waitForPlacing = false;  // a script's run: places on the key loop's thread
    // What each placement draws on the view (screen pixel, colour; a colour
    // with 0x80 never fades), made under pixelsUnder (the view and
    // conditions).
    std::map<std::string, std::vector<std::pair<std::uint32_t, std::uint8_t>>> pixelsOf;
    std::string pixelsUnder;
    // The overlap of the AU regions shown, kept as they come and go: the
    // placements counted in `density` by key, the counts, the screen pixels
    // the overlap's pattern can draw with each one's cell (made once for the
    // view, when there is first an overlap to draw), and the overlap's pixels
    // as the counts give them now.
    std::map<std::string, std::shared_ptr<const spotgeo::PlacedSpot>> densityOf;
    spotgeo::DensityGrid density;
    std::vector<std::pair<std::uint32_t, std::int32_t>> densityCellOfPixel;
    bool densityCellsMapped = false;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> densityPixels;
    // The pixels the layer drew and what was under them.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> drawn;
};

// Lets go of what the layer keeps of its drawing (the pixels of each
// placement, the overlap): all is made again at the next draw.
void forgetSpotLayerPixels(SpotLayer& layer);

// Takes the spots the board heard since the last call into the layer's own
// list (at most those the board still holds), dropping the oldest past
// spotLayerKept.
struct SpotBoard;
void takeNewSpots(SpotLayer& layer, const SpotBoard& board);

// A spot the layer shows at `now`: younger than its window and placed, each
// key once, at its youngest report. What the exports write; the same rule
// as the drawing's (ui/SpotLayerView.cpp).
struct ShownSpot {
    const std::string* key = nullptr;   // the layer's
    const spots::Spot* spot = nullptr;  // the newest report of the key, the layer's
    std::shared_ptr<const spotgeo::PlacedSpot> placed;
    long ageMinutes = 0;
};
// Newest first; the pointers are good until the layer changes.
std::vector<ShownSpot> shownSpots(const SpotLayer& layer, spaceweather::UnixSeconds now);

}  // namespace kernel
