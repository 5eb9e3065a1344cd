// The remembered settings: the state file's text (a table of sound and
// damaged texts), and the program across runs with a state folder of the
// test's own: what one run ends with, the next starts with; --fresh; a
// damaged file; a script run without --state leaves them alone.
#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/ProgramRun.h"
#include "../support/PngFile.h"
#include "../support/ScriptRun.h"
#include "base/SavedSettings.h"

namespace {

namespace fs = std::filesystem;

TEST(SavedSettingsText, SoundAndDamagedTexts) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        std::string taken;  // sound: the text written again; damaged: part of the reason
    };
    const std::string head = "# Quorvane's remembered settings, written when it ends; safe to delete.\n";
    const Case cases[] = {
        {"empty", "", true, head},
        {"comments and blank lines", "# x\n\n   \n", true, head},
        {"every key", head + "location = 41.7249985 -72.7083359\nheight = 120\nfield = exact\nentry = keyboard\n"
                             "live = on\nmap = /home/me/maps/my map.esp\nwindow = 1024 768\n",
         true, head + "location = 41.7249985 -72.7083359\nheight = 120\nfield = exact\nentry = keyboard\n"
                      "live = on\nmap = /home/me/maps/my map.esp\nwindow = 1024 768\n"},
        {"an atlas frame", "centre = JO62\nspan = 40\n", true, head + "centre = JO62\nspan = 40\n"},
        {"the azimuthal view", "azimuthal = 2500\n", true, head + "azimuthal = 2500\n"},
        {"azimuthal radius too small", "azimuthal = 400\n", false, "azimuthal takes a radius of 500 to 20000 km"},
        {"azimuthal radius not a number", "azimuthal = far\n", false, "azimuthal takes"},
        {"spaces, tabs and CR around", "  height\t=  90 \r\nfield=table\r\n", true,
         head + "height = 90\nfield = table\n"},
        {"an unknown key is skipped", "colour = blue\nheight = 100\n", true, head + "height = 100\n"},
        {"no final line break", "live = off", true, head + "live = off\n"},
        {"junk line", "height = 110\nthis is no setting\n", false, "line 2: not \"key = value\""},
        {"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0", 10), false, "line 1"},
        {"height between steps", "height = 95\n", false, "height takes 90, 100, 110 or 120"},
        {"height out of range", "height = 130\n", false, "height takes"},
        {"negative height", "height = -110\n", false, "height takes"},
        {"latitude past the pole", "location = 91 10\n", false, "location takes"},
        {"one coordinate", "location = 41.7\n", false, "location takes"},
        {"three coordinates", "location = 41.7 -72 5\n", false, "location takes"},
        {"not a number", "location = north west\n", false, "location takes"},
        {"not finite", "location = nan 10\n", false, "location takes"},
        {"field", "field = wmm\n", false, "field takes table or exact"},
        {"entry", "entry = Keyboard\n", false, "entry takes keyboard or mouse"},
        {"live", "live = yes\n", false, "live takes on or off"},
        {"tiny window", "window = 10 10\n", false, "window takes"},
        {"huge window", "window = 99999 768\n", false, "window takes"},
        {"empty map", "map =\n", false, "map takes"},
        {"control byte in a name", "map = a\x01" "b\n", false, "map takes"},
        {"a key twice", "height = 90\nheight = 100\n", false, "line 2: height is given twice"},
        {"no key", "= 5\n", false, "line 1: not"},
        {"too long", "# " + std::string(base::savedSettingsMaxBytes, 'x') + "\n", false, "longer than 16 KiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const base::SavedSettingsRead read = base::parseSavedSettings(c.text);
        ASSERT_EQ(read.ok, c.ok) << read.error;
        if (c.ok) {
            EXPECT_EQ(base::formatSavedSettings(read.settings), c.taken);
        } else {
            EXPECT_NE(read.error.find(c.taken), std::string::npos) << read.error;
            EXPECT_FALSE(read.settings.heightKm) << "nothing of a damaged text is taken";
        }
    }
}

TEST(SavedSettingsText, WrittenTextReadsBackExactly) {
    base::SavedSettings settings;
    settings.latitude = 41.724998f;
    settings.longitude = -72.708336f;
    settings.heightKm = 90;
    settings.exactField = false;
    settings.keyboardEntry = false;
    settings.liveMode = true;
    settings.region = "europe";
    settings.windowWidth = 800;
    settings.windowHeight = 600;
    const base::SavedSettingsRead read = base::parseSavedSettings(base::formatSavedSettings(settings));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(*read.settings.latitude, *settings.latitude) << "a float survives the text unchanged";
    EXPECT_EQ(*read.settings.longitude, *settings.longitude);
    EXPECT_EQ(base::formatSavedSettings(read.settings), base::formatSavedSettings(settings));
    // A name that could not be read back is left out rather than damaging the file.
    settings.map = "two\nlines";
    EXPECT_TRUE(base::parseSavedSettings(base::formatSavedSettings(settings)).ok);
}

