// The surroundings every test process runs in: a home of its own and the
// rules for skipped tests. tests/support/TestMain.cpp, the main of every test
// executable, applies both before the first test; tests/support/test_env.sh
// does the same for the test scripts.
//
// A home of its own: HOME and every XDG base folder point into the process's
// temporary folder (testTempRoot()/scratch-home, emptied at the start), so that nothing
// of the user's (a quorvane.conf naming a K-index source, a map.esp in
// ~/.local/share/quorvane, remembered settings, a cache) reaches a test, and
// no test writes into the user's folders. The system folders
// (XDG_DATA_DIRS, XDG_CONFIG_DIRS) are the standard ones, and the user's session bus
// (DBUS_SESSION_BUS_ADDRESS) is unset. A test about the
// program's own handling of these variables passes its own to the run.
//
// Skips: outside CI a skipped test is reported as skipped. In CI (CI=true) a
// skip fails the test unless its reason is a line of
// tests/support/ci-accepted-skips.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

struct ScratchHome {
    std::filesystem::path home, runtime;
};

// Points HOME and the XDG variables into `root` (emptied first).
inline ScratchHome useScratchHome(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::remove_all(root, error);
    ScratchHome scratch{root / "home", root / "runtime"};
    fs::create_directories(scratch.home, error);
    fs::create_directories(scratch.runtime, error);
    fs::permissions(scratch.runtime, fs::perms::owner_all, fs::perm_options::replace, error);
    const std::string home = scratch.home.string();
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", scratch.runtime.string().c_str(), 1);
    ::setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
    ::setenv("XDG_CONFIG_DIRS", "/etc/xdg", 1);
    // The user's session bus is theirs too: a test that wants one starts its own.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return scratch;
}

// True when the tests run in CI (CI=true, as CI services set it).
inline bool runningInCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// The reasons for which CI accepts a skip: the lines of
// tests/support/ci-accepted-skips that are neither blank nor comments.
inline std::vector<std::string> ciAcceptedSkips() {
    std::vector<std::string> reasons;
    std::ifstream in(std::filesystem::path(QUORVANE_SOURCE_DIR) / "tests" / "support" / "ci-accepted-skips");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        reasons.push_back(line);
    }
    return reasons;
}

// Whether CI lets a test skip for `reason` (its first line, as given).
inline bool ciAcceptsSkip(const std::string& reason) {
    const std::string firstLine = reason.substr(0, reason.find('\n'));
    for (const std::string& accepted : ciAcceptedSkips())
        if (firstLine == accepted) return true;
    return false;
}

}  // namespace testsupport
