// F7 and the location entry it shares with every feature: typed grid squares,
// clicks with the live read-out, and every way to cancel.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/ScriptRun.h"
#include "geodesy/GridSquare.h"
#include "ui/LocationEntry.h"
#include "geodesy/SphericalGeometry.h"

using testsupport::RunResult;
using testsupport::runScript;

namespace {

// Screen pixel of a map position on the North America test map (-130..-60, 70..10).
int columnOf(double longitude) { return 20 + static_cast<int>(std::lround((longitude + 130.0) * 599.0 / 70.0)); }
int rowOf(double latitude) { return 14 + static_cast<int>(std::lround((70.0 - latitude) * 248.0 / 60.0)); }

class UserLocation : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::makeDataDir("userloc"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    RunResult typed(const std::string& body) { return runScript("key k\n" + body, dir); }
    std::filesystem::path dir;
};

TEST_F(UserLocation, TypedFourCharactersAreCompletedWithMM) {
    const RunResult run = typed("key F7\ntype jo62\nenter\n");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.state.entryText, "JO62MM");
    // The centre-of-subsquare-MM point: 52.517 N, 13.042 E.
    EXPECT_NEAR(run.state.userLocation.latitude, 52.517, 0.0005);
    EXPECT_NEAR(run.state.userLocation.longitude, 13.042, 0.0005);
    EXPECT_FALSE(run.state.analysisRunning);
    EXPECT_EQ(run.text(23, 2, 26), "F1: Plot Isoflection Locii") << "back at the menu";
    EXPECT_EQ(run.text(20, 76, 4), "kybd");
}

TEST_F(UserLocation, TypedEntriesOfEveryShape) {
    struct Case {
        std::string typedText;
        std::string entryText;
        float latitude, longitude;  // degrees, from the grid-square arithmetic
    };
    const Case cases[] = {
        {"FN31PR", "FN31PR", 41.724998f, -72.708336f},
        {"fn31pr", "FN31PR", 41.724998f, -72.708336f},
        {"  fn31pr  ", "FN31PR", 41.724998f, -72.708336f},  // blanks around are dropped
        {"FN31PRXX9", "FN31PRXX9", 41.724998f, -72.708336f},  // past the sixth: ignored by the conversion
        {"fn31", "FN31MM", 41.516666f, -72.958336f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typedText);
        const RunResult run = typed("key F7\ntype " + c.typedText + "\nenter\n");
        EXPECT_EQ(run.state.entryText, c.entryText);
        EXPECT_NEAR(run.state.userLocation.latitude, c.latitude, 1e-4);
        EXPECT_NEAR(run.state.userLocation.longitude, c.longitude, 1e-4);
        EXPECT_EQ(run.pixel(columnOf(c.longitude), rowOf(c.latitude)), 15) << "white marker dot";
        EXPECT_EQ(run.row(21), std::string(80, ' ')) << "no error";
    }
}

TEST_F(UserLocation, FiveCharactersReportErrorFiveAndTheConversionGoesOn) {
    // The first conversion leaves "R" in position 6; the second, five
    // characters long, reads its missing sixth position from there.
    const RunResult run = typed("key F7\ntype FN31PR\nenter\nkey F7\ntype FN31P\nenter\n");
    EXPECT_EQ(run.state.entryText, "FN31P");
    EXPECT_NEAR(run.state.userLocation.latitude, 41.724998f, 1e-4);
    EXPECT_NEAR(run.state.userLocation.longitude, -72.708336f, 1e-4);
}

TEST_F(UserLocation, FiveCharacterErrorIsReportedOnRow21) {
    // The feature clears the prompt rows right after the entry, so look at
    // the screen the entry itself leaves.
    auto parsed = platform::parseScript("type FN31P\nenter\n", "entry");
    platform::ScriptPlatform io(parsed.commands, {});
    kernel::Program program(io, testsupport::fixedField());
    program.state.keyboardEntry = true;
    program.state.mapFrame = map::parseMapFile(testsupport::simpleMapFile()).frame;
    const ui::EntryResult entry = ui::askLocation(program, ui::EntryFor::UserLocation);
    EXPECT_EQ(display::textRow(io.screen, 21).substr(0, 20), "Undefined Error:  5 ");
    EXPECT_EQ(entry.gridSquare, "FN31P");
    // Position 6 kept the code of the previous conversion: zero at first.
    EXPECT_EQ(program.state.gridSquareCodes.codes[5], 0.0f);
}

TEST_F(UserLocation, CommaIsRefusedWithRedoFromStart) {
    const RunResult run = typed("key F7\ntype FN31,PR\nenter\n");  // the script ends at the repeated prompt
    EXPECT_EQ(run.text(21, 1, 15), "Redo from start");
    EXPECT_EQ(run.text(20, 1, 21), "Enter Grid Square: ? ");
    EXPECT_EQ(run.state.userLocation.latitude, 0);
}

TEST_F(UserLocation, SecondEntryGreysTheFirstMarker) {
    const RunResult run = typed("key F7\ntype FN31PR\nenter\nkey F7\ntype EM79UT\nenter\n");
    EXPECT_EQ(run.pixel(columnOf(-72.708336), rowOf(41.724998)), 7) << "previous marker grey";
    EXPECT_EQ(run.pixel(columnOf(-84.291664), rowOf(39.808334)), 15) << "new marker white";
    EXPECT_EQ(run.state.entryText, "EM79UT");
}

