#include "features/FaiPath.h"

#include <string>

#include "ui/LocationEntry.h"
#include "ui/MapView.h"
#include "display/PrintFormatted.h"
#include "ui/ScatterDrawing.h"
#include "scatter/AreaSearch.h"
#include "scatter/Constants.h"
#include "ui/Menu.h"

namespace features {

namespace {

constexpr char escapeKey = '\x1b';

void nameThePicture(kernel::ProgramState& state) {
    if (state.pictureBaseName == "F-A") {
        state.pictureBaseName = state.stations[0].gridSquare.substr(0, 4) + state.stations[1].gridSquare.substr(0, 4);
    } else {
        state.pictureBaseName = "F-A";
    }
}

void printResult(display::Screen& screen, int row, const scatter::StationRecord& station,
                 const scatter::StationView& view) {
    display::setTextPosition(screen, row, 1);
    display::printFormatted(screen, "\\    \\ bearing to scatterer: ###\xF8 El. = ##\xF8 @ #### km.",
                             {station.gridSquare, double(view.bearing) * scatter::radToDeg,
                              double(view.elevation) * scatter::radToDeg, double(view.angle.slantRange)},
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

        const scatter::ScattererView view = scatter::viewScatterer(
            latitude, longitude, state.stations[0], state.stations[1], state.scatterGeometry, ui::fieldModelOf(state));
        state.scatterPoint = view.point;
        formats::ResultScatterer clicked{formats::ResultPoint{latitude, longitude}, view.delta, view.reflects, {}};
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
        if (!gridSquare.empty()) state.results.scatterers.push_back(clicked);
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
