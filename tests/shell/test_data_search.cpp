// Finding a data file in the front end's folders, and the line that lists
// them when it is nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/ScriptRun.h"
#include "kernel/DataFiles.h"

namespace {

namespace fs = std::filesystem;

// The first folder that holds a file wins, whatever its case: magdipv2.dat is in both folders and
// first's copy is returned, while map.esp exists only in second as MAP.ESP and comes back with the
// capitals it has on disk. A name held by no folder, or an empty folder list, gives an empty
// string.
TEST(DataFiles, FirstFolderThatHoldsTheFileWinsWhateverTheCase) {
    const fs::path root = testsupport::makeTempDir("datafiles");
    const fs::path first = root / "first", second = root / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    testsupport::writeFile(second / "MAP.ESP", {1});
    testsupport::writeFile(second / "magdipv2.dat", {2});
    testsupport::writeFile(first / "magdipv2.dat", {3});
    const std::vector<std::string> folders{first.string(), second.string()};

    EXPECT_EQ(kernel::findDataFile(folders, "magdipv2.dat"), (first / "magdipv2.dat").string());
    EXPECT_EQ(kernel::findDataFile(folders, "map.esp"), (second / "MAP.ESP").string());
    EXPECT_EQ(kernel::findDataFile(folders, "east.esp"), "");
    EXPECT_EQ(kernel::findDataFile({}, "map.esp"), "") << "no folders, no file";
    {
        // With second as the current directory, "." listed first yields the bare file name, not a
        // path joined to ".".
        testsupport::InDirectory in(second);
        EXPECT_EQ(kernel::findDataFile({".", first.string()}, "magdipv2.dat"), "magdipv2.dat")
            << "the current directory by the name as given";
    }
    fs::remove_all(root);
}

TEST(DataFiles, SearchedLineNamesEveryFolderOrIsCut) {
    const std::vector<std::string> folders{"/a", "/home/u/.local/share/quorvane", "/usr/share/quorvane"};
    EXPECT_EQ(kernel::searchedFoldersLine(folders, 240),
              "Searched: /a, /home/u/.local/share/quorvane, /usr/share/quorvane");
    // A 301-character folder makes the line longer than 240, so it is cut to exactly 240
    // characters ending in "...".
    const std::vector<std::string> longFolders{"/" + std::string(300, 'x'), "/usr/share/quorvane"};
    const std::string cut = kernel::searchedFoldersLine(longFolders, 240);
    EXPECT_EQ(cut.size(), 240u);
    EXPECT_EQ(cut.substr(0, 11), "Searched: /");
    EXPECT_EQ(cut.substr(237), "...");
}

}  // namespace
