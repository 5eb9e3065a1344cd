// The location entry gives its answer back: a position or the cancel. It
// stores nothing in the state; the features keep what they asked for.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/ScriptRun.h"
#include "geodesy/Constants.h"
#include "geodesy/GridSquare.h"
#include "ui/LocationEntry.h"

namespace {

// A program on the North America test map (70 N to 10 N, 130 W to 60 W)
// that reads the script's input.
struct Entry {
    explicit Entry(const std::string& script, bool typed)
        : io(platform::parseScript(script, "entry").commands, {}), program(io, testsupport::fixedField()) {
        program.state.keyboardEntry = typed;
        program.state.mousePresent = io.mouseReset();
        program.state.mapFrame = map::parseMapFile(testsupport::simpleMapFile()).frame;
        // What the features keep, set to values no entry gives.
        program.state.entryText = "KEPT";
        program.state.userLocation = {12.5f, -100.25f};
        program.state.stations[0] = {20.0f, -90.0f, "EL09  "};
        program.state.stations[1] = {30.0f, -80.0f, "EM90  "};
    }
    void expectNothingStored() const {
        const kernel::ProgramState& state = program.state;
        EXPECT_EQ(state.entryText, "KEPT");
        EXPECT_EQ(state.userLocation.latitude, 12.5f);
        EXPECT_EQ(state.userLocation.longitude, -100.25f);
        EXPECT_EQ(state.stations[0].gridSquare, "EL09  ");
        EXPECT_EQ(state.stations[0].latitude, 20.0f);
        EXPECT_EQ(state.stations[1].gridSquare, "EM90  ");
        EXPECT_EQ(state.stations[1].longitude, -80.0f);
    }
    platform::ScriptPlatform io;
    kernel::Program program;
};

// The position a fresh conversion gives for `text`, in map form.
geodesy::GeoPoint converted(std::string text) {
    geodesy::GridSquareCodes codes;
    const geodesy::GeoPoint radian = geodesy::gridSquareToGeo(text, codes, {});
    return {static_cast<float>(radian.latitude * geodesy::radToDeg),
            static_cast<float>(radian.longitude * geodesy::radToDeg)};
}

// In mouse mode too: the first letter typed while the pointer is awaited
// turns the entry into a typed one, its prompt on row 20 in place of the
// click text; the mode stays.
TEST(LocationEntry, ATypedSquareComesBackAndNothingIsStored) {
    struct Case {
        ui::EntryFor who;
        std::string gridSquare;  // as it comes back
        std::string prompt;      // the typed entry's
    };
    // F2's stations keep 4 typed characters as 4; the others have them completed.
    const Case cases[] = {
        {ui::EntryFor::FirstStation, "FN31", "Enter Grid Square of first location: ? fn31"},
        {ui::EntryFor::SecondStation, "FN31", "Enter Grid Square of second location: ? fn31"},
        {ui::EntryFor::Scatterer, "FN31MM", "Enter Grid Square: ? fn31"},
        {ui::EntryFor::AuStation, "FN31MM", "Enter Grid Square of station location: ? fn31"},
        {ui::EntryFor::UserLocation, "FN31MM", "Enter Grid Square: ? fn31"},
    };
    const geodesy::GeoPoint expected = converted("FN31");
    for (const bool keyboardMode : {true, false})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gridSquare + " for entry " + std::to_string(static_cast<int>(c.who)) +
                     (keyboardMode ? " typed in keyboard mode" : " typed in mouse mode"));
        Entry entry("type fn31\nenter\n", keyboardMode);
        const ui::EntryResult result = ui::askLocation(entry.program, c.who);
        EXPECT_FALSE(result.cancelled);
        EXPECT_TRUE(result.typed);
        EXPECT_EQ(entry.program.state.keyboardEntry, keyboardMode) << "the mode stays";
        EXPECT_FALSE(entry.program.state.pointerShown);
        // Keyboard mode asks for F2's second station on row 21.
        const int promptRow = keyboardMode && c.who == ui::EntryFor::SecondStation ? 21 : 20;
        EXPECT_EQ(display::textRow(entry.io.screen, promptRow).substr(0, c.prompt.size()), c.prompt);
        EXPECT_EQ(result.gridSquare, c.gridSquare);
        EXPECT_EQ(result.mapForm.latitude, expected.latitude);
        EXPECT_EQ(result.mapForm.longitude, expected.longitude);
        EXPECT_NEAR(result.pointWestRad.longitude, -expected.longitude * geodesy::degToRad, 1e-6);
        EXPECT_NEAR(result.pointWestRad.latitude, expected.latitude * geodesy::degToRad, 1e-6);
        entry.expectNothingStored();
        // The codes table of the run moved on with the square taken.
        EXPECT_EQ(entry.program.state.gridSquareCodes.codes[4], static_cast<float>('M'));
    }
}