TEST_F(UserLocation, EmptyEntryUnsetsTheLocationAndF5NoLongerMarksIt) {
    const RunResult run = typed("key F7\ntype FN31PR\nenter\nkey F7\nenter\nkey F5\n");
    EXPECT_EQ(run.state.userLocation.latitude, 0);
    EXPECT_EQ(run.state.userLocation.longitude, 0);
    EXPECT_EQ(run.pixel(columnOf(-72.708336), rowOf(41.724998)), 0) << "bare sea after F5";
    EXPECT_EQ(run.state.entryText, "") << "a cancelled entry leaves the entry text empty";
    EXPECT_FALSE(run.state.analysisRunning);
}

TEST_F(UserLocation, F5MarksASetLocationAgain) {
    const RunResult run = typed("key F7\ntype FN31PR\nenter\nkey F5\n");
    EXPECT_EQ(run.pixel(columnOf(-72.708336), rowOf(41.724998)), 15);
    EXPECT_EQ(run.text(20, 76, 4), "kybd");
}

TEST_F(UserLocation, ClickShowsTheReadoutAndMarksThePoint) {
    // Pixel (420, 120) of the test map (70 N to 10 N, 130 W to 60 W): map
    // column 400 of 600 and row 106 of 249, so 130 - 400 * 70 / 600 = 83.333 W
    // and 70 - 106 * 60 / 249 = 44.458 N: field EN, square 84. The latitude
    // lies 27.47' into its square: subsquare letter 27.47 / 2.5 = 10.99, K.
    // The longitude lies exactly on a subsquare edge, 40' into its square;
    // as a single (83.333336 W) it lies a hair west of it: 7.99997, H.
    const std::string readout = "Lat.: 44.458\xF8 Long.:  -83.333\xF8 EN84HK";
    const RunResult moved = runScript("key F7\nmove 420 120\n", dir);  // the script ends while picking
    EXPECT_EQ(moved.row(1).substr(0, readout.size()), readout);
    EXPECT_EQ(moved.text(20, 1, 42), "Click on user location.                   ");
    EXPECT_TRUE(moved.pointerVisible);

    const RunResult clicked = runScript("key F7\nclick 420 120\n", dir);
    EXPECT_NEAR(clicked.state.userLocation.latitude, 70.0 - 106.0 * 60.0 / 249.0, 1e-4);
    EXPECT_NEAR(clicked.state.userLocation.longitude, -130.0 + 400.0 * 70.0 / 600.0, 1e-4);
    EXPECT_EQ(clicked.state.entryText, "EN84HK");
    // The dot lands where the map view puts that position: pixelToGeo divides
    // by 600 columns, the view spreads the edges over 599.
    EXPECT_EQ(clicked.pixel(columnOf(clicked.state.userLocation.longitude), rowOf(clicked.state.userLocation.latitude)),
              15);
    EXPECT_FALSE(clicked.pointerVisible);
    EXPECT_EQ(clicked.row(1).substr(0, readout.size()), readout) << "the read-out stays after the pick";
}

TEST_F(UserLocation, EscAndRightButtonCancelAPick) {
    for (const char* cancel : {"key Esc\n", "rclick 300 100\n"}) {
        SCOPED_TRACE(cancel);
        const RunResult run = runScript(std::string("key F7\nclick 420 120\nkey F7\n") + cancel, dir);
        EXPECT_EQ(run.state.userLocation.latitude, 0);
        EXPECT_EQ(run.state.userLocation.longitude, 0);
        EXPECT_EQ(run.state.entryText, "") << "not the grid square of the first pick";
        EXPECT_EQ(run.pixel(columnOf(-83.333336), rowOf(44.458)), 7) << "the previous marker stays grey";
        EXPECT_FALSE(run.pointerVisible);
        EXPECT_EQ(run.text(23, 2, 26), "F1: Plot Isoflection Locii");
        EXPECT_EQ(run.text(20, 1, 10), "          ");
    }
}

TEST_F(UserLocation, ACancelledEntryEmptiesTheEntryTextButF2KeepsItsOwnTexts) {
    // F7 leaves FN31PR in the entry text; then another feature's entry is cancelled.
    struct Case {
        const char* label;
        bool mouse;
        std::string script;
        std::string entryText;
    };
    const Case cases[] = {
        {"F1, empty typed entry", false, "key F7\ntype FN31PR\nenter\nkey F1\nenter\n", ""},
        {"F1, right button", true, "key F7\nclick 420 120\nkey F1\nrclick 300 100\n", ""},
        {"F1, Esc", true, "key F7\nclick 420 120\nkey F1\nkey Esc\n", ""},
        {"F2, first station", false, "key F7\ntype FN31PR\nenter\nkey F2\nenter\n", "FN31PR"},
        {"F2, second station", false, "key F7\ntype FN31PR\nenter\nkey F2\ntype EM79\nenter\nenter\n", "FN31PR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RunResult run = runScript((c.mouse ? "" : "key k\n") + c.script, dir);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.state.entryText, c.entryText);
        EXPECT_NE(run.state.userLocation.latitude, 0) << "only F7's own cancel unsets the location";
        EXPECT_EQ(run.text(23, 2, 26), "F1: Plot Isoflection Locii");
    }
}

TEST_F(UserLocation, OneHeldPressMakesOnePick) {
    // A press held over the next F7 does not pick at once for it.
    const RunResult run = runScript("key F7\nclick 420 120\nkey F7\nmove 300 200\n", dir);
    EXPECT_EQ(run.pixel(columnOf(-83.333336), rowOf(44.458)), 7);
    EXPECT_EQ(run.text(20, 1, 23), "Click on user location.") << "still waiting for the second pick";
}

TEST_F(UserLocation, AfterACancelOneF10EndsTheProgram) {
    const RunResult run = typed("key F7\nenter\nkey F10\nkey F7\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.row(20).substr(0, 10), std::string(10, ' ')) << "the F7 after F10 never ran";
}

}  // namespace
