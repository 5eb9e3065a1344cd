/*
 * Works out the folders the program searches for data and the folder it starts in. Everything is
 * computed from a FolderEnvironment record; only environmentOfThisProcess reads the real
 * environment and /proc/self/exe. isAbsolute rejects empty and relative values, so both
 * dataFolders and picturesFolder fall back or leave a folder out. picturesFolder reads
 * user-dirs.dirs through readRegularFile and takes its XDG_PICTURES_DIR lines. Filesystem queries
 * here report failure through std::error_code rather than throwing.
 */
#include "base/Folders.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/Files.h"

namespace base {

namespace {

namespace fs = std::filesystem;

constexpr const char* programFolder = "quorvane";
// user-dirs.dirs is a few hundred bytes; whatever lies past this is not read.
constexpr std::size_t userDirsMaxBytes = 64 * 1024;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Only a leading '/' counts, so "" and "relh" are both relative and callers fall back or return
// empty.
bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// A missing path or a permission error gives false rather than an exception; links are followed.
bool isFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

// XDG_PICTURES_DIR="$HOME/Pictures" or ="/abs/path" from a user-dirs.dirs
// file; empty when the file or the line is missing or malformed.
std::string picturesFromUserDirs(const std::string& file, const std::string& home) {
    // Read as the data files are: a regular file only (a FIFO or a link to a
    // device is never opened), and no more of it than a settings file needs.
    std::vector<std::uint8_t> bytes;
    // Missing, not regular or unreadable all mean "no value", and the caller then uses ~/Pictures.
    if (readRegularFile(file, userDirsMaxBytes, bytes).status != ReadStatus::Read) return {};
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    const std::string key = "XDG_PICTURES_DIR=\"";
    std::string found;
    for (std::string line; std::getline(in, line);) {
        // Matches only a line that starts exactly with the key, so a line with leading blanks or a
        // "#" before it is skipped.
        if (line.rfind(key, 0) != 0) continue;
        const std::size_t close = line.find('"', key.size());
        if (close == std::string::npos) continue;
        // For example, XDG_PICTURES_DIR="$HOME/Pics" with home /home/u gives /home/u/Pics.
        std::string value = line.substr(key.size(), close - key.size());
        const std::string homeVariable = "$HOME";
        if (value.rfind(homeVariable, 0) == 0) {
            // Without a home, a $HOME line is dropped and any earlier value found stays.
            if (home.empty()) continue;
            value = home + value.substr(homeVariable.size());
        }
        if (isAbsolute(value)) found = value;  // the last valid line wins, as the shell reads it
    }
    return found;
}

}  // namespace

FolderEnvironment environmentOfThisProcess() {
    FolderEnvironment environment;
    environment.xdgDataHome = variable("XDG_DATA_HOME");
    environment.xdgConfigHome = variable("XDG_CONFIG_HOME");
    environment.home = variable("HOME");
    std::error_code error;
    // On failure the executable stays empty, and dataFolders then leaves out the install folder.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) environment.executable = self.string();
    return environment;
}

std::string xdgProgramFolder(const std::string& xdgValue, const std::string& home, const std::string& homeFallback) {
    // For example, "/x/data" gives "/x/data/<program folder>"; an empty value with home "/home/u"
    // and ".local/share" gives "/home/u/.local/share/<program folder>".
    if (isAbsolute(xdgValue)) return (fs::path(xdgValue) / programFolder).string();
    if (isAbsolute(home)) return (fs::path(home) / homeFallback / programFolder).string();
    return {};
}

std::vector<std::string> dataFolders(const FolderEnvironment& environment) {
    // "." always comes first, so it takes precedence over every other folder.
    std::vector<std::string> folders{currentFolder};
    auto add = [&folders](const fs::path& folder) {
        // Normalised before comparing, so "/a/./b" and "/a/b" count as one; the comparison is by
        // text only.
        const std::string text = folder.lexically_normal().string();
        for (const std::string& known : folders) {
            if (known == text) return;
        }
        folders.push_back(text);
    };
    const std::string dataHome = xdgProgramFolder(environment.xdgDataHome, environment.home, ".local/share");
    if (!dataHome.empty()) add(dataHome);
    if (isAbsolute(environment.executable)) {
        // For example, /opt/q/bin/prog gives /opt/q/share/<program folder>.
        add(fs::path(environment.executable).parent_path().parent_path() / "share" / programFolder);
    }
    return folders;
}

std::string folderForDisplay(const std::string& folder) {
    // If current_path fails, "." is shown as it is.
    if (folder != currentFolder) return folder;
    std::error_code error;
    const fs::path here = fs::current_path(error);
    return error ? folder : here.string();
}

std::string picturesFolder(const FolderEnvironment& environment) {
    if (!isAbsolute(environment.home)) return {};
    const std::string configHome =
        isAbsolute(environment.xdgConfigHome) ? environment.xdgConfigHome : environment.home + "/.config";
    std::string pictures = picturesFromUserDirs(configHome + "/user-dirs.dirs", environment.home);
    // Whichever candidate is chosen must exist as a folder, else the home itself is returned.
    if (pictures.empty()) pictures = environment.home + "/Pictures";
    if (isFolder(pictures)) return pictures;
    return environment.home;
}

}  // namespace base