// The simple test map: -130..-60 E, 70..10 N on screen pixels 20..619, 14..262.
int columnOf(double longitude) { return 20 + static_cast<int>(std::lround((longitude + 130.0) * 599.0 / 70.0)); }
int rowOf(double latitude) { return 14 + static_cast<int>(std::lround((70.0 - latitude) * 248.0 / 60.0)); }

// The colour of one pixel of a screenshot, as 0xRRGGBB; -1 when unreadable.
long pixelOf(const fs::path& png, int x, int y) { return testsupport::readPng(png).rgbAt(x, y); }

std::vector<std::string> textRows(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    rows.resize(25);
    return rows;
}

class Remembered : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::makeDataDir("remembered");
        stateFile = dir / "state-home" / "quorvane" / "state";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The program on `script` with XDG_STATE_HOME in the test's folder; the
    // last screen in screen.txt and screen.png.
    testsupport::ProcessOutcome run(const std::string& script, const std::string& options,
                                    testsupport::ProgramRun::Capture capture = testsupport::ProgramRun::Capture::Both) {
        testsupport::writeFile(dir / "run.qvs", std::vector<std::uint8_t>(script.begin(), script.end()));
        fs::remove(dir / "screen.txt");
        fs::remove(dir / "screen.png");
        testsupport::ProgramRun program;
        program.dir = dir;
        program.arguments = "--script run.qvs --exit-text screen.txt --exit-screenshot screen.png " + options;
        program.environment = "XDG_STATE_HOME=" + testsupport::shellQuoted((dir / "state-home").string()) +
                              " HOME=" + testsupport::shellQuoted(dir.string());
        program.capture = capture;
        return testsupport::runProgram(program);
    }
    std::vector<std::string> rows() { return textRows(dir / "screen.txt"); }
    std::string stateText() { return testsupport::readText(stateFile); }

    fs::path dir;
    fs::path stateFile;
};

// F7 FN31PR typed, the height raised to 120 km, the exact field model.
const std::string settingUp = "key k\nkey F7\ntype FN31PR\nenter\nkey F8\nkey m\n";
const std::string white = "0xffffff";

