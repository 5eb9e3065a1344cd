#include "features/SpotPage.h"

#include <cstdio>
#include <optional>
#include <string>

#include "display/Colours.h"
#include "spots/Band.h"
#include "spots/Classify.h"
#include "spots/SpotFiles.h"
#include "ui/Page.h"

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
    dxSquareColumn{42, 6}, classColumn{49, 6}, kmColumn{56, 5}, qtfColumn{62, 3}, homeKmColumn{67, 6}, homeBearingColumn{74, 3};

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

}  // namespace

void drawSpotPage(kernel::Program& program) {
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

    int shown = 0;
    for (const spots::Spot& spot : board.recent) {
        if (shown == spotPageRows) break;
        const int r = firstSpotRow + shown++;
        const std::optional<spots::SpotPath> path = spots::pathBetween(spot.spotterSquare, spot.dxSquare);
        std::optional<spots::SpotPath> fromHome;
        if (homeSet) fromHome = spots::pathFrom({home.latitude, home.longitude}, spot.dxSquare);
        printAt(screen, r, timeColumn, textColour, spots::timeText(spot));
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
    }
    if (shown == 0) {
        display::setTextPosition(screen, firstSpotRow, 1);
        display::setTextColor(screen, textColour, 0);
        display::printText(screen, "No spots yet.");
    }
    display::setTextPosition(screen, 25, 28);
    display::setTextColor(screen, titleColour, 0);
    display::printText(screen, "Press any key to return.");
    display::setTextColor(screen, textColour, 0);
}

void showSpotPage(kernel::Program& program) {
    ui::KeptScreen keeper(program.screen());
    drawSpotPage(program);
    ui::waitForPageKey(program, 0);
}

kernel::Feature spotPageEntry() {
    return {
        .menuLetters = "Dd",
        // Not on the help page, which is full: --help, README and the
        // manual page name the key.
        .handler = showSpotPage,
        .usageKeys = "D",
        .usageText = "the spot page: the last spots, newest first, with their class and the course from F7's location",
    };
}

}  // namespace features
