// The installed program, started the way a user starts it: from an empty
// folder, with an empty home, its data only where the installation put it
// (or in the user's data folder). Every screen that names or reads a data
// file is seen once this way: the start, the help page, the not-found
// screen and the demo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/Installed.h"

namespace {

namespace fs = std::filesystem;
using testsupport::InstalledRun;
using testsupport::shellQuoted;

std::vector<std::string> rowsOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

// The row that starts with `start`, without its trailing blanks; empty when none does.
std::string rowStarting(const std::vector<std::string>& rows, const std::string& start) {
    for (std::string row : rows) {
        if (row.rfind(start, 0) != 0) continue;
        row.erase(row.find_last_not_of(' ') + 1);
        return row;
    }
    return {};
}

// A file name as the help page shows it: 70 columns at most, cut from the left.
std::string shownName(const std::string& name) {
    return name.size() <= 70 ? name : "..." + name.substr(name.size() - 67);
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& tree = testsupport::installedTree();
        ASSERT_EQ(tree.error, "");
        for (const char* file : {"map.esp", "magdipv2.dat", "demo.qvs"})
            ASSERT_TRUE(fs::exists(tree.dataFolder() / file)) << "not installed: " << file;
    }

    // Writes `script` beside the working folder and runs it with the screen's
    // text saved; returns the text rows of the last screen.
    static std::vector<std::string> runScript(InstalledRun& run, const std::string& script,
                                              const std::string& more = "") {
        const fs::path file = run.root / "s.qvs";
        std::ofstream(file) << script;
        const fs::path text = run.root / "last.txt";
        run.run("--script " + shellQuoted(file.string()) + " --exit-text " + shellQuoted(text.string()) +
                (more.empty() ? "" : " " + more));
        return rowsOf(text);
    }
};

TEST_F(Installed, StartsWithTheInstalledMapAndWritesNothing) {
    InstalledRun run("start");
    const auto rows = runScript(run, "key k\n");
    EXPECT_EQ(run.outcome.status, 0) << run.outcome.output;
    EXPECT_EQ(run.outcome.output, "");
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].substr(54), "Scattering height: 110 km ");
    EXPECT_EQ(rows[19].substr(75, 4), "kybd");
    EXPECT_TRUE(fs::is_empty(run.work)) << "nothing is written in the working folder";
    EXPECT_TRUE(fs::is_empty(run.home)) << "nothing is written in the home folder";
}

// The help page names each data file where the program really read it.
TEST_F(Installed, HelpPageNamesTheFilesWhereTheyWereFound) {
    const fs::path installed = testsupport::installedTree().dataFolder();
    struct Case {
        const char* what;
        bool mapInDataHome;  // a map.esp of the user's in $XDG_DATA_HOME/quorvane
        bool mapInWork;      // a map.esp in the working folder
    };
    const Case cases[] = {
        {"both from the installation", false, false},
        {"the map from $XDG_DATA_HOME/quorvane", true, false},
        {"the map from the working folder", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstalledRun run("help");
        run.setDataHome = true;
        fs::path map = installed / "map.esp";
        if (c.mapInDataHome) {
            fs::create_directories(run.dataHome / "quorvane");
            fs::copy_file(installed / "map.esp", run.dataHome / "quorvane" / "map.esp");
            map = run.dataHome / "quorvane" / "map.esp";
        }
        if (c.mapInWork) {
            fs::copy_file(installed / "map.esp", run.work / "map.esp");
            map = fs::canonical(run.work) / "map.esp";
        }
        const auto rows = runScript(run, "key ?\ntext " + (run.root / "help.txt").string() + "\nkey x\n");
        EXPECT_EQ(run.outcome.status, 0) << run.outcome.output;
        const auto page = rowsOf(run.root / "help.txt");
        EXPECT_EQ(rowStarting(page, "Map "), "Map       " + shownName(map.string()));
        EXPECT_EQ(rowStarting(page, "Dip table "), "Dip table " + shownName((installed / "magdipv2.dat").string()));
    }
}

TEST_F(Installed, MissingMapNamesEveryFolderSearched) {
    InstalledRun run("notfound");
    const auto rows = runScript(run, "", "nosuchmap");
    EXPECT_EQ(run.outcome.status, 1) << run.outcome.output;
    ASSERT_GE(rows.size(), 23u);
    EXPECT_EQ(rows[20].substr(0, 24), "NOSUCHMAP.ESP not found.");
    std::string shown;
    for (std::size_t r = 22; r < rows.size(); ++r) shown += rows[r];
    std::string searched = "Searched: " + fs::canonical(run.work).string() + ", " +
                           (run.home / ".local" / "share" / "quorvane").string() + ", " +
                           testsupport::installedTree().dataFolder().lexically_normal().string();
    // The three rows hold 240 characters; a longer line ends in "...".
    if (searched.size() > 240) searched = searched.substr(0, 237) + "...";
    EXPECT_EQ(shown.substr(0, searched.size()), searched);
}

TEST_F(Installed, WithoutADisplayTheInstalledDemoRuns) {
    InstalledRun run("demo");
    run.run("", 300);
    EXPECT_EQ(run.outcome.status, 0) << run.outcome.output;
    EXPECT_NE(run.outcome.output.find("running the demo script demo.qvs headless instead."), std::string::npos)
        << run.outcome.output;
    EXPECT_TRUE(fs::exists(run.work / "quorvane-demo.png")) << "the demo's picture lands where the program ran";
}

}  // namespace
