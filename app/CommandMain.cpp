// The command `quorvane`: a small program that loads nothing of the window
// (SDL), the network (libcurl) or the rotator (Hamlib). It runs the
// computations without a screen (app/Compute.h), --help and --version
// itself, as fast as a plain C program starts, and hands every other command
// line to the whole program, quorvane-full (app/main.cpp), which it becomes:
// the same process, arguments, environment and descriptors.
//
// The whole program is looked for in ../libexec beside the folder of this
// program (an installation: bin/quorvane and libexec/quorvane-full, which
// finds its data in share/quorvane as bin/quorvane would), then beside it (a
// build folder).
//
// Linked with the stand-ins of the rotator and the downloads (the browser
// build's: rotator/NoHamlib.cpp, fetch/FetchNone.cpp), so that the linker
// takes no object of Hamlib.cpp or FetchCurl.cpp and with --as-needed names
// neither library (CMakeLists.txt).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/Compute.h"
#include "app/Help.h"
#include "app/StandardDescriptorsFirst.h"
#include "base/StandardDescriptors.h"

#ifndef QUORVANE_VERSION
#define QUORVANE_VERSION "unknown"
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* wholeProgramName = "quorvane-full";
constexpr int exitInstallationFault = 1;

std::string wholeProgramPath() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const fs::path folder = self.parent_path();
    for (const fs::path& candidate :
         {folder.parent_path() / "libexec" / wholeProgramName, folder / wholeProgramName}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return (folder.parent_path() / "libexec" / wholeProgramName).string();
}

// Becomes the whole program; returns only when it could not be started.
int runWholeProgram(char** argv) {
    // Descriptors found closed were opened on /dev/null at load: closed
    // again, the whole program finds them as this one was given them.
    for (int fd = 0; fd <= 2; ++fd)
        if (base::standardDescriptorWasClosed(fd)) ::close(fd);
    const std::string path = wholeProgramPath();
    ::execv(path.c_str(), argv);
    const int reason = errno;
    // Standard error may be the one closed: opened again to say why.
    base::openClosedStandardDescriptors();
    std::fprintf(stderr, "quorvane: the program %s cannot be started: %s\n", path.c_str(), std::strerror(reason));
    return exitInstallationFault;
}

}  // namespace

int main(int argc, char** argv) {
    if (const app::ComputeCommand* command = app::findComputeCommand(argc, argv);
        command != nullptr && !command->needsWholeProgram) {
        // As the whole program: a full disk, not a signal, past a size
        // limit, and a reader that leaves early is a failed write.
        std::signal(SIGXFSZ, SIG_IGN);
        std::signal(SIGPIPE, SIG_IGN);
        return command->run(argc, argv);
    }
    app::Options options;
    std::string error;
    if (app::parseOptions(argc, argv, options, error)) {
        if (options.help) return app::printHelp();
        if (options.version) return app::printVersion(QUORVANE_VERSION);
    }
    return runWholeProgram(argv);
}
