#include "app/StartUp.h"

#include <cstdio>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "geodesy/SphericalGeometry.h"
#include "map/MapFile.h"
#include "map/Frames.h"
#include "ui/AtlasMap.h"
#include "ui/MapView.h"
#include "base/Files.h"
#include "scatter/DipTable.h"
#include "kernel/DataFiles.h"
#include "kernel/ErrorHandler.h"
#include "ui/Menu.h"
#include "app/FeatureTable.h"
#include "app/KeyLoop.h"
#include "app/SavedState.h"

namespace app {

namespace {

constexpr int exitDataFileFault = 1;

struct TitleLine {
    int row;
    int colour;
    const char* text;
};

void showTitleScreen(display::Screen& screen) {
    static const TitleLine lines[] = {
        {5, 12, "Quorvane"},
        {6, 12, "A program for the assessment of E-layer field-aligned propagation"},
        {8, 15, "Ver. 1.01"},
    };
    display::clearScreen(screen);
    for (const TitleLine& line : lines) {
        const double length = std::string(line.text).size();
        // Centred: 40 - length / 2, an exact half going to the even neighbour.
        const int col = static_cast<int>(std::nearbyint(40.0 - length / 2.0));
        display::setTextColor(screen, line.colour, 0);
        display::setTextPosition(screen, line.row, col);
        display::printText(screen, line.text);
    }
    display::setTextColor(screen, display::textColour, display::backgroundColour);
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

[[noreturn]] void refuseDataFile(kernel::Program& program, int row, const std::string& message) {
    display::Screen& screen = program.screen();
    program.platform.beep();
    display::setTextPosition(screen, row, 1);
    display::setTextColor(screen, display::errorColour, display::backgroundColour);
    display::printLine(screen, message);
    display::setTextColor(screen, display::textColour, display::backgroundColour);
    program.state.dataFileMessage = message;
    throw kernel::EndProgram{exitDataFileFault};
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
void chooseFieldModel(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    const kernel::FieldRequest& request = program.fieldRequest;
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

void loadMapFile(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    if (program.mapRequest.fromAtlas) {
        // --frame, --centre or a region's name: the atlas was read by the command line.
        state.dataFileName = program.mapRequest.name;
        state.atlas = program.mapRequest.atlas;
        ui::useAtlasFrame(program, program.mapRequest.rect);
        return;
    }
    state.dataFileName = map::mapFileNameFor(program.platform.mapArgument);
    const std::string path = kernel::findDataFile(program.platform.dataFolders, state.dataFileName);
    std::vector<std::uint8_t> bytes;
    // Only a regular file is read, and only as far as a map can reach: a
    // folder, device or FIFO under the name reads as no bytes, an invalid map.
    const base::FileRead read =
        path.empty() ? base::FileRead{} : base::readRegularFile(path, map::mapFileMaxBytes, bytes);
    if (read.status == base::ReadStatus::Missing || read.status == base::ReadStatus::Unreadable)
        kernel::handleError(program, base::errorFileNotFound);

    map::MapLoadResult loaded = map::parseMapFile(bytes);
    if (loaded.status != map::MapLoadStatus::Loaded) {
        display::Screen& screen = program.screen();
        display::setTextPosition(screen, 16, 1);
        display::setTextColor(screen, display::textColour, display::backgroundColour);
        display::printLine(screen, "Invalid map file.");
        state.dataFileMessage = "Invalid map file.";
        throw kernel::EndProgram{exitDataFileFault};
    }
    state.mapFrame = loaded.frame;
    state.mapPicture = std::move(loaded.picture);
    state.mapRect = map::rectOfFrame(state.mapFrame);
}

void loadDipTable(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    state.dataFileName = "magdipv2.dat";
    const std::string path = kernel::findDataFile(program.platform.dataFolders, state.dataFileName);
    std::vector<std::uint8_t> bytes;
    // Bytes past the table are never read, however large the file is.
    const base::FileRead read =
        path.empty() ? base::FileRead{} : base::readRegularFile(path, scatter::dipFileBytes, bytes);
    if (read.status == base::ReadStatus::Missing || read.status == base::ReadStatus::Unreadable)
        kernel::handleError(program, base::errorFileNotFound);
    if (read.status == base::ReadStatus::NotRegular)
        refuseDataFile(program, 21, "MAGDIPV2.DAT is not a regular file.");
    if (!scatter::parseDipTable(bytes, state.dipTable)) {
        refuseDataFile(program, 21,
                       "MAGDIPV2.DAT is too short: " + std::to_string(bytes.size()) + " of " +
                           std::to_string(scatter::dipFileBytes) + " bytes.");
    }
}

namespace {

// --azimuthal: the view about its grid square, or the remembered location;
// without either, or about a pole, one line on standard error and the map.
void startAzimuthal(kernel::Program& program) {
    const kernel::AzimuthalStart& start = program.mapRequest.azimuthal;
    if (!start.given) return;
    const kernel::ProgramState& state = program.state;
    double latitude = start.latitudeDeg, longitude = start.longitudeDeg;
    if (!start.centreGiven) {
        if (state.userLocation.latitude == 0 && state.userLocation.longitude == 0) {
            std::fprintf(stderr, "quorvane: --azimuthal: no grid square given and your location (F7) is not set; the map instead\n");
            return;
        }
        latitude = state.userLocation.latitude;
        longitude = state.userLocation.longitude;
    }
    std::string error = map::checkAzimuthal(latitude, start.radiusKm);
    if (error.empty() && ui::useAzimuthalView(program, latitude, longitude, start.radiusKm, error)) return;
    std::fprintf(stderr, "quorvane: --azimuthal: %s; the map instead\n", error.c_str());
}

}  // namespace

void startUp(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    state = kernel::ProgramState{};
    state.scatterGeometry.height = 110;
    scatter::updateScatterGeometry(state.scatterGeometry);
    showTitleScreen(program.screen());
    state.mousePresent = program.platform.mouseReset();
    state.pointerShown = false;
    state.keyboardEntry = !state.mousePresent;
    state.timingSeconds = timeTheMachine(program.platform);
    loadMapFile(program);
    chooseFieldModel(program);
    if (program.mapRequest.fromAtlas && !program.fieldRequest.kindGiven) {
        // A frame made from the atlas: the dip table only where it covers the whole frame.
        state.fieldModel = ui::dipTableCoversFrame(state.mapRect) ? scatter::FieldModelKind::Table
                                                                  : scatter::FieldModelKind::Exact;
        state.fieldModelShown = state.fieldModel == scatter::FieldModelKind::Exact;
    }
    applyRemembered(program);
    state.lossShading = program.fieldRequest.lossShading;
    state.startRect = state.mapRect;
    state.startFrame = state.mapFrame;
    state.startPicture = state.mapPicture;
    state.startFromAtlas = state.mapFromAtlas;
    state.startFieldModel = state.fieldModel;
    state.startFieldModelShown = state.fieldModelShown;
    startAzimuthal(program);
    display::setGraphicsMode(program.screen());
    ui::drawMap(program, display::PutMode::Copy);
    ui::setMapView(program);
    if (program.remembered) {
        // The remembered own location in white, as F5 draws it, and the
        // entry and live marks.
        if (state.userLocation.latitude != 0)
            ui::drawMarker(program, state.userLocation.latitude, state.userLocation.longitude, 15);
        if (state.keyboardEntry) ui::showKeyboardMark(program);
        if (state.liveMode) ui::showLiveMark(program);
    }
    if (state.lossShading) ui::showShadeMark(program);
    program.platform.mouseSetRange(state.mapFrame.viewLeft, state.mapFrame.viewTop, state.mapFrame.viewRight,
                             state.mapFrame.viewBottom);
    loadDipTable(program);
}

int runProgram(kernel::Program& program) {
    program.features = featureTable();
    try {
        startUp(program);
    } catch (const kernel::EndProgram& end) {
        return end.status;
    }
    bool redraw = true;
    bool started = false;
    for (;;) {
        try {
            if (redraw) {
                ui::enterMenu(program);
            } else {
                // After a failed picture export: no status line, no menu.
                ui::setMapView(program);
                program.state.analysisRunning = false;
            }
            // The features' start hooks, once, over the first menu.
            if (!started) {
                started = true;
                for (const kernel::Feature& feature : program.features)
                    if (feature.atStart != nullptr) feature.atStart(program);
            }
            keyLoop(program);
        } catch (const kernel::ReturnToMenu&) {
            redraw = true;
        } catch (const kernel::ContinueAtKeyLoop&) {
            redraw = false;
        } catch (const kernel::EndProgram& end) {
            return end.status;
        } catch (const platform::InputClosed&) {
            return 0;
        }
    }
}

}  // namespace app
