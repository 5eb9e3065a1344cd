#include "features/PcxExport.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/ErrorConditions.h"
#include "base/Files.h"
#include "formats/Pcx.h"
#include "ui/MapView.h"
#include "kernel/ErrorHandler.h"

namespace features {

namespace {
// The whole width of the screen is saved: the map and the black margins beside it.
constexpr int captureLeft = 0;
constexpr int captureRight = display::screenWidthPx - 1;
constexpr int messageBlanks = 32;
constexpr const char* messagePrefix = "Creating PCX file: ";
// The message's row up to the last column but one, so that it never wraps.
constexpr std::size_t messageWidth = display::textColumns - 1;
// At the menu the row is cleared up to here for the message (the last
// analysis's line is longer than it); "live" and "kybd" stay.
constexpr std::size_t clearedColumns = 70;
const std::string ellipsis = "...";
// A path longer than `room` loses its start to "...".
std::string cutToFit(const std::string& path, std::size_t room) {
    return path.size() <= room ? path : ellipsis + path.substr(path.size() - (room - ellipsis.size()));
}

std::string failureText(int condition) {
    switch (condition) {
    case base::errorDiskFull: return "not saved, the disk is full";
    case base::errorPermissionDenied: return "not saved, permission denied";
    case base::errorDiskNotReady: return "not saved, the disk is not ready";
    default: return "not saved, error " + std::to_string(condition);
    }
}

}  // namespace

void exportPicture(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    display::Screen& screen = program.screen();
    // The message names the file as it is really written: the made-safe base
    // name, which is the picture base name itself for every grid-square name.
    const std::string baseName = formats::safePictureBaseName(state.pictureBaseName);

    // Started from the desktop menu the user may not know the working folder:
    // then the message names the full path.
    std::string fullName = baseName + ".PCX";
    if (program.platform.fullPicturePaths) {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(fullName, error);
        if (!error) fullName = full.string();
    }
    // The message stays on its row.
    const std::string message = messagePrefix + cutToFit(fullName, messageWidth - std::string(messagePrefix).size());
    const bool replacing = base::isRegularFile(baseName + ".PCX");
    // In the middle of an analysis the rest of the row is its own (F2's
    // "Click on Scatterer Location"): only the message's columns are used.
    const bool atMenu = !state.analysisRunning && !state.awaitingEntry;
    if (atMenu) {
        display::setTextPosition(screen, 20, 1);
        display::printText(screen, std::string(clearedColumns, ' '));
    }
    display::setTextPosition(screen, 20, 1);
    display::printText(screen, message);
    if (state.pointerShown && state.mousePresent) kernel::mouseHide(program);
    display::resetViewport(screen);
    display::resetWorldWindow(screen);

    const int failure =
        formats::writePcx(screen, baseName, captureLeft, state.mapFrame.viewTop, captureRight, state.mapFrame.viewBottom);
    // Disk full, write-protected and not ready go back to the key loop from
    // inside the handler (the file is already closed). For any other number
    // the handler returns and the export goes on after the failed writing:
    // nothing more of that file can be written.
    // Kept for the end of a headless run, which then ends with status 3
    // unless a later F6 saves its picture.
    state.pictureSaveFailure = failure == 0 ? std::string() : baseName + ".PCX: " + failureText(failure);
    if (failure != 0) kernel::handleError(program, failure);
    else state.drawnSinceSaved = false;

    ui::setMapView(program);
    if (state.mousePresent) kernel::mouseShow(program);
    display::setTextPosition(screen, 20, 1);
    if (failure != 0) {
        const std::size_t blanks = program.platform.fullPicturePaths
                                       ? std::max<std::size_t>(messageBlanks, message.size())
                                       : messageBlanks;
        display::printText(screen, std::string(blanks, ' '));
    } else {
        // The name stays on the row until something else is said there; a
        // picture of the same name that was there before is named replaced.
        const std::string prefix = replacing ? "Replaced " : "Saved ";
        std::string done = prefix + cutToFit(fullName, clearedColumns - prefix.size());
        done.resize(std::max({done.size(), message.size(), atMenu ? std::size_t{0} : std::size_t{messageBlanks}}), ' ');
        display::printText(screen, done);
    }
    // Returning resumes the work the key interrupted.
}

kernel::Feature pcxExportEntry() {
    return {
        .functionKey = 6,
        .menuText = "F6: Create PCX graphic",
        .menuRow = 25,
        .menuCol = 30,
        .helpKey = "F6",
        .helpText = "save the map as a PCX picture",
        .handler = exportPicture,
        .usageKeys = "F6",
        .usageText = "save the map as a PCX picture",
    };
}

}  // namespace features
