// Temporary folders for the tests, and the bundled data as a run sees it.
//
// Every folder a test makes lies under one folder of its process
// ($TMPDIR/quorvane-test-PID), emptied when first used and removed when the
// process ends, so nothing is left behind and no output of an earlier run can
// satisfy a later check. The program never runs inside the source tree: a
// test that wants the bundled maps gets a folder of links to them.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testsupport {

// Removes `path` and everything below it, giving back the write permission a
// test may have taken away first; errors are ignored.
inline void removeTree(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(path, error))) {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
        for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error)) {
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
            }
            error.clear();
        }
    }
    fs::remove_all(path, error);
}

// The folder of this process's temporary folders.
inline const std::filesystem::path& testTempRoot() {
    struct Root {
        std::filesystem::path path;
        Root()
            : path(std::filesystem::temp_directory_path() / ("quorvane-test-" + std::to_string(::getpid()))) {
            removeTree(path);
            std::filesystem::create_directories(path);
        }
        ~Root() { removeTree(path); }
    };
    static const Root root;
    return root.path;
}

// A fresh empty folder, removed with the others when the process ends.
inline std::filesystem::path makeTempDir(const std::string& name) {
    const auto dir = testTempRoot() / name;
    removeTree(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Fails the test when `dir` lies in the source tree: no run works there.
// The build folder is no part of it, even where it sits inside the checkout
// (build-test/ of the test command).
inline bool outsideSourceTree(const std::filesystem::path& dir) {
    auto inside = [](const std::string& path, const std::string& tree) {
        return path == tree || path.rfind(tree + "/", 0) == 0;
    };
    const std::string sourceTree = std::filesystem::path(QUORVANE_SOURCE_DIR).lexically_normal().string();
    const std::string buildTree = std::filesystem::path(QUORVANE_BUILD_DIR).lexically_normal().string();
    const std::string path = std::filesystem::absolute(dir).lexically_normal().string();
    if (inside(path, sourceTree) && !inside(path, buildTree)) {
        ADD_FAILURE() << "a test ran the program inside the source tree (" << path << ")";
        return false;
    }
    return true;
}

// The data files the program ships with (data/ of the source tree).
inline std::filesystem::path sourceDataDir() { return QUORVANE_DATA_DIR; }

// Fails the test (it goes on) when a bundled file is missing: a broken checkout
// must not pass as "skipped".
inline bool bundledDataPresent() {
    bool present = true;
    for (const char* file : {"map.esp", "magdipv2.dat", "europe.esp", "australia.esp", "demo.qvs"}) {
        if (!std::filesystem::exists(sourceDataDir() / file)) {
            ADD_FAILURE() << "the bundled data file " << (sourceDataDir() / file).string()
                          << " is missing: the checkout is incomplete";
            present = false;
        }
    }
    return present;
}

// Links every bundled data file into `dir`.
inline void linkBundledData(const std::filesystem::path& dir) {
    bundledDataPresent();
    for (const auto& entry : std::filesystem::directory_iterator(sourceDataDir())) {
        std::error_code error;
        std::filesystem::create_symlink(entry.path(), dir / entry.path().filename(), error);
    }
}

// A fresh folder holding links to the bundled data.
inline std::filesystem::path makeBundledDataDir(const std::string& name) {
    const auto dir = makeTempDir(name);
    linkBundledData(dir);
    return dir;
}

// The working folder of the runs of this process that use the bundled maps:
// links to them in a folder of its own (each test is a process of its own).
inline const std::filesystem::path& bundledDataDir() {
    static const std::filesystem::path dir = makeBundledDataDir("bundled");
    bundledDataPresent();
    return dir;
}

}  // namespace testsupport