TEST(LocationEntry, ARefusedSquareLeavesTheCodesTableAsItWas) {
    // ZZ99 lies off the map and is refused; the 5 characters after it take
    // their sixth code from the table as it was before (zero), not from ZZ99MM.
    Entry entry("type zz99\nenter\ntype FN31P\nenter\n", true);
    const ui::EntryResult result = ui::askLocation(entry.program, ui::EntryFor::Scatterer);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.gridSquare, "FN31P");
    EXPECT_EQ(display::textRow(entry.io.screen, 20).substr(0, 27), "ZZ99 is not a grid square. ");
    EXPECT_EQ(entry.program.state.gridSquareCodes.codes[5], 0.0f);
    EXPECT_EQ(entry.program.state.gridSquareCodes.codes[4], static_cast<float>('P'));
    entry.expectNothingStored();
}

TEST(LocationEntry, ACancelComesBackAndNothingIsStored) {
    for (const ui::EntryFor who : {ui::EntryFor::FirstStation, ui::EntryFor::UserLocation}) {
        SCOPED_TRACE(static_cast<int>(who));
        Entry typed("enter\n", true);
        const ui::EntryResult empty = ui::askLocation(typed.program, who);
        EXPECT_TRUE(empty.cancelled);
        EXPECT_EQ(empty.gridSquare, "");
        typed.expectNothingStored();

        // Typed after a letter in mouse mode: the same.
        Entry switched("type f\nkey Backspace\nenter\n", false);
        const ui::EntryResult emptied = ui::askLocation(switched.program, who);
        EXPECT_TRUE(emptied.cancelled);
        EXPECT_TRUE(emptied.typed);
        EXPECT_EQ(emptied.gridSquare, "");
        switched.expectNothingStored();

        // A cancelled pick carries where the pointer was, without a square.
        Entry picked("move 420 120\nrclick 420 120\n", false);
        const ui::EntryResult right = ui::askLocation(picked.program, who);
        EXPECT_TRUE(right.cancelled);
        EXPECT_FALSE(right.typed);
        EXPECT_EQ(right.gridSquare, "");
        EXPECT_NEAR(right.mapForm.latitude, 70.0 - 106.0 * 60.0 / 249.0, 1e-4);
        EXPECT_NEAR(right.mapForm.longitude, -130.0 + 400.0 * 70.0 / 600.0, 1e-4);
        picked.expectNothingStored();
    }
}

TEST(LocationEntry, APickComesBackWithItsSquareAndNothingIsStored) {
    // Pixel (420, 120): 44.458 N, 83.333 W, EN84HK (see the F7 tests).
    for (const ui::EntryFor who : {ui::EntryFor::SecondStation, ui::EntryFor::UserLocation}) {
        SCOPED_TRACE(static_cast<int>(who));
        Entry entry("click 420 120\n", false);
        const ui::EntryResult result = ui::askLocation(entry.program, who);
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(result.gridSquare, "EN84HK");
        EXPECT_NEAR(result.mapForm.latitude, 70.0 - 106.0 * 60.0 / 249.0, 1e-4);
        EXPECT_NEAR(result.mapForm.longitude, -130.0 + 400.0 * 70.0 / 600.0, 1e-4);
        EXPECT_NEAR(result.pointWestRad.latitude, result.mapForm.latitude * geodesy::degToRad, 1e-6);
        EXPECT_NEAR(result.pointWestRad.longitude, -result.mapForm.longitude * geodesy::degToRad, 1e-6);
        entry.expectNothingStored();
    }
}

}  // namespace
