// One run of the program: its state, the machine it runs on, and the event
// model by which function keys reach their handlers.
//
// Function keys are events. A press is queued by the front end; its handler
// runs at the next step boundary of whatever is running (the key loop, an
// analysis's loops, a wait for a click), like a call in the middle of that
// work. A handler ends in one of three ways: it returns (the interrupted work
// resumes), it throws ReturnToMenu (the interrupted work is abandoned and the
// menu is drawn again), or, after a failed picture export, it throws
// ContinueAtKeyLoop. EndProgram ends the run from anywhere.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "base/SavedSettings.h"
#include "kernel/Alerts.h"
#include "platform/Platform.h"
#include "kernel/Feature.h"
#include "kernel/LiveLayer.h"
#include "kernel/ProgramState.h"
#include "kernel/RotatorState.h"
#include "kernel/Sky.h"
#include "kernel/SpotBoard.h"
#include "kernel/SpotLayer.h"
#include "map/Atlas.h"
#include "map/Rasterise.h"

namespace kernel {

// F10: ends a typed entry, a wait for an entry and a running analysis; at
// the menu, the program.
constexpr int endKey = 10;

// Abandons the interrupted work; the run continues at the menu's re-entry
// point (status line, menu, key loop).
struct ReturnToMenu {};
// Abandons the interrupted work; the run continues at the key loop without
// redrawing the status line or the menu.
struct ContinueAtKeyLoop {};
// Ends the program with this exit status.
struct EndProgram {
    int status = 0;
};

// The field model asked for on the command line (--field, --epoch).
struct FieldRequest {
    bool kindGiven = false;
    scatter::FieldModelKind kind = scatter::FieldModelKind::Table;
    bool epochGiven = false;
    double epoch = scatter::firstEpoch;  // decimal year
    // --shade: F2 shades the expected echo loss (exact model), as G turns on.
    bool lossShading = false;
};

// --azimuthal [GRID] [--radius KM]: the run starts in the azimuthal view,
// about GRID's centre or (none given) the user's remembered location.
struct AzimuthalStart {
    bool given = false;
    bool centreGiven = false;
    double latitudeDeg = 0, longitudeDeg = 0;  // map form
    double radiusKm = map::azimuthalDefaultRadiusKm;
};

// A map made from the world atlas instead of read from a map file: --frame,
// --centre, or a region's name with no map file of that name. The command
// line reads the atlas before the run, so that a missing or damaged one is
// refused there.
struct MapRequest {
    bool fromAtlas = false;
    map::MapRect rect;
    std::string name;  // the region's name or "FRAME", upper-cased: the data file named in messages
    std::shared_ptr<const map::Atlas> atlas;
    AzimuthalStart azimuthal;
};

struct Program {
    explicit Program(platform::Platform& platform) : platform(platform) {}
    Program(platform::Platform& platform, FieldRequest request) : platform(platform), fieldRequest(request) {}


    platform::Platform& platform;  // the machine: one of the front ends
    FieldRequest fieldRequest;
    MapRequest mapRequest;
    ProgramState state;
    // The antenna rotator (--rotator); not configured, nothing of it runs.
    RotatorState rotator;
    // The program's features (app/FeatureTable), set before the run starts.
    FeatureTable features;
    // The K-index and the aurora oval of the space-weather sources; kept
    // over the start-up's reset of the state.
    Sky sky;
    SpotBoard spots;  // the spot sources' reports; empty without sources
    // What is news (a spot near the user, the K-index past a level) and
    // what has been said (kernel/Alerts.h).
    AlertState alerts;
    SpotLayer spotLayer;  // the spots drawn on the map (O)
    // Which function keys' handlers are running now (index 1..maxFunctionKey):
    // a key never interrupts its own handler.
    std::array<bool, platform::maxFunctionKey + 1> handlerRunning{};
    // Live mode's result for the pointer, drawn over the fixed screen during
    // a pick (ui/LocationEntry); taken away before any handler runs, so that
    // handlers (F6's picture above all) see only what was fixed.
    LiveLayer live;
    // The settings remembered from the last run (app/SavedState.h), taken
    // at start-up after the map; none in a script run without --state.
    std::optional<base::SavedSettings> remembered;

    display::Screen& screen() { return platform.screen; }
};

// A step boundary: takes the input that has arrived and runs the handler of
// every function key pressed meanwhile (but not one whose handler is running).
// While a live result is being drawn it passes nothing: the drawing takes a
// frame at most, and the pick that asked for it takes the input afterwards.
void stepBoundary(Program& program);

// How many of the next step boundaries will certainly pass nothing: none
// while input waits to be taken, as many as the front end says its pump will
// take nothing (platform::Platform::quietPumps), and any number while a live
// result is drawn. A scan that passes a boundary per point counts them down
// instead of calling stepBoundary, and passes them all (passQuietSteps)
// before its next stepBoundary or when it ends; where the front end's pump
// would look at input, show the screen or run a script's next command, the
// scan calls stepBoundary as before.
long quietSteps(const Program& program);
void passQuietSteps(Program& program, long count);

// A pass of a wait for input (the key loop, a wait for a click): a step
// boundary, then the front end waits for input. Ends the program when input
// has ended for good (a finished script).
void waitStep(Program& program);
// The second half of waitStep: the front end waits for input.
void waitForInput(Program& program);

// The text of the next waiting key (see platform::pollKey).
std::string pollKey(Program& program);

// Reads a typed line; see platform::readLine. Function keys pressed while it
// is typed run at the step boundary right after Enter; F10 (endKey) ends the
// entry at once (`ended`, see platform::readLine). Ends the program when input has
// ended.
platform::Reply readLine(Program& program, std::string_view prompt, platform::ReplyKind kind,
                         std::string_view defaultAnswer = {});

// Marks a feature as waiting for an entry (a station, a scatterer, a K-index,
// a grid square) for as long as it waits: F10 meanwhile ends the wait
// (entryEnded) and with it the feature, instead of the program.
struct AwaitingEntry {
    ProgramState& state;
    explicit AwaitingEntry(ProgramState& s) : state(s) {
        state.awaitingEntry = true;
        state.entryEnded = false;
    }
    ~AwaitingEntry() { state.awaitingEntry = false; }
    AwaitingEntry(const AwaitingEntry&) = delete;
    AwaitingEntry& operator=(const AwaitingEntry&) = delete;
};

// Whether a feature runs (a function key's handler other than `exceptKey`, or
// a menu letter's feature): F10 then ends that feature, never the program.
bool featureRunning(const Program& program, int exceptKey);

// The three endings of a handler.
[[noreturn]] void returnToMenu();

// Takes a shown live result away (the fixed screen again).
void removeLiveResult(Program& program);

// Mouse driver calls that keep `pointerShown` in step.
void mouseShow(Program& program);
void mouseHide(Program& program);

}  // namespace kernel
