// The folders the program reads its data files from, and the folder the
// desktop launcher starts it in. Everything here is computed from an explicit
// environment record, so that tests can state any home, data home or install
// place; environmentOfThisProcess() fills the record for the real run.
#pragma once

#include <string>
#include <vector>

namespace base {

struct FolderEnvironment {
    std::string xdgDataHome;    // $XDG_DATA_HOME, empty when unset
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME, empty when unset
    std::string home;           // $HOME, empty when unset
    std::string executable;     // absolute path of the running program, empty when unknown
};

// $XDG_DATA_HOME, $XDG_CONFIG_HOME, $HOME and /proc/self/exe of this process.
FolderEnvironment environmentOfThisProcess();

// The program's folder under one XDG base folder: `xdgValue`/quorvane when
// the variable is an absolute path, else `home`/`homeFallback`/quorvane
// (homeFallback such as ".local/state") when the home is one; empty when
// neither is. A relative value is ignored as the XDG rule says, so that a
// HOME of "relh" never puts the program's files into the current folder.
// The state, cache, settings and data folders all take this rule.
std::string xdgProgramFolder(const std::string& xdgValue, const std::string& home, const std::string& homeFallback);

// The current directory, as it appears in a list of data folders.
inline constexpr const char* currentFolder = ".";

// The folders searched for the data files (the maps, magdipv2.dat, the demo
// script), in order:
//   1. the current directory (".");
//   2. $XDG_DATA_HOME/quorvane, or ~/.local/share/quorvane when the variable
//      is unset, empty or not an absolute path (the XDG rule);
//   3. share/quorvane beside the bin/ folder of the executable, so an
//      installed, unpacked or moved tree finds its own data.
// A folder that cannot be formed (no home, no executable) is left out, and a
// folder that appears twice is kept only in its first place.
std::vector<std::string> dataFolders(const FolderEnvironment& environment);

// A folder of that list as shown to the user: the current directory as its
// absolute path, the others as they stand.
std::string folderForDisplay(const std::string& folder);

// The folder the desktop entry starts the program in: the user's Pictures
// folder (XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, ~/Pictures
// when that file does not name one) when it exists, else the home folder;
// empty when there is no home either. user-dirs.dirs is read as a data file
// is (base/Files.h): a regular file only, never a FIFO or a device, and no
// more than its first 64 KiB.
std::string picturesFolder(const FolderEnvironment& environment);

}  // namespace base
