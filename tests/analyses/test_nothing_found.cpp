// Results that say what they mean: when F2 marks nothing on the map but the
// condition is met in reach beyond an edge, the message names the edge;
// when F3 finds aurora in reach and no partner area, it says so; the
// command-line mode ends with status 4 when nothing is found on the frame
// and frames itself around stations the default map does not hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/MapChoice.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScriptRun.h"

namespace {

testsupport::RunOptions onFrame(const std::string& centre, const std::string& span, bool exact) {
    testsupport::RunOptions options;
    options.mouse = false;
    if (exact) {
        options.field.kindGiven = true;
        options.field.kind = scatter::FieldModelKind::Exact;
        options.field.epochGiven = true;
        options.field.epoch = 2026.0;
    }
    app::MapChoice choice;
    choice.centre = centre;
    choice.span = span;
    std::string error;
    testsupport::InDirectory in(testsupport::bundledDataDir());  // where the atlas lies
    EXPECT_TRUE(app::resolveMapChoice(choice, options.map, error)) << error;
    return options;
}

const std::string kp20kp03 = "key F2\ntype KP20\nenter\ntype KP03\nenter\n";

// KP20-KP03 on a frame 30 degrees wide around KP20: nothing marked, the
// condition met just north of it. On a frame twice as wide the marks are
// there, north of the narrow frame's top: the message was true.
TEST(NothingFound, F2NamesTheEdgeBeyondWhichTheConditionIsMet) {
    const auto& dir = testsupport::bundledDataDir();
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "table");
        const testsupport::RunResult narrow = testsupport::runScript(kp20kp03, dir, onFrame("KP20", "30", exact));
        ASSERT_EQ(narrow.status, 0);
        EXPECT_TRUE(narrow.state.results.marks.empty());
        EXPECT_EQ(narrow.row(21).substr(0, 78),
                  "Nowhere on this map; the condition is met beyond its north edge: zoom out (-).");
        const testsupport::RunResult wide = testsupport::runScript(kp20kp03, dir, onFrame("KP20", "60", exact));
        ASSERT_FALSE(wide.state.results.marks.empty());
        int north = 0;
        for (const formats::ResultMark& mark : wide.state.results.marks)
            north += mark.at.latitude > narrow.state.mapFrame.topLatitude;
        EXPECT_EQ(north, static_cast<int>(wide.state.results.marks.size()));
    }
    // Where the condition is met nowhere in reach, on the frame or off it,
    // the message stays as it was.
    const testsupport::RunResult none = testsupport::runScript(
        "key F2\ntype QG62\nenter\ntype QF22\nenter\n", dir, onFrame("QF22", "360", true));
    EXPECT_EQ(none.row(21).substr(0, 77),
              "No scatter point: the condition is met nowhere within reach of both stations.");
}

// BP51 (Alaska) and KP59 see aurora in reach, yet no ground point in reach
// sees the field steeply enough to be a partner: one line says so. JO62
// has its partner area and no such line.
TEST(NothingFound, F3SaysWhyAuroraInReachHasNoPartner) {
    const auto& dir = testsupport::bundledDataDir();
    struct Case {
        const char* grid;
        bool noPartner;
    };
    for (const Case& c : {Case{"BP51", true}, Case{"KP59", true}, Case{"JO62", false}}) {
        SCOPED_TRACE(c.grid);
        const testsupport::RunResult run = testsupport::runScript(
            std::string("key F3\ntype ") + c.grid + "\nenter\n", dir, onFrame(c.grid, "60", true));
        ASSERT_EQ(run.status, 0);
        EXPECT_FALSE(run.state.results.isoclinePoints.empty());
        EXPECT_EQ(run.row(21) == "Aurora in reach, no partner area: no ground point sees the field steeply enough.",
                  c.noPartner)
            << run.row(21);
    }
}

testsupport::ProcessOutcome compute(const std::string& arguments, testsupport::ProgramRun::Capture capture) {
    testsupport::ProgramRun run;
    run.dir = testsupport::makeBundledDataDir("nothing-found");
    run.arguments = arguments;
    run.capture = capture;
    run.limitSeconds = 300;
    return testsupport::runProgram(run);
}

TEST(NothingFound, TheCommandLineEndsWithItsOwnStatusAndFramesItself) {
    using Capture = testsupport::ProgramRun::Capture;
    // Nothing on the frame: status 4, the screen's reason on standard error,
    // the stations on standard output as ever.
    const testsupport::ProcessOutcome nothing = compute("fai KP20 KP03 --centre KP20 --span 30", Capture::Errors);
    EXPECT_EQ(nothing.status, 4);
    EXPECT_EQ(nothing.output,
              "quorvane: nothing found on this frame: Nowhere on this map; the condition is met beyond its north "
              "edge: zoom out (-).\n");
    const testsupport::ProcessOutcome stations = compute("fai KP20 KP03 --centre KP20 --span 30", Capture::Output);
    EXPECT_NE(stations.output.find("no solution"), std::string::npos) << stations.output;

    // No map named and stations the default map (North America) does not
    // hold: a frame around them (said on standard error), and the marks.
    const testsupport::ProcessOutcome said = compute("fai JO01 JO22", Capture::Errors);
    EXPECT_EQ(said.output, "quorvane: the default map does not hold the stations: on --frame 65,39,-27,33\n");
    const testsupport::ProcessOutcome framed = compute("fai JO01 JO22 --format csv", Capture::Output);
    EXPECT_EQ(framed.status, 0);
    EXPECT_GT(std::count(framed.output.begin(), framed.output.end(), '\n'), 100) << framed.output;
    // The same as that frame named.
    const testsupport::ProcessOutcome named =
        compute("fai JO01 JO22 --format csv --frame 65,39,-27,33", Capture::Output);
    EXPECT_EQ(framed.output, named.output);
    // Stations on the default map: the default map as before.
    const testsupport::ProcessOutcome onDefault = compute("fai FN31PR EM79UT --format csv", Capture::Output);
    const testsupport::ProcessOutcome defaultNamed = compute("fai FN31PR EM79UT --format csv map", Capture::Output);
    EXPECT_EQ(onDefault.status, 0);
    EXPECT_EQ(onDefault.output, defaultNamed.output);
    // Aurora in reach without a partner: found, status 0, the reason said.
    const testsupport::ProcessOutcome au = compute("au BP51 --field exact --epoch 2026 --centre BP51 --span 60", Capture::Errors);
    EXPECT_EQ(au.status, 0);
    EXPECT_EQ(au.output, "quorvane: Aurora in reach, no partner area: no ground point sees the field steeply enough.\n");
}

}  // namespace
