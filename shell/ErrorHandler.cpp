#include "shell/ErrorHandler.h"

#include <cerrno>
#include <string>

#include "map/MapView.h"
#include "platform/Format.h"
#include "shell/DataFiles.h"

namespace shell {

namespace {

constexpr int errorColour = 4;
// Reported for write failures the handler has no message of its own for
// (the classic "Path/File access error").
constexpr int errorPathAccess = 75;
constexpr int errorDeviceIo = 57;

std::string upperCased(std::string text) {
    for (char& ch : text) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return text;
}

[[noreturn]] void reportWriteFailure(Program& program, const char* message, bool showPointer) {
    platform::Screen& screen = program.screen();
    platform::setTextPosition(screen, 21, 1);
    program.io.beep();
    platform::setTextColor(screen, errorColour, 0);
    platform::printLine(screen, message);
    platform::setTextColor(screen, 7, 0);
    // Files are closed by their owners as the failing export unwinds.
    if (showPointer && program.state.mousePresent) mouseShow(program);
    throw ContinueAtKeyLoop{};
}

}  // namespace

void handleError(Program& program, int number) {
    platform::Screen& screen = program.screen();
    switch (number) {
    case errorFileNotFound: {
        const std::string name = upperCased(program.state.dataFileName);
        program.io.beep();
        platform::setTextPosition(screen, 21, 1);
        platform::setTextColor(screen, errorColour, 0);
        platform::printText(screen, name + " not found.");
        platform::setTextPosition(screen, 22, 1);
        platform::printLine(screen, name + " must be in the same directory as TULVEN.EXE");
        // Rows 23 to 25 are free at start-up: where the file was looked for.
        platform::printText(screen, searchedFoldersLine(program.io.dataFolders, 3 * platform::textColumns));
        platform::setTextColor(screen, 7, 0);
        throw EndProgram{1};
    }
    case errorDiskFull:
        reportWriteFailure(program, "DISK FULL", false);
    case errorPermissionDenied:
        reportWriteFailure(program, "Permission Denied (Disk write-protected)", true);
    case errorDiskNotReady:
        reportWriteFailure(program, "Disk not ready", true);
    default:
        platform::setTextPosition(screen, 21, 1);
        // The number with one blank before it and one after, as numbers print.
        std::string shown(1, ' ');
        shown += std::to_string(number);
        shown += ' ';
        platform::printFormatted(screen, "Undefined Error: &", {shown}, true);
        return;
    }
}

int errorNumberFromErrno(int osError) {
    switch (osError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return errorDiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return errorPermissionDenied;
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
        return errorDiskNotReady;
    case EIO:
        return errorDeviceIo;
    default:
        return errorPathAccess;
    }
}

}  // namespace shell
