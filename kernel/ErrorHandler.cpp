#include "kernel/ErrorHandler.h"

#include <string>

#include "display/PrintFormatted.h"
#include "kernel/DataFiles.h"

namespace kernel {

namespace {

// The data file's name with its own name upper-cased; folders before it
// (a map given with a path) stay as typed.
std::string upperCased(std::string text) {
    const std::size_t slash = text.rfind('/');
    for (std::size_t k = slash == std::string::npos ? 0 : slash + 1; k < text.size(); ++k) {
        char& ch = text[k];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return text;
}

[[noreturn]] void reportWriteFailure(Program& program, const char* message, bool showPointer) {
    display::Screen& screen = program.screen();
    display::setTextPosition(screen, 21, 1);
    program.platform.beep();
    display::setTextColor(screen, display::errorColour, display::backgroundColour);
    display::printLine(screen, message);
    display::setTextColor(screen, display::textColour, display::backgroundColour);
    // Files are closed by their owners as the failing export unwinds.
    if (showPointer && program.state.mousePresent) mouseShow(program);
    throw ContinueAtKeyLoop{};
}

}  // namespace

void handleError(Program& program, int number) {
    display::Screen& screen = program.screen();
    switch (number) {
    case base::errorFileNotFound: {
        const std::string name = upperCased(program.state.dataFileName);
        const bool isMap = name.size() > 4 && name.compare(name.size() - 4, 4, ".ESP") == 0;
        program.state.dataFileReport = notFoundLines(name, program.platform.dataFolders, isMap);
        program.platform.beep();
        // A missing map: the maps that are there and the regions, on the free
        // rows above the message (two rows each at most).
        if (isMap) {
            const std::vector<std::string>& lines = program.state.dataFileReport;
            display::setTextColor(screen, display::textColour, display::backgroundColour);
            for (std::size_t k = 3; k < lines.size() && k < 5; ++k) {
                display::setTextPosition(screen, 17 + 2 * static_cast<int>(k - 3), 1);
                std::string line = lines[k];
                constexpr std::size_t room = 2 * display::textColumns - 1;
                if (line.size() > room) line = line.substr(0, room - 3) + "...";
                display::printText(screen, line);
            }
        }
        display::setTextPosition(screen, 21, 1);
        display::setTextColor(screen, display::errorColour, display::backgroundColour);
        display::printText(screen, name + " not found.");
        program.state.dataFileMessage = name + " not found.";
        display::setTextPosition(screen, 22, 1);
        display::printLine(screen, name + " must be in the same directory as TULVEN.EXE");
        // Rows 23 to 25 are free at start-up: where the file was looked for.
        display::printText(screen, searchedFoldersLine(program.platform.dataFolders, 3 * display::textColumns));
        display::setTextColor(screen, display::textColour, display::backgroundColour);
        throw EndProgram{1};
    }
    case base::errorDiskFull:
        reportWriteFailure(program, "DISK FULL", false);
    case base::errorPermissionDenied:
        reportWriteFailure(program, "Permission Denied (Disk write-protected)", true);
    case base::errorDiskNotReady:
        reportWriteFailure(program, "Disk not ready", true);
    default:
        display::setTextPosition(screen, 21, 1);
        // The number with one blank before it and one after, as numbers print.
        std::string shown(1, ' ');
        shown += std::to_string(number);
        shown += ' ';
        display::printFormatted(screen, "Undefined Error: &", {shown}, true);
        return;
    }
}

}  // namespace kernel
