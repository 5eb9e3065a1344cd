// Entering a position: typed as a grid square in keyboard mode, or clicked on
// the map with a live read-out of latitude, longitude and grid square.
#pragma once

#include <functional>
#include <string>

#include "geodesy/GeoPoint.h"
#include "kernel/Program.h"

namespace ui {

// Who asks, which decides the prompt, the click text and what a typed square
// may be.
enum class EntryFor {
    Scatterer,      // F1
    FirstStation,   // F2, station 1
    SecondStation,  // F2, station 2
    AuStation,      // F3 and F4
    UserLocation,   // F7
};

// The answer: a position, or the cancel. The entry stores nothing in the
// state; the feature that asked keeps what it needs.
struct EntryResult {
    // An empty typed entry, the right button, Esc or F10 while picking. A
    // cancelled pick still carries the pointer's last position (the grid
    // square empty); a cancelled typed entry carries nothing.
    bool cancelled = false;
    // Typed (in mouse mode too: a letter typed while a position is picked
    // turns that entry into a typed one), not picked.
    bool typed = false;
    geodesy::GeoPoint mapForm;       // degrees, longitude east positive
    geodesy::GeoPoint pointWestRad;  // latitude (radians), longitude (radians, WEST positive)
    // As picked, or as typed upper-cased: F2's stations keep 4 typed
    // characters as 4, the others have them completed with "MM" as the
    // conversion reads them.
    std::string gridSquare;
};

// Live mode's drawing of an analysis for a position under the pointer: what
// the feature would draw on the map after a pick there, the pick's marker
// already drawn. It runs with the state as the pick found it and may change
// it: the pick puts back the results record, the scatter point, the dip
// cell, the stations and the entry text afterwards, and takes the drawing
// away before the next one (kernel/LiveLayer.h).
using LivePreview = std::function<void(kernel::Program& program, const EntryResult& at)>;

// Asks for one position in the current mode and returns it, or the cancel
// (the feature then ends through cancelEntry). In mouse mode a letter typed
// while the pointer is awaited turns this entry into a typed one (the
// letter the first of the square, the prompt on row 20 in place of the
// click text); the mode stays. A typed square is read once:
// one of 4 or 6 characters off the map is refused with its reason and asked
// again (F7 takes a true grid square off the map); the conversion's codes
// table (state) moves on only with a square taken. Keyboard mode marks the
// answer at once (not for F3 and F4); a click marks its point.
// With `preview`, in live mode, a mouse pick shows the preview for the
// pointer's position at every move over the map.
EntryResult askLocation(kernel::Program& program, EntryFor who, const LivePreview& preview = {});

// One position by mouse click; the grid square comes back empty on a cancel.
// The position is written on every poll, so after a cancel it holds the last
// pointer position. With `typedLetter`, a letter typed meanwhile ends the
// pick too (the grid square empty), the letter given back there; without
// it, keys other than Esc are dropped.
void pickLocation(kernel::Program& program, float& latitude, float& longitude, std::string& gridSquare,
                  const LivePreview& preview = {}, std::string* typedLetter = nullptr);

// One live step: the preview for the pointer at screen pixel (x, y) drawn
// in place of the one shown before (a pick calls it when the pointer has
// moved; the benchmarks call it directly).
void showLiveResult(kernel::Program& program, const LivePreview& preview, int x, int y);

// One scatterer for F2's loop: as pickLocation, but no marker, Esc takes the
// point under the pointer, and the grid square comes back empty on the right
// button or when the analysis was stopped (F10). The screen pixel of the
// pointer goes to pixelX, pixelY when given. Every other key read while it
// waits (and "" on each pass without one) goes to onKey when given.
void trackLocation(kernel::Program& program, float& latitude, float& longitude, std::string& gridSquare,
                   int* pixelX = nullptr, int* pixelY = nullptr,
                   const std::function<void(const std::string&)>& onKey = {});

// At the menu: when the pointer has moved from `last` onto a place of the
// map, the read-out on row 1 shows the position and grid square there.
// `last` follows the pointer.
void followPointerAtMenu(kernel::Program& program, platform::MouseState& last);

// After a new frame (zoom, pan, Home): the read-out on row 1, when one is
// shown, names the position under the unmoved pointer on the new frame.
void readPointerOnNewFrame(kernel::Program& program);

// Ends a feature after a cancelled entry: the prompt rows cleared, the
// pointer hidden in mouse mode, back to the menu.
[[noreturn]] void cancelEntry(kernel::Program& program);

}  // namespace ui
