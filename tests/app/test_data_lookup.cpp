// The program as installed: its data found in the current directory, the
// user's data folder or the installation beside the executable, in that
// order; --help and --version; the desktop launcher's working folder.
// Each run starts a copy of the real program inside a made-up installation
// tree, with its own home.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../support/ProgramRun.h"
#include "../support/PngFile.h"
#include "../support/ScriptRun.h"
#include "display/Screen.h"

namespace {

namespace fs = std::filesystem;

using Outcome = testsupport::ProcessOutcome;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A made-up machine: an installation under prefix/ (bin/quorvane, the whole
// program it starts in libexec/quorvane-full, share/quorvane/), a home, a
// data home and an empty working folder.
struct Machine {
    fs::path root, prefix, home, xdg, work;

    explicit Machine(const std::string& name) {
        root = testsupport::makeTempDir("lookup-" + name);
        prefix = root / "prefix";
        home = root / "home";
        xdg = root / "xdg";
        work = root / "work";
        for (const fs::path& dir : {prefix / "bin", prefix / "libexec", prefix / "share" / "quorvane", home, xdg, work}) {
            fs::create_directories(dir);
        }
        // A hard link keeps the copy cheap; /proc/self/exe names the path it was started by.
        std::error_code error;
        fs::create_hard_link(QUORVANE_BINARY, prefix / "bin" / "quorvane", error);
        if (error) fs::copy_file(QUORVANE_BINARY, prefix / "bin" / "quorvane");
        const fs::path whole = fs::path(QUORVANE_BINARY).parent_path() / "quorvane-full";
        error.clear();
        fs::create_hard_link(whole, prefix / "libexec" / "quorvane-full", error);
        if (error) fs::copy_file(whole, prefix / "libexec" / "quorvane-full");
    }
    ~Machine() { fs::remove_all(root); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    fs::path installed() const { return prefix / "share" / "quorvane"; }

    // Runs the installed program in work/ with HOME set and XDG_DATA_HOME set or unset.
    Outcome run(const std::string& arguments, bool setXdg) const {
        testsupport::ProgramRun run;
        run.dir = work;
        run.arguments = arguments;
        run.binary = (prefix / "bin" / "quorvane").string();
        // The other folders follow HOME, as on a machine that sets none of them.
        run.environment = "-u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME ";
        run.environment += setXdg ? "XDG_DATA_HOME=" + quoted(xdg) : std::string("-u XDG_DATA_HOME");
        run.environment += " HOME=" + quoted(home);
        return testsupport::runProgram(run);
    }
};

// A whole map of one colour, so that a screenshot tells which file was read.
void writeMap(const fs::path& folder, int colour) {
    fs::create_directories(folder);
    testsupport::writeFile(folder / "map.esp",
                           testsupport::mapFileBytes(70, 10, -130, -60, [colour](int, int) { return colour; }));
}

void writeDip(const fs::path& folder) {
    fs::create_directories(folder);
    testsupport::writeFile(folder / "magdipv2.dat", testsupport::simpleDipFile());
}

// The palette colour number of a screenshot pixel; -1 when it cannot be read.
int screenshotColour(const fs::path& png, int x, int y) { return testsupport::readPng(png).paletteColourAt(x, y); }

std::vector<std::string> textRows(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

TEST(DataLookup, CurrentDirectoryThenDataHomeThenInstallation) {
    enum Where { Work = 1, DataHome = 2, DefaultDataHome = 4, Installed = 8 };
    struct Case {
        const char* what;
        int mapsIn;  // folders that hold a map.esp (each its own colour)
        int dipIn;   // folders that hold a magdipv2.dat
        bool setXdg;
        int status;
        int mapColour;  // of the map that was read; -1 for none
    };
    const Case cases[] = {
        {"the user's own map in the current directory wins", Work | DataHome | Installed, Installed, true, 0, 2},
        {"$XDG_DATA_HOME/quorvane before the installation", DataHome | Installed, DataHome | Installed, true, 0, 3},
        {"~/.local/share/quorvane when XDG_DATA_HOME is unset", DefaultDataHome | Installed, Installed, false, 0, 5},
        {"the installation beside the executable", Installed, Installed, true, 0, 6},
        {"an own dip table with the installed map", Installed, Work, true, 0, 6},
        {"nothing anywhere", 0, 0, true, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Machine machine("case");
        const fs::path defaultDataHome = machine.home / ".local" / "share" / "quorvane";
        if (c.mapsIn & Work) writeMap(machine.work, 2);
        if (c.mapsIn & DataHome) writeMap(machine.xdg / "quorvane", 3);
        if (c.mapsIn & DefaultDataHome) writeMap(defaultDataHome, 5);
        if (c.mapsIn & Installed) writeMap(machine.installed(), 6);
        if (c.dipIn & Work) writeDip(machine.work);
        if (c.dipIn & DataHome) writeDip(machine.xdg / "quorvane");
        if (c.dipIn & Installed) writeDip(machine.installed());
        const fs::path script = machine.root / "empty.qvs";
        std::ofstream(script) << "";
        const fs::path shot = machine.root / "shot.png";
        const fs::path text = machine.root / "rows.txt";

        const Outcome outcome = machine.run(
            "--script " + quoted(script) + " --exit-screenshot " + quoted(shot) + " --exit-text " + quoted(text),
            c.setXdg);
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        if (c.mapColour >= 0) {
            EXPECT_EQ(screenshotColour(shot, 320, 100), c.mapColour);
            continue;
        }
        const std::vector<std::string> rows = textRows(text);
        ASSERT_GE(rows.size(), 23u);
        EXPECT_EQ(rows[20].substr(0, 18), "MAP.ESP not found.");
        EXPECT_EQ(rows[21].substr(0, 51), "MAP.ESP must be in the same directory as TULVEN.EXE");
        const std::string searched =
            "Searched: " + fs::canonical(machine.work).string() + ", " + (machine.xdg / "quorvane").string() + ", " +
            machine.installed().string();
        std::string shown = rows[22];
        for (std::size_t r = 23; r < rows.size(); ++r) shown += rows[r];
        EXPECT_EQ(shown.substr(0, searched.size()), searched);
    }
}

TEST(DataLookup, DemoScriptFromTheInstallationWhenNoDisplay) {
    const Machine machine("demo");
    writeMap(machine.installed(), 6);
    writeDip(machine.installed());
    std::ofstream(machine.installed() / "demo.qvs") << "key F10\n";
    const Outcome outcome = machine.run("", true);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("running the demo script"), std::string::npos) << outcome.output;
}

TEST(CommandLine, HelpAndVersionEndAtOnceWithoutAWindow) {
    const Machine machine("help");
    const Outcome help = machine.run("--help", true);
    EXPECT_EQ(help.status, 0);
    for (const char* needed :
         {"usage: quorvane", "--script FILE", "--no-mouse", "--exit-text FILE", "--exit-screenshot FILE",
          "--clock-step SECONDS", "--in-pictures", "--help", "--version", "F1 ", "F2 ", "F3 ", "F4 ", "F5 ", "F6 ",
          "F7 ", "F8 ", "F10 ", "F11 ", "K ", "XDG_DATA_HOME", "~/.local/share/quorvane", "share/quorvane",
          "Exit status: 0", "1 after a missing", "2 for a usage", "3 when a picture"}) {
        EXPECT_NE(help.output.find(needed), std::string::npos) << needed << "\n" << help.output;
    }
    EXPECT_EQ(help.output.find("no display"), std::string::npos) << "no window was tried";

    const Outcome version = machine.run("--version", true);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("quorvane ", 0), 0u) << version.output;
    EXPECT_EQ(version.output.find("no display"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(machine.work)) << "nothing written";
}

TEST(CommandLine, InPicturesWorksInThePicturesFolder) {
    const Machine machine("pictures");
    writeMap(machine.installed(), 6);
    writeDip(machine.installed());
    fs::create_directories(machine.home / "Pictures");
    // The script is named relative to the folder the program was started in.
    std::ofstream(machine.work / "save.qvs") << "key F6\nkey F10\n";
    const Outcome outcome = machine.run("--in-pictures --script save.qvs", true);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_TRUE(fs::exists(machine.home / "Pictures" / "F-A.PCX"));
    EXPECT_FALSE(fs::exists(machine.work / "F-A.PCX"));
}

// The settings file that names the Pictures folder is read as a data file
// is: a FIFO or a link to a device under its name is not read (no wait, no
// endless read), and the program works in ~/Pictures instead.
TEST(CommandLine, InPicturesReadsTheSettingsFileSafely) {
    const Machine machine("userdirs");
    writeMap(machine.installed(), 6);
    writeDip(machine.installed());
    fs::create_directories(machine.home / "Pictures");
    fs::create_directories(machine.home / ".config");
    fs::create_directories(machine.home / "Named");
    std::ofstream(machine.work / "save.qvs") << "key F6\nkey F10\n";
    const fs::path userDirs = machine.home / ".config" / "user-dirs.dirs";
    struct Case {
        const char* what;
        std::function<void()> make;
        fs::path folder;  // where the picture lands
    };
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(userDirs.c_str(), 0600), 0); }, machine.home / "Pictures"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", userDirs); }, machine.home / "Pictures"},
        {"a file naming a folder",
         [&] { std::ofstream(userDirs) << "XDG_PICTURES_DIR=\"$HOME/Named\"\n"; }, machine.home / "Named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(userDirs);
        c.make();
        const Outcome outcome = machine.run("--in-pictures --script save.qvs", true);
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_TRUE(fs::exists(c.folder / "F-A.PCX"));
        fs::remove(c.folder / "F-A.PCX");
    }
}

// Started in a folder that has since been deleted: no crash; a script named
// by its full path still runs.
TEST(CommandLine, InPicturesFromADeletedFolder) {
    const Machine machine("deleted");
    writeMap(machine.installed(), 6);
    writeDip(machine.installed());
    fs::create_directories(machine.home / "Pictures");
    std::ofstream(machine.root / "save.qvs") << "key F6\nkey F10\n";
    const std::string program = quoted(machine.prefix / "bin" / "quorvane");
    const std::string start = "mkdir " + quoted(machine.root / "gone") + " && cd " + quoted(machine.root / "gone") +
                              " && rmdir " + quoted(machine.root / "gone") + " && env -u DISPLAY -u WAYLAND_DISPLAY HOME=" +
                              quoted(machine.home) + " XDG_DATA_HOME=" + quoted(machine.xdg) + " timeout -s KILL 60 " + program;
    Outcome outcome = testsupport::runShellCommand(start + " --in-pictures --script " +
                                                   quoted(machine.root / "save.qvs") + " 2>&1; echo status $?");
    EXPECT_EQ(outcome.output, "status 0\n");
    EXPECT_TRUE(fs::exists(machine.home / "Pictures" / "F-A.PCX"));
    outcome = testsupport::runShellCommand(start + " --in-pictures --script save.qvs 2>&1; echo status $?");
    EXPECT_NE(outcome.output.find("status 2\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("save.qvs: cannot be read"), std::string::npos) << outcome.output;
}

}  // namespace
