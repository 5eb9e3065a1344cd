// The data folders and the desktop launcher's working folder, computed from
// stated environments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/Folders.h"
#include "tests/support/Scratch.h"

namespace {

using base::FolderEnvironment;

// Each case gives an environment and the whole list expected back. The order is always ".", then
// the data home with "quorvane" appended, then a share folder found beside the executable's bin
// folder. For "/opt/q/bin/quorvane" that folder is "/opt/q/share/quorvane".
TEST(DataFolders, OrderAndFallbacks) {
    struct Case {
        const char* what;
        FolderEnvironment environment;
        // The exact list the case expects, in order; a folder the environment cannot give is left
        // out rather than left empty.
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"XDG data home set",
         {"/x/data", "", "/home/u", "/opt/q/bin/quorvane"},
         {".", "/x/data/quorvane", "/opt/q/share/quorvane"}},
        {"XDG data home unset: ~/.local/share",
         {"", "", "/home/u", "/usr/bin/quorvane"},
         {".", "/home/u/.local/share/quorvane", "/usr/share/quorvane"}},
        {"a relative XDG data home is ignored",
         {"rel/data", "", "/home/u", "/usr/bin/quorvane"},
         {".", "/home/u/.local/share/quorvane", "/usr/share/quorvane"}},
        {"no home and no XDG data home",
         {"", "", "", "/usr/local/bin/quorvane"},
         {".", "/usr/local/share/quorvane"}},
        {"executable unknown",
         {"", "", "/home/u", ""},
         {".", "/home/u/.local/share/quorvane"}},
        {"an unpacked tree: path parts normalised",
         {"", "", "/home/u/", "/tmp/root/usr/bin/../bin/quorvane"},
         {".", "/home/u/.local/share/quorvane", "/tmp/root/usr/share/quorvane"}},
        {"the same folder twice is searched once",
         {"/opt/q/share", "", "/home/u", "/opt/q/bin/quorvane"},
         {".", "/opt/q/share/quorvane"}},
    };
    // SCOPED_TRACE adds the case's label to any failure inside the loop, so a failing row can be
    // found among the seven.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing whole vectors checks both the order and that nothing repeats. In the last
        // case, the XDG data home "/opt/q/share" and the executable both lead to
        // "/opt/q/share/quorvane", and that folder is expected only once.
        EXPECT_EQ(base::dataFolders(c.environment), c.folders);
    }
}

// The rule of every folder of the program's own (state, cache, settings,
// data): an XDG folder or a home that is not an absolute path is ignored,
// never taken from the current folder.
TEST(XdgProgramFolder, RelativeFoldersAreIgnored) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    // An absolute XDG folder wins even when the home is relative. Otherwise an absolute home gives
    // home + ".local/state" + "quorvane". With neither, the result is an empty string, not a
    // folder relative to the current one.
    const Case cases[] = {
        {"/x/state", "/home/u", "/x/state/quorvane"},
        {"", "/home/u", "/home/u/.local/state/quorvane"},
        {"rel/state", "/home/u", "/home/u/.local/state/quorvane"},
        {"", "relh", ""},
        {"rel/state", "relh", ""},
        {"./state", "", ""},
        {"/x/state", "relh", "/x/state/quorvane"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg) + " | " + c.home);
        // The third argument is the fallback below the home: "/home/u" and ".local/state" give
        // "/home/u/.local/state/quorvane".
        EXPECT_EQ(base::xdgProgramFolder(c.xdg, c.home, ".local/state"), c.folder);
    }
    // A relative home, no data home and no executable leave only the current folder.
    EXPECT_EQ(base::dataFolders({"", "", "relh", ""}), std::vector<std::string>{"."});
}

TEST(DataFolders, CurrentDirectoryIsShownAsItsPath) {
    // "." is shown as the absolute current path; any other folder comes back unchanged.
    EXPECT_EQ(base::folderForDisplay("."), std::filesystem::current_path().string());
    EXPECT_EQ(base::folderForDisplay("/usr/share/quorvane"), "/usr/share/quorvane");
}

TEST(PicturesFolder, UserDirsThenPicturesThenHome) {
    const auto root = testsupport::makeTempDir("pictures");
    const auto home = root / "home";
    // The .config folder exists but has no user-dirs.dirs yet, so the first checks fall through to
    // Pictures and then to the home.
    std::filesystem::create_directories(home / ".config");
    const FolderEnvironment environment{"", "", home.string(), ""};

    EXPECT_EQ(base::picturesFolder(environment), home.string()) << "no Pictures folder: home";

    std::filesystem::create_directories(home / "Pictures");
    EXPECT_EQ(base::picturesFolder(environment), (home / "Pictures").string());

    // A named Pictures folder (here in another language) wins once it exists.
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // Once user-dirs.dirs names $HOME/Bilder, the existing Pictures folder is no longer used: a
    // named folder that is missing gives the home.
    EXPECT_EQ(base::picturesFolder(environment), home.string()) << "named but missing: home";
    std::filesystem::create_directories(home / "Bilder");
    EXPECT_EQ(base::picturesFolder(environment), (home / "Bilder").string());

    // $XDG_CONFIG_HOME moves the file; an absolute folder is taken as it stands.
    const auto config = root / "config";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(root / "shots");
    // The file now sits under the XDG config home given in the environment's second field and
    // names an absolute folder without $HOME.
    std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << (root / "shots").string() << "\"\n";
    EXPECT_EQ(base::picturesFolder(FolderEnvironment{"", config.string(), home.string(), ""}),
              (root / "shots").string());

    // With no home at all, the result is empty.
    EXPECT_EQ(base::picturesFolder(FolderEnvironment{"", "", "", ""}), "") << "no home: stay where started";
    // The folder is removed only when the test gets this far; EXPECT failures do not stop it
    // before this line.
    std::filesystem::remove_all(root);
}

}  // namespace
