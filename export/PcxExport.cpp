#include "export/PcxExport.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "export/Pcx.h"
#include "map/MapView.h"
#include "shell/ErrorHandler.h"

namespace exporting {

namespace {
// The whole width of the screen is saved: the map and the black margins beside it.
constexpr int captureLeft = 0;
constexpr int captureRight = platform::screenWidthPx - 1;
constexpr int messageBlanks = 32;
}  // namespace

void exportPicture(shell::Program& program) {
    shell::ProgramState& state = program.state;
    platform::Screen& screen = program.screen();
    // The message names the file as it is really written: the made-safe base
    // name, which is the picture base name itself for every grid-square name.
    const std::string baseName = safePictureBaseName(state.pictureBaseName);

    // Started from the desktop menu the user may not know the working folder:
    // then the message names the full path.
    std::string shownName = baseName + ".PCX";
    if (program.io.fullPicturePaths) {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::absolute(shownName, error);
        if (!error) shownName = full.string();
    }
    const std::string message = "Creating PCX file: " + shownName;
    platform::setTextPosition(screen, 20, 1);
    platform::printText(screen, message);
    if (state.pointerShown && state.mousePresent) shell::mouseHide(program);
    platform::resetViewport(screen);
    platform::resetWorldWindow(screen);

    const int failure =
        writePcx(screen, baseName, captureLeft, state.mapFrame.viewTop, captureRight, state.mapFrame.viewBottom);
    // Disk full, write-protected and not ready go back to the key loop from
    // inside the handler (the file is already closed). For any other number
    // the handler returns and the export goes on after the failed writing:
    // nothing more of that file can be written.
    if (failure != 0) shell::handleError(program, failure);

    map::setMapView(program);
    if (state.mousePresent) shell::mouseShow(program);
    platform::setTextPosition(screen, 20, 1);
    const std::size_t blanks = program.io.fullPicturePaths ? std::max<std::size_t>(messageBlanks, message.size())
                                                           : messageBlanks;
    platform::printText(screen, std::string(blanks, ' '));
    // Returning resumes the work the key interrupted.
}

}  // namespace exporting
