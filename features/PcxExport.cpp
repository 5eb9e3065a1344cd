#include "features/PcxExport.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "formats/Pcx.h"
#include "ui/MapView.h"
#include "kernel/ErrorHandler.h"

namespace features {

namespace {
// The whole width of the screen is saved: the map and the black margins beside it.
constexpr int captureLeft = 0;
constexpr int captureRight = display::screenWidthPx - 1;
constexpr int messageBlanks = 32;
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
    }
    const std::string message = "Creating PCX file: " + shownName;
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
    if (failure != 0) kernel::handleError(program, failure);

    ui::setMapView(program);
    if (state.mousePresent) kernel::mouseShow(program);
    display::setTextPosition(screen, 20, 1);
    const std::size_t blanks = program.platform.fullPicturePaths ? std::max<std::size_t>(messageBlanks, message.size())
                                                           : messageBlanks;
    display::printText(screen, std::string(blanks, ' '));
    // Returning resumes the work the key interrupted.
}

}  // namespace features
