#include "features/FaiPath.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "features/ResultExport.h"
#include "ui/LocationEntry.h"
#include "ui/MapView.h"
#include "display/PrintFormatted.h"
#include "ui/ScatterDrawing.h"
#include "scatter/AreaSearch.h"
#include "scatter/BeyondFrame.h"
#include "scatter/Constants.h"
#include "ui/Menu.h"
#include "features/Rotator.h"
#include "platform/Keys.h"
#include "platform/Platform.h"

namespace features {

namespace {

using platform::escapeKey;

void nameThePicture(kernel::ProgramState& state) {
    if (state.pictureBaseName == "F-A") {
        state.pictureBaseName = state.stations[0].gridSquare.substr(0, 4) + state.stations[1].gridSquare.substr(0, 4);
    } else {
        state.pictureBaseName = "F-A";
    }
}

// A bearing (radians clockwise from north, 0 to 2 pi) in degrees for a
// whole-degree field: one that rounds to 360 is due north and is handed over
// as 0 (the field rounds as std::nearbyint does, halves to even).
double wholeDegreeBearing(float bearingRad) {
    const double degrees = double(bearingRad) * scatter::radToDeg;
    return std::nearbyint(degrees) >= 360 ? 0.0 : degrees;
}

void printResult(display::Screen& screen, int row, const scatter::StationRecord& station,
                 const scatter::StationView& view) {
    display::setTextPosition(screen, row, 1);
    const std::string format = std::string("\\    \\ bearing to scatterer: ###") + display::degreeSign + " El. = ##" +
                               display::degreeSign + " @ #### km.";
    display::printFormatted(screen, format,
                             {station.gridSquare, wholeDegreeBearing(view.bearing),
                              double(view.elevation) * scatter::radToDeg, double(view.angle.slantRange)},
                             false);
}

// How the clicks end, as the user does it there: on a touch screen a long
// press is the right button. Both fill the same 32 columns up to row 25's end.
std::string exitHint(const platform::Platform& platform) {
    constexpr std::string_view withMouse = "Click Right Mouse Button to Exit";
    constexpr std::string_view withFinger = "Touch and Hold to Exit";
    std::string hint(platform.touchPointer ? withFinger : withMouse);
    hint.resize(withMouse.size(), ' ');
    return hint;
}

// `marks`: the search's marks with the pixels they coloured.
void scattererLoop(kernel::Program& program, const std::vector<scatter::ScatterMark>& marks) {
    kernel::ProgramState& state = program.state;
    display::Screen& screen = program.screen();
    state.analysisRunning = true;
    display::setTextPosition(screen, 20, 53);
    display::printText(screen, "Click on Scatterer Location");
    display::setTextPosition(screen, 25, 49);
    display::printText(screen, exitHint(program.platform));
    kernel::mouseShow(program);
    // R turns the antenna to the scatterer whose lines are printed.
    float clickedLatitude = 0, clickedLongitude = 0;
    scatter::ScattererView clickedView;
    const auto rotatorKey = [&](const std::string& key) {
        rotatorKeyAtScatterer(program, key, clickedLatitude, clickedLongitude, clickedView);
    };
    for (;;) {
        const std::string key = kernel::pollKey(program);
        float latitude = 0, longitude = 0;
        std::string gridSquare;
        int pixelX = 0, pixelY = 0;
        ui::trackLocation(program, latitude, longitude, gridSquare, &pixelX, &pixelY, rotatorKey);
        // The point the pointer names when it reflects; on a marked pixel
        // where it does not, a point of that pixel where the condition
        // holds, so that a click on a mark gives its lines (both models).
        const scatter::PixelScatterer at =
            scatter::scattererAtClick(kernel::viewOf(state), pixelX, pixelY, latitude, longitude, marks, state.stations[0],
                                      state.stations[1], state.scatterGeometry, ui::fieldModelOf(state));
        latitude = static_cast<float>(at.latitude);
        longitude = static_cast<float>(at.longitude);
        const scatter::ScattererView& view = at.view;
        state.scatterPoint = view.point;
        formats::ResultScatterer clicked{formats::ResultPoint{latitude, longitude}, view.delta, view.reflects, {}};
        for (int i = 0; i < 2; ++i) {
            const scatter::StationView& from = i == 0 ? view.view0 : view.view1;
            clicked.sights[static_cast<std::size_t>(i)] =
                ui::resultSightOf(scatter::LineOfSight{from.bearing, from.elevation, from.angle.slantRange});
        }
        if (view.reflects) {
            printResult(screen, 21, state.stations[0], view.view0);
            printResult(screen, 22, state.stations[1], view.view1);
            clicked.lines = {display::textRow(screen, 21), display::textRow(screen, 22)};
            for (std::string& line : clicked.lines) line.erase(line.find_last_not_of(' ') + 1);
        } else {
            const std::string blanks(display::textColumns, ' ');
            display::setTextPosition(screen, 21, 1);
            display::printText(screen, blanks);
            display::setTextPosition(screen, 22, 1);
            display::printText(screen, blanks);
        }
        clickedLatitude = latitude, clickedLongitude = longitude, clickedView = view;
        rotatorKey(key);
        if (!gridSquare.empty()) state.results.scatterers.push_back(clicked);
        if ((key.size() == 1 && key[0] == escapeKey) || gridSquare.empty()) break;
    }
}

// Why the search marked nothing, on row 21 (under the menu's return, and
// clear of the menu's frame in a live result): the stations too far apart
// for a common region, the condition met in reach but beyond the map's edge
// (`lookBeyond`: a coarse scan of the reach, not at every move of a live
// pick), or no point within both reaches that meets the condition. The same
// words in both field models.
void sayWhyNothing(kernel::Program& program, bool lookBeyond) {
    kernel::ProgramState& state = program.state;
    const scatter::StationReaches reaches =
        scatter::stationReaches(state.stations[0], state.stations[1], state.scatterGeometry);
    display::Screen& screen = program.screen();
    display::setTextPosition(screen, 21, 1);
    if (!reaches.overlap) {
        const auto km = [](double value) { return std::to_string(std::lround(value)); };
        display::printText(screen, "No common scatter region: the stations are " + km(reaches.apartKm) +
                                       " km apart, over 2 x " + km(reaches.reachKm) + " km.");
        return;
    }
    if (lookBeyond) {
        const scatter::BeyondFrame beyond = scatter::conditionBeyondFrame(
            state.stations[0], state.stations[1], state.scatterGeometry, state.mapFrame, ui::fieldModelOf(state),
            [&program] {
                kernel::stepBoundary(program);
                return program.state.analysisRunning;
            });
        if (beyond.cells > 0) {
            display::setTextPosition(screen, 21, 1);
            display::printText(screen, std::string("Nowhere on this map; the condition is met beyond its ") +
                                           scatter::frameEdgeName(beyond.edge) + " edge: zoom out (-).");
            return;
        }
    }
    display::setTextPosition(screen, 21, 1);
    display::printText(screen, "No scatter point: the condition is met nowhere within reach of both stations.");
}

// A station as its record holds it: the grid square in a fixed field of 6
// characters.
scatter::StationRecord stationRecordOf(const ui::EntryResult& at) {
    std::string grid = at.gridSquare.substr(0, 6);
    grid.resize(6, ' ');
    return scatter::StationRecord{at.mapForm.latitude, at.mapForm.longitude, grid};
}

// Asks for one station and keeps it in the state's record, or ends F2 at a
// cancel. A cancelled pick leaves the record blank (where the pointer was,
// no grid square), so that no later feature takes it for a station; a
// cancelled typed entry (in mouse mode too) leaves the record as it was.
void takeStation(kernel::Program& program, ui::EntryFor who, const ui::LivePreview& preview = {}) {
    kernel::ProgramState& state = program.state;
    const ui::EntryResult entry = ui::askLocation(program, who, preview);
    if (!entry.cancelled || !entry.typed)
        state.stations[who == ui::EntryFor::FirstStation ? 0 : 1] = stationRecordOf(entry);
    if (entry.cancelled) ui::cancelEntry(program);
}

}  // namespace

void drawFaiAreaFor(kernel::Program& program, const ui::EntryResult& at) {
    program.state.stations[1] = stationRecordOf(at);
    // The search's own "No solution." is not shown live (row 22 would cross
    // the menu's frame): the reason stands on row 21, as after a click there.
    if (!ui::searchScatterArea(program)) sayWhyNothing(program, false);
}

void analyseFaiPath(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    display::Screen& screen = program.screen();
    state.analysisRunning = true;
    takeStation(program, ui::EntryFor::FirstStation);
    takeStation(program, ui::EntryFor::SecondStation, drawFaiAreaFor);
    nameThePicture(state);
    nameExports(state, {std::string_view(state.stations[0].gridSquare).substr(0, 4),
                        std::string_view(state.stations[1].gridSquare).substr(0, 4)});

    display::setTextColor(screen, display::textColour, display::backgroundColour);
    ui::clearPromptRows(program);
    if (state.pointerShown && state.mousePresent) kernel::mouseHide(program);
    display::setTextPosition(screen, 1, 1);
    display::printText(screen, std::string(40, ' '));
    display::setTextPosition(screen, 20, 1);
    display::printFormatted(screen, "Grid Squares: & and &", {state.stations[0].gridSquare, state.stations[1].gridSquare},
                             false);
    std::vector<scatter::ScatterMark> marks;
    const bool found = ui::searchScatterArea(program, &marks);

    if (found && state.mousePresent) scattererLoop(program, marks);

    if (state.pointerShown) kernel::mouseHide(program);
    ui::clearPromptRows(program);
    ui::drawMainMenu(program);
    // A search that ran to its end and found nothing says why.
    if (!found && state.analysisRunning) sayWhyNothing(program, true);
    kernel::returnToMenu();
}

kernel::Feature faiPathEntry() {
    return {
        .functionKey = 2,
        .menuText = "F2: FAI Path Analysis",
        .menuRow = 24,
        .menuCol = 2,
        .helpKey = "F2",
        .helpText = "FAI path of two stations",
        .legendKey = "F2",
        .legend = {kernel::LegendRow{
            "", {{ui::faiCloseColour, std::string("reflection condition within 0.25") + display::degreeSign}, {ui::faiMarkColour, std::string("within 0.75") + display::degreeSign}}}},
        .handler = analyseFaiPath,
        .usageKeys = "F2",
        .usageText = "FAI path analysis of two stations, then bearings to clicked scatterers",
    };
}

}  // namespace features
