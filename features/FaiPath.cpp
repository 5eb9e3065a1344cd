#include "features/FaiPath.h"

#include <cmath>
#include <string>

#include "ui/LocationEntry.h"
#include "geodesy/Constants.h"
#include "geodesy/SphericalGeometry.h"
#include "ui/MapView.h"
#include "display/PrintFormatted.h"
#include "ui/ScatterDrawing.h"
#include "scatter/Constants.h"
#include "scatter/FieldGeometry.h"
#include "ui/Menu.h"

namespace features {

namespace {

constexpr char escapeKey = '\x1b';
// The reflection condition for a clicked scatterer: |delta| below half a degree.
constexpr float resultDelta = 0.5f;

geodesy::GeoPoint mapFormOf(const scatter::StationRecord& station) { return {station.latitude, station.longitude}; }

void nameThePicture(kernel::ProgramState& state) {
    if (state.pictureBaseName == "F-A") {
        state.pictureBaseName = state.stations[0].gridSquare.substr(0, 4) + state.stations[1].gridSquare.substr(0, 4);
    } else {
        state.pictureBaseName = "F-A";
    }
}

struct StationView {
    scatter::FieldAngle angle;
    float bearing = 0;    // radians from north
    float elevation = 0;  // radians above the horizon
};

StationView viewFrom(const kernel::ProgramState& state, const scatter::StationRecord& station, float scattererLat,
                     float scattererLon) {
    StationView view;
    view.angle = scatter::fieldAngle(geodesy::westRadianOf(mapFormOf(station)), state.scatterPoint,
                                     state.scatterGeometry.height);
    const geodesy::GeoPoint from = geodesy::radianOf(mapFormOf(station));
    const geodesy::GeoPoint to = geodesy::radianOf({scattererLat, scattererLon});
    view.bearing = geodesy::bearingAndDistance(from.latitude, from.longitude, to.latitude, to.longitude).bearing;
    const double h = state.scatterGeometry.height;
    const double r = view.angle.slantRange;
    const auto x = static_cast<float>((r * r - double(scatter::twiceEarthRadiusKm) * h - h * h) /
                                      (double(scatter::twiceEarthRadiusKm) * r));
    view.elevation = static_cast<float>(geodesy::arccos(x) - geodesy::halfPiDouble);
    return view;
}

void printResult(display::Screen& screen, int row, const scatter::StationRecord& station, const StationView& view) {
    display::setTextPosition(screen, row, 1);
    display::printFormatted(screen, "\\    \\ bearing to scatterer: ###\xF8 El. = ##\xF8 @ #### km.",
                             {station.gridSquare, double(view.bearing) * geodesy::radToDeg,
                              double(view.elevation) * geodesy::radToDeg, double(view.angle.slantRange)},
                             false);
}

void scattererLoop(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    display::Screen& screen = program.screen();
    state.analysisRunning = true;
    display::setTextPosition(screen, 20, 53);
    display::printText(screen, "Click on Scatterer Location");
    display::setTextPosition(screen, 25, 49);
    display::printText(screen, "Click Right Mouse Button to Exit");
    kernel::mouseShow(program);
    for (;;) {
        const std::string key = kernel::pollKey(program);
        float latitude = 0, longitude = 0;
        std::string gridSquare;
        int pixelX = 0, pixelY = 0;
        ui::trackLocation(program, latitude, longitude, gridSquare, &pixelX, &pixelY);
        if (state.fieldModel == scatter::FieldModelKind::Exact) {
            // The position the map view draws the clicked pixel at (where the
            // search evaluated it), so that a click on a mark gives its lines.
            const map::ViewPosition drawn = map::viewPixelToGeo(state.mapFrame, pixelX, pixelY);
            latitude = static_cast<float>(drawn.latitude);
            longitude = static_cast<float>(drawn.longitude);
        }

        state.scatterPoint.ground = geodesy::westRadianOf({latitude, longitude});
        state.scatterPoint.field =
            scatter::fieldDirectionAt(ui::fieldModelOf(state), latitude, longitude, state.scatterGeometry.height);
        const StationView view1 = viewFrom(state, state.stations[0], latitude, longitude);
        const StationView view2 = viewFrom(state, state.stations[1], latitude, longitude);
        const auto delta = static_cast<float>((90.0 - double(view1.angle.alpha) * geodesy::radToDeg) +
                                              (90.0 - double(view2.angle.alpha) * geodesy::radToDeg));
        const auto limit = static_cast<float>(state.scatterGeometry.maxPathLength / 2.0);
        if (std::fabs(delta) < resultDelta && view1.angle.slantRange < limit && view2.angle.slantRange < limit) {
            printResult(screen, 21, state.stations[0], view1);
            printResult(screen, 22, state.stations[1], view2);
        } else {
            const std::string blanks(display::textColumns, ' ');
            display::setTextPosition(screen, 21, 1);
            display::printText(screen, blanks);
            display::setTextPosition(screen, 22, 1);
            display::printText(screen, blanks);
        }
        if ((key.size() == 1 && key[0] == escapeKey) || gridSquare.empty()) break;
    }
}

}  // namespace

void analyseFaiPath(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    display::Screen& screen = program.screen();
    state.analysisRunning = true;
    ui::askLocation(program, ui::EntryFor::FirstStation);
    ui::askLocation(program, ui::EntryFor::SecondStation);
    nameThePicture(state);

    display::setTextColor(screen, 7, 0);
    ui::clearPromptRows(program);
    if (state.pointerShown && state.mousePresent) kernel::mouseHide(program);
    display::setTextPosition(screen, 1, 1);
    display::printText(screen, std::string(40, ' '));
    display::setTextPosition(screen, 20, 1);
    display::printFormatted(screen, "Grid Squares: & and &", {state.stations[0].gridSquare, state.stations[1].gridSquare},
                             false);
    const bool found = ui::searchScatterArea(program);

    if (found && state.mousePresent) scattererLoop(program);

    if (state.pointerShown) kernel::mouseHide(program);
    ui::clearPromptRows(program);
    ui::drawMainMenu(program);
    kernel::returnToMenu();
}

}  // namespace features
