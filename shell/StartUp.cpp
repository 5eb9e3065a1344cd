#include "shell/StartUp.h"

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "geodesy/SphericalGeometry.h"
#include "map/MapFile.h"
#include "map/MapView.h"
#include "platform/Files.h"
#include "scatter/DipTable.h"
#include "shell/DataFiles.h"
#include "shell/ErrorHandler.h"
#include "shell/Menu.h"

namespace shell {

namespace {

constexpr int exitDataFileFault = 1;

struct TitleLine {
    int row;
    int colour;
    const char* text;
};

void showTitleScreen(platform::Screen& screen) {
    static const TitleLine lines[] = {
        {5, 12, "Quorvane"},
        {6, 12, "A program for the assessment of E-layer field-aligned propagation"},
        {8, 15, "Ver. 1.01"},
    };
    platform::clearScreen(screen);
    for (const TitleLine& line : lines) {
        const double length = std::string(line.text).size();
        // Centred: 40 - length / 2, an exact half going to the even neighbour.
        const int col = static_cast<int>(std::nearbyint(40.0 - length / 2.0));
        platform::setTextColor(screen, line.colour, 0);
        platform::setTextPosition(screen, line.row, col);
        platform::printText(screen, line.text);
    }
    platform::setTextColor(screen, 7, 0);
}

// 667 arc cosines from -1 to 1; the time they take tells the AU scans how
// fine a step this machine affords.
float timeTheMachine(platform::Platform& io) {
    const float before = io.secondsSinceMidnight();
    volatile float sink = 0;
    for (float x = -1.0f; x <= 1.0f; x = static_cast<float>(x + 0.003f)) sink = geodesy::arccos(x);
    (void)sink;
    return static_cast<float>(io.secondsSinceMidnight() - before);
}

[[noreturn]] void refuseDataFile(Program& program, int row, const std::string& message) {
    platform::Screen& screen = program.screen();
    program.io.beep();
    platform::setTextPosition(screen, row, 1);
    platform::setTextColor(screen, 4, 0);
    platform::printLine(screen, message);
    platform::setTextColor(screen, 7, 0);
    throw EndProgram{exitDataFileFault};
}

// Today's date as a decimal year, held to the field model's span.
double todaysEpoch() {
    const std::time_t now = std::time(nullptr);
    std::tm date{};
    if (gmtime_r(&now, &date) == nullptr) return scatter::firstEpoch;
    return scatter::epochOfDate(date.tm_year + 1900, date.tm_yday);
}

// The command line's choice; without one, a map wholly outside the dip
// table's area starts with the exact model (the table has nothing for it).
void chooseFieldModel(Program& program) {
    ProgramState& state = program.state;
    const FieldRequest& request = program.fieldRequest;
    state.fieldEpoch = request.epochGiven ? request.epoch : todaysEpoch();
    if (request.kindGiven) {
        state.fieldModel = request.kind;
    } else {
        const map::MapFrame& frame = state.mapFrame;
        const float south = std::fmin(frame.topLatitude, frame.bottomLatitude);
        const float north = std::fmax(frame.topLatitude, frame.bottomLatitude);
        const float west = std::fmin(frame.leftLongitude, frame.rightLongitude);
        const float east = std::fmax(frame.leftLongitude, frame.rightLongitude);
        // The table: 10 N to 65 N, 135 W to 55 W (east longitudes -135 to -55).
        const bool overlaps = south < 65.0f && north > 10.0f && west < -55.0f && east > -135.0f;
        state.fieldModel = overlaps ? scatter::FieldModelKind::Table : scatter::FieldModelKind::Exact;
    }
    state.fieldModelShown = state.fieldModel == scatter::FieldModelKind::Exact || request.kindGiven;
}

}  // namespace

void loadMapFile(Program& program) {
    ProgramState& state = program.state;
    state.dataFileName = map::mapFileName(platform::commandTail(program.io));
    const std::string path = findDataFile(program.io.dataFolders, state.dataFileName);
    std::vector<std::uint8_t> bytes;
    // Only a regular file is read, and only as far as a map can reach: a
    // folder, device or FIFO under the name reads as no bytes, an invalid map.
    const platform::FileRead read =
        path.empty() ? platform::FileRead{} : platform::readRegularFile(path, map::mapFileMaxBytes, bytes);
    if (read.status == platform::ReadStatus::Missing || read.status == platform::ReadStatus::Unreadable)
        handleError(program, errorFileNotFound);

    map::MapLoadResult loaded = map::parseMapFile(bytes);
    if (loaded.status != map::MapLoadStatus::Loaded) {
        platform::Screen& screen = program.screen();
        platform::setTextPosition(screen, 16, 1);
        platform::setTextColor(screen, 7, 0);
        platform::printLine(screen, "Invalid map file.");
        throw EndProgram{exitDataFileFault};
    }
    state.mapFrame = loaded.frame;
    state.mapPicture = std::move(loaded.picture);
}

void loadDipTable(Program& program) {
    ProgramState& state = program.state;
    state.dataFileName = "magdipv2.dat";
    const std::string path = findDataFile(program.io.dataFolders, state.dataFileName);
    std::vector<std::uint8_t> bytes;
    // Bytes past the table are never read, however large the file is.
    const platform::FileRead read =
        path.empty() ? platform::FileRead{} : platform::readRegularFile(path, scatter::dipFileBytes, bytes);
    if (read.status == platform::ReadStatus::Missing || read.status == platform::ReadStatus::Unreadable)
        handleError(program, errorFileNotFound);
    if (read.status == platform::ReadStatus::NotRegular)
        refuseDataFile(program, 21, "MAGDIPV2.DAT is not a regular file.");
    if (!scatter::parseDipTable(bytes, state.dipTable)) {
        refuseDataFile(program, 21,
                       "MAGDIPV2.DAT is too short: " + std::to_string(bytes.size()) + " of " +
                           std::to_string(scatter::dipFileBytes) + " bytes.");
    }
}

void startUp(Program& program) {
    ProgramState& state = program.state;
    state = ProgramState{};
    state.scatterGeometry.height = 110;
    scatter::updateScatterGeometry(state.scatterGeometry);
    showTitleScreen(program.screen());
    state.mousePresent = program.io.mouseReset();
    state.pointerShown = false;
    state.keyboardEntry = !state.mousePresent;
    state.timingSeconds = timeTheMachine(program.io);
    loadMapFile(program);
    chooseFieldModel(program);
    platform::setGraphicsMode(program.screen());
    map::drawMap(program, platform::PutMode::Copy);
    map::setMapView(program);
    program.io.mouseSetRange(state.mapFrame.viewLeft, state.mapFrame.viewTop, state.mapFrame.viewRight,
                             state.mapFrame.viewBottom);
    loadDipTable(program);
}

int runProgram(Program& program) {
    try {
        startUp(program);
    } catch (const EndProgram& end) {
        return end.status;
    }
    bool redraw = true;
    for (;;) {
        try {
            if (redraw) {
                enterMenu(program);
            } else {
                // After a failed picture export: no status line, no menu.
                map::setMapView(program);
                program.state.analysisRunning = false;
            }
            keyLoop(program);
        } catch (const ReturnToMenu&) {
            redraw = true;
        } catch (const ContinueAtKeyLoop&) {
            redraw = false;
        } catch (const EndProgram& end) {
            return end.status;
        } catch (const platform::InputClosed&) {
            return 0;
        }
    }
}

}  // namespace shell
