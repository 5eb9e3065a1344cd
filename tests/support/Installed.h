// The program as users get it: an installed tree (cmake --install of this
// build into a temporary prefix, or an unpacked package named by
// QUORVANE_INSTALLED_PREFIX), run from an empty working folder with an empty
// home, so that nothing of the source tree or of the build can be found.
#pragma once

#include <filesystem>
#include <string>

#include "ProgramRun.h"
#include "Scratch.h"

namespace testsupport {

struct InstalledTree {
    std::filesystem::path prefix;  // holds bin/quorvane and share/quorvane/
    std::string error;             // why there is none

    std::filesystem::path binary() const { return prefix / "bin" / "quorvane"; }
    std::filesystem::path dataFolder() const { return prefix / "share" / "quorvane"; }
};

// Made once per process (each test is a process of its own).
inline const InstalledTree& installedTree() {
    static const InstalledTree tree = [] {
        InstalledTree made;
        if (const char* given = std::getenv("QUORVANE_INSTALLED_PREFIX"); given != nullptr && *given != '\0') {
            made.prefix = given;
        } else {
            made.prefix = makeTempDir("installed") / "prefix";
            const ProcessOutcome install =
                runShellCommand(shellQuoted(QUORVANE_CMAKE) + " --install " + shellQuoted(QUORVANE_BUILD_DIR) +
                                " --prefix " + shellQuoted(made.prefix.string()) + " 2>&1");
            if (install.status != 0) made.error = "cmake --install failed:\n" + install.output;
        }
        if (made.error.empty() && !std::filesystem::exists(made.binary()))
            made.error = "no program at " + made.binary().string();
        return made;
    }();
    return tree;
}

// One run of the installed program, and the folders it ran with.
struct InstalledRun {
    std::filesystem::path root;  // the test's own folder: scripts and output files go here
    std::filesystem::path work;  // the working folder, empty at the start
    std::filesystem::path home;  // HOME, empty at the start
    std::filesystem::path dataHome;  // XDG_DATA_HOME when set (not made)
    bool setDataHome = false;
    ProcessOutcome outcome;

    explicit InstalledRun(const std::string& name) {
        root = makeTempDir("installed-run-" + name);
        work = root / "work";
        home = root / "home";
        dataHome = root / "data-home";
        std::filesystem::create_directories(work);
        std::filesystem::create_directories(home);
    }

    // Runs the installed program in `work` with `arguments`.
    const ProcessOutcome& run(const std::string& arguments, int limitSeconds = 60) {
        ProgramRun program;
        program.dir = work;
        program.arguments = arguments;
        program.limitSeconds = limitSeconds;
        program.binary = installedTree().binary().string();
        // env(1) takes its -u options before the settings.
        program.environment = "-u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME=" + shellQuoted(home.string());
        if (setDataHome) program.environment += " XDG_DATA_HOME=" + shellQuoted(dataHome.string());
        outcome = runProgram(program);
        return outcome;
    }
};

}  // namespace testsupport