TEST_F(Remembered, TheNextRunStartsWhereTheLastEnded) {
    ASSERT_EQ(run(settingUp, "--state").status, 0);
    const std::string saved = stateText();
    EXPECT_NE(saved.find("location = 41.7249985 -72.7083359\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("height = 120\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("field = exact\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("entry = keyboard\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("live = off\n"), std::string::npos) << saved;

    // The next run, doing nothing: started with every one of them.
    const auto second = run("steps 1\n", "--state");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output, "");
    const std::vector<std::string> screen = rows();
    EXPECT_NE(screen[0].find("Scattering height: 120 km"), std::string::npos) << screen[0];
    EXPECT_NE(screen[0].find("WMM "), std::string::npos) << "the exact model's label: " << screen[0];
    EXPECT_EQ(screen[19].substr(75, 4), "kybd");
    EXPECT_EQ(pixelOf(dir / "screen.png", columnOf(-72.708336), rowOf(41.724998)), 0xffffff)
        << "own location's white marker";
    EXPECT_EQ(stateText(), saved) << "kept as it was read";

    // A script without --state neither reads nor writes them.
    ASSERT_EQ(run("key F8\n", "").status, 0);
    EXPECT_NE(rows()[0].find("Scattering height: 120 km"), std::string::npos) << "110 km, the default, then F8";
    EXPECT_EQ(rows()[19].substr(75, 4), "    ");
    EXPECT_NE(pixelOf(dir / "screen.png", columnOf(-72.708336), rowOf(41.724998)), 0xffffff);
    EXPECT_EQ(stateText(), saved);

    // --fresh starts with the defaults and keeps the settings of its end.
    ASSERT_EQ(run("key F8\nkey F8\n", "--state --fresh").status, 0);
    EXPECT_NE(rows()[0].find("Scattering height:  90 km"), std::string::npos) << rows()[0];
    EXPECT_EQ(rows()[0].find("WMM "), std::string::npos) << rows()[0];
    EXPECT_EQ(stateText(),
              "# Quorvane's remembered settings, written when it ends; safe to delete.\n"
              "height = 90\nfield = table\nentry = mouse\nlive = off\n")
        << "no location";
}

// The azimuthal view shown at the end is shown at the next start, about the
// remembered location at its radius; V back to the map forgets it.
TEST_F(Remembered, TheAzimuthalViewComesBack) {
    // The view is made from the world atlas.
    fs::create_symlink(fs::path(QUORVANE_DATA_DIR) / "world.atlas", dir / "world.atlas");
    ASSERT_EQ(run("key k\nkey F7\ntype JN45\nenter\nkey v\nkey -\n", "--state").status, 0);
    EXPECT_NE(stateText().find("azimuthal = 10000\n"), std::string::npos) << stateText();
    const auto first = testsupport::readPng(dir / "screen.png");
    ASSERT_EQ(run("steps 1\n", "--state").status, 0);
    // The same disc on the map (the user's marker aside).
    const auto second = testsupport::readPng(dir / "screen.png");
    int differ = 0;
    for (int y = 14; y <= 262; ++y)
        for (int x = 20; x <= 619; ++x) differ += first.rgbAt(x, y) != second.rgbAt(x, y);
    EXPECT_LT(differ, 30);
    EXPECT_NE(stateText().find("azimuthal = 10000\n"), std::string::npos) << stateText();
    ASSERT_EQ(run("key v\n", "--state").status, 0);
    EXPECT_EQ(stateText().find("azimuthal"), std::string::npos) << stateText();
}

TEST_F(Remembered, ADamagedFileIsIgnoredWithOneLine) {
    fs::create_directories(stateFile.parent_path());
    testsupport::writeFile(stateFile, {'h', 'e', 'i', 'g', 'h', 't', ' ', '=', ' ', '9', '5', '\n'});
    const auto damaged = run("steps 1\n", "--state", testsupport::ProgramRun::Capture::Errors);
    EXPECT_EQ(damaged.status, 0);
    EXPECT_EQ(damaged.output, "quorvane: " + stateFile.string() +
                                  " is damaged (line 1: height takes 90, 100, 110 or 120); starting without "
                                  "remembered settings\n");
    EXPECT_NE(rows()[0].find("Scattering height: 110 km"), std::string::npos) << rows()[0];
    EXPECT_TRUE(base::parseSavedSettings(stateText()).ok) << "replaced by the settings of the run's end";

    // A folder under the name: the same one line, and the run goes on.
    fs::remove(stateFile);
    fs::create_directories(stateFile);
    const auto folder = run("steps 1\n", "--state", testsupport::ProgramRun::Capture::Errors);
    EXPECT_EQ(folder.status, 0);
    EXPECT_NE(folder.output.find(" is not a regular file; starting without remembered settings\n"),
              std::string::npos)
        << folder.output;
}

TEST_F(Remembered, WhatIsTakenAndWhatStays) {
    struct Case {
        const char* what;
        std::string file;     // the state file before the run
        std::string options;  // besides --state
        int row, column;      // where the screen shows it (1-based)
        std::string shown;
        std::string kept;     // a line of the state file after the run
    };
    const Case cases[] = {
        {"live mode", "live = on\n", "", 20, 71, "live", "live = on\n"},
        {"without a mouse every entry is typed; the remembered mode stays", "entry = mouse\n", "--no-mouse", 20,
         76, "kybd", "entry = mouse\n"},
        {"--field wins over the remembered model", "field = exact\n", "--field table", 1, 1, "", "field = table\n"},
        {"the remembered table: only where it covers the map", "field = table\n", "--frame 60,30,-20,40", 1, 1,
         "", "field = exact\n"},
    };
    std::error_code linked;
    fs::create_symlink(testsupport::sourceDataDir() / "world.atlas", dir / "world.atlas", linked);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(stateFile.parent_path());
        fs::create_directories(stateFile.parent_path());
        testsupport::writeFile(stateFile, std::vector<std::uint8_t>(c.file.begin(), c.file.end()));
        const auto outcome = run("steps 1\n", "--state " + c.options);
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        if (!c.shown.empty()) {
            EXPECT_EQ(rows()[c.row - 1].substr(c.column - 1, c.shown.size()), c.shown);
        }
        EXPECT_NE(stateText().find(c.kept), std::string::npos) << stateText();
    }
}

TEST_F(Remembered, AFolderThatCannotBeMadeIsOneLine) {
    // XDG_STATE_HOME under a regular file: nothing can be kept; the run ends as it would.
    testsupport::writeFile(dir / "state-home", {'x'});
    const auto outcome = run("key F8\n", "--state", testsupport::ProgramRun::Capture::Errors);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output.rfind("quorvane: cannot remember the settings in " + stateFile.string() + ": ", 0), 0u)
        << outcome.output;
    EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'), 1);
}

TEST_F(Remembered, TheMapIsRememberedWhileItCanBeShown) {
    testsupport::writeFile(dir / "other.esp", testsupport::simpleMapFile());
    ASSERT_EQ(run("steps 1\n", "--state other").status, 0);
    EXPECT_NE(stateText().find("map = other\n"), std::string::npos) << stateText();
    // Without a map on the command line, the remembered one, and it stays remembered.
    ASSERT_EQ(run("steps 1\n", "--state").status, 0);
    EXPECT_NE(stateText().find("map = other\n"), std::string::npos) << stateText();
    // Gone: one line, the default map, and it is no longer remembered.
    fs::remove(dir / "other.esp");
    const auto gone = run("steps 1\n", "--state", testsupport::ProgramRun::Capture::Errors);
    EXPECT_EQ(gone.status, 0);
    EXPECT_EQ(gone.output,
              "quorvane: the remembered map cannot be shown (OTHER.esp is not found); the default map instead\n");
    EXPECT_EQ(stateText().find("map ="), std::string::npos) << stateText();
}

}  // namespace
