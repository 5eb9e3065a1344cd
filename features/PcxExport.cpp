#include "features/PcxExport.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/ErrorConditions.h"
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
const std::string ellipsis = "...";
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
    std::string shownName = baseName + ".PCX";
    if (program.platform.fullPicturePaths) {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(shownName, error);
        if (!error) shownName = full.string();
        // The message stays on its row: a longer path loses its start to "...".
        const std::size_t room = messageWidth - std::string(messagePrefix).size();
        if (shownName.size() > room) shownName = ellipsis + shownName.substr(shownName.size() - (room - ellipsis.size()));
    }
    const std::string message = messagePrefix + shownName;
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
    const std::size_t blanks = program.platform.fullPicturePaths ? std::max<std::size_t>(messageBlanks, message.size())
                                                           : messageBlanks;
    display::printText(screen, std::string(blanks, ' '));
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
