#include "features/SpotPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <optional>
#include <string>

#include "display/Colours.h"
#include "spots/Band.h"
#include "spots/Classify.h"
#include "spots/SpotFiles.h"
#include "features/Rotator.h"
#include "geodesy/SphericalGeometry.h"
#include "platform/Keys.h"
#include "spotgeo/SpotGeometry.h"
#include "ui/Page.h"
#include "ui/SpotLayerView.h"

namespace features {

namespace {

constexpr int titleColour = 15;
constexpr int headingColour = 14;
constexpr int textColour = 7;
constexpr int auroraColour = 10;  // a class the page picks out: aurora in green
constexpr int firstSpotRow = 4;

// Each column's start (1-based) and width.
struct Column {
    int col;
    std::size_t width;
};
constexpr Column timeColumn{1, 5}, bandColumn{7, 5}, spotterColumn{13, 10}, spotterSquareColumn{24, 6}, dxColumn{31, 10},
    dxSquareColumn{42, 6}, classColumn{49, 6}, kmColumn{56, 5}, qtfColumn{62, 3}, homeKmColumn{67, 6}, homeBearingColumn{74, 3},
    aimColumn{78, 3};
constexpr int selectedColour = 14;  // the chosen spot's time: what R aims at

void printAt(display::Screen& screen, int row, const Column& column, int colour, std::string text) {
    if (text.size() > column.width) text.resize(column.width);
    display::setTextPosition(screen, row, column.col);
    display::setTextColor(screen, colour, 0);
    display::printText(screen, text);
}

std::string whole(float value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
    return buffer;
}

std::string orDash(const std::string& text) { return text.empty() ? "-" : text; }


// Where each spot of the page was reflected (map form), where that is known:
// the AU region's centre computed here (a region costs a fraction of a
// second: the page holds at most twenty), an Es spot's midpoint, an FAI
// spot's marks where the spot layer has placed them.
std::vector<std::optional<geodesy::GeoPoint>> reflectionCentres(kernel::Program& program) {
    std::vector<std::optional<geodesy::GeoPoint>> centres;
    spotgeo::PlaceOptions options = ui::spotPlaceOptions(program);
    options.faiMarks = false;
    const bool layerCurrent = program.spotLayer.placedUnder == ui::spotPlacingConditions(program);
    for (const spots::Spot& spot : program.spots.recent) {
        if (static_cast<int>(centres.size()) == spotPageRows) break;
        const auto found = layerCurrent ? program.spotLayer.placed.find(kernel::spotLayerKey(spot)) : program.spotLayer.placed.end();
        if (found != program.spotLayer.placed.end()) {
            centres.push_back(spotgeo::reflectionCentre(*found->second));
        } else {
            centres.push_back(spotgeo::reflectionCentre(spotgeo::placeSpot(spot, options)));
        }
    }
    return centres;
}

std::string degreesText(float value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    return buffer;
}

void drawPage(kernel::Program& program, int selected, const std::vector<std::optional<geodesy::GeoPoint>>& centres);

}  // namespace

void drawSpotPage(kernel::Program& program) { drawPage(program, -1, {}); }

namespace {

void drawPage(kernel::Program& program, int selected, const std::vector<std::optional<geodesy::GeoPoint>>& centres) {
    display::Screen& screen = program.screen();
    display::resetViewport(screen);
    display::resetWorldWindow(screen);
    display::clearScreen(screen);
    const kernel::SpotBoard& board = program.spots;
    display::setTextPosition(screen, 1, 1);
    display::setTextColor(screen, titleColour, 0);
    display::printText(screen, "Spots, newest first");
    display::setTextPosition(screen, 1, 25);
    display::setTextColor(screen, textColour, 0);
    std::string status = board.mailbox ? kernel::spotStatus(board) : "no spot source (--spots, --cluster, ...)";
    if (status.size() > 56) status.resize(56);
    display::printText(screen, status);

    const geodesy::GeoPoint& home = program.state.userLocation;
    const bool homeSet = home.latitude != 0 || home.longitude != 0;
    const int row = 3;
    printAt(screen, row, timeColumn, headingColour, "UTC");
    printAt(screen, row, bandColumn, headingColour, "Band");
    printAt(screen, row, spotterColumn, headingColour, "Spotter");
    printAt(screen, row, spotterSquareColumn, headingColour, "Square");
    printAt(screen, row, dxColumn, headingColour, "Heard");
    printAt(screen, row, dxSquareColumn, headingColour, "Square");
    printAt(screen, row, classColumn, headingColour, "Class");
    printAt(screen, row, kmColumn, headingColour, "km");
    printAt(screen, row, qtfColumn, headingColour, "QTF");
    printAt(screen, row, homeKmColumn, headingColour, homeSet ? "You km" : "F7 for");
    printAt(screen, row, homeBearingColumn, headingColour, homeSet ? "brg" : "you");
    if (homeSet) printAt(screen, row, aimColumn, headingColour, "Aim");

    int shown = 0;
    for (const spots::Spot& spot : board.recent) {
        if (shown == spotPageRows) break;
        const int r = firstSpotRow + shown++;
        const std::optional<spots::SpotPath> path = spots::pathBetween(spot.spotterSquare, spot.dxSquare);
        std::optional<spots::SpotPath> fromHome;
        if (homeSet) fromHome = spots::pathFrom({home.latitude, home.longitude}, spot.dxSquare);
        const std::size_t at = static_cast<std::size_t>(shown - 1);
        const std::optional<geodesy::GeoPoint> centre = at < centres.size() ? centres[at] : std::nullopt;
        printAt(screen, r, timeColumn, shown - 1 == selected ? selectedColour : textColour, spots::timeText(spot));
        printAt(screen, r, bandColumn, textColour, spots::bandName(spot.band));
        printAt(screen, r, spotterColumn, textColour, orDash(spot.spotter));
        printAt(screen, r, spotterSquareColumn, textColour, orDash(spot.spotterSquare));
        printAt(screen, r, dxColumn, textColour, spot.dx);
        printAt(screen, r, dxSquareColumn, textColour, orDash(spot.dxSquare));
        printAt(screen, r, classColumn, spot.propagation == spots::Propagation::Aurora ? auroraColour : textColour,
                spots::className(spot));
        printAt(screen, r, kmColumn, textColour, path ? whole(path->distanceKm) : "-");
        printAt(screen, r, qtfColumn, textColour, spot.headingDeg ? whole(*spot.headingDeg) : "-");
        printAt(screen, r, homeKmColumn, textColour, fromHome ? whole(fromHome->distanceKm) : "-");
        printAt(screen, r, homeBearingColumn, textColour, fromHome ? whole(fromHome->bearingDeg) : "-");
        // The heading R turns to: the reflection's centre from F7's location.
        if (homeSet && !centres.empty()) {
            std::string aim = "-";
            if (centre) {
                const geodesy::GeoPoint from = geodesy::radianOf(home), to = geodesy::radianOf(*centre);
                const float bearing = geodesy::bearingAndDistance(from.latitude, from.longitude, to.latitude, to.longitude).bearing;
                aim = whole(static_cast<float>(std::fmod(double(bearing) * geodesy::radToDeg + 360.0, 360.0)));
                if (aim == "360") aim = "0";
            }
            printAt(screen, r, aimColumn, textColour, aim);
        }
        if (shown - 1 == selected) {
            display::setTextPosition(screen, 24, 1);
            display::setTextColor(screen, textColour, 0);
            display::printText(screen, centre ? spot.dx + " " + spots::className(spot) + " reflected near " +
                                                    degreesText(centre->latitude) + " " + degreesText(centre->longitude)
                                              : spot.dx + " " + spots::className(spot) + ": no reflection point");
        }
    }
    if (shown == 0) {
        display::setTextPosition(screen, firstSpotRow, 1);
        display::setTextColor(screen, textColour, 0);
        display::printText(screen, "No spots yet.");
    }
    display::setTextPosition(screen, 25, 28);
    display::setTextColor(screen, titleColour, 0);
    display::printText(screen, "Press any key to return.");
    if (selected >= 0) {
        display::setTextPosition(screen, 25, 53);
        display::setTextColor(screen, textColour, 0);
        display::printText(screen, "Up/Down a spot, R aims at it");
    }
    display::setTextColor(screen, textColour, 0);
}

}  // namespace

void showSpotPage(kernel::Program& program) {
    ui::KeptScreen keeper(program.screen());
    const std::vector<std::optional<geodesy::GeoPoint>> centres = reflectionCentres(program);
    const int count = static_cast<int>(centres.size());
    int selected = 0;
    for (;;) {
        drawPage(program, count > 0 ? selected : -1, centres);
        const std::string key = ui::nextPageKey(program, 0);
        if (key == platform::keyText(platform::NamedKey::Up)) {
            selected = std::max(0, selected - 1);
        } else if (key == platform::keyText(platform::NamedKey::Down)) {
            selected = std::min(count - 1, selected + 1);
        } else if ((key == "R" || key == "r") && count > 0) {
            // The page stays; the rotator's notice, if any, on row 21.
            if (const auto& centre = centres[static_cast<std::size_t>(selected)])
                aimRotatorAt(program, centre->latitude, centre->longitude);
        } else {
            return;
        }
    }
}

kernel::Feature spotPageEntry() {
    return {
        .menuLetters = "Dd",
        // Not on the help page, which is full: --help, README and the
        // manual page name the key.
        .handler = showSpotPage,
        .usageKeys = "D",
        .usageText = "the spot page: the last spots, newest first, with their class, the course from F7's location and the\n"
                     "heading of their reflection point; Up and Down choose one, R aims the rotator at it",
    };
}

}  // namespace features
