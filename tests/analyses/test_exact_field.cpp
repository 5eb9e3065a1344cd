// The exact field model end to end: F2 marks checked against an independent
// evaluation of WMM2025, clicks on the marks, the model's label and key, the
// command line's choice, the AU features in both hemispheres as golden
// pictures, and bad input (a station at a pole, a frame wider than the globe).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "../support/Golden.h"
#include "../support/ProgramRun.h"
#include "../support/IndependentField.h"
#include "../support/IndependentFootprint.h"
#include "../support/ScriptRun.h"
#include "geodesy/GridSquare.h"
#include "map/Atlas.h"
#include "map/Frames.h"
#include "map/MapFrame.h"
#include "scatter/AuSweep.h"
#include "scatter/Isocline.h"

using testsupport::changes;
using testsupport::Mark;
using testsupport::RunResult;
using testsupport::runScript;

namespace {

// Links to the bundled data in a temporary folder: the runs never work in the source tree.
const std::filesystem::path& dataDir() { return testsupport::bundledDataDir(); }

testsupport::RunOptions exactOptions(const std::string& mapName = "", bool mouse = false) {
    testsupport::RunOptions options;
    options.mapName = mapName;
    options.mouse = mouse;
    options.field.kindGiven = true;
    options.field.kind = scatter::FieldModelKind::Exact;
    options.field.epochGiven = true;
    options.field.epoch = 2026.0;
    return options;
}

// A bundled map by its name, or a named region made from the atlas.
testsupport::RunOptions pairOptions(const std::string& name) {
    if (name.empty() || name == "europe" || name == "australia") return exactOptions(name);
    static const std::shared_ptr<const map::Atlas> atlas = [] {
        auto a = std::make_shared<map::Atlas>();
        std::string error;
        if (!map::readAtlasFile((dataDir() / "world.atlas").string(), *a, error)) ADD_FAILURE() << error;
        return a;
    }();
    testsupport::RunOptions options = exactOptions();
    const map::NamedRegion* region = map::findRegion(name);
    EXPECT_NE(region, nullptr) << name;
    options.map.fromAtlas = true;
    options.map.rect = region ? region->rect : map::MapRect{};
    options.map.name = "FRAME";
    options.map.atlas = atlas;
    return options;
}

// --- The independent field ----------------------------------------------------
// tests/analyses/independent-field.csv: the WMM2025 field vector at 110 km,
// epoch 2026.0, on a 1-degree grid, computed once by the npm package
// geomagnetism (tools/dipgen/make-field-table.js), not by the program.

using Vector = testsupport::FieldVector;
using testsupport::dot;
using testsupport::independentDeviation;
using testsupport::independentField;
using testsupport::IndependentField;
using testsupport::unit;
using testsupport::upAt;

constexpr double pi = 3.14159265358979323846;
constexpr double rad = pi / 180;

// --- F2 -----------------------------------------------------------------------

using testsupport::independentFootprint;
using testsupport::meetsTheCondition;

// The slant range (km) from a station to the scatter point 110 km above
// (lat, lon), on the sphere of 6365 km.
double independentSlantRange(double lat, double lon, const scatter::StationRecord& s) {
    const Vector u = upAt(lat, lon), v = upAt(s.latitude, s.longitude);
    const double c = std::clamp(dot(u, v), -1.0, 1.0);
    const double a = 6365.0 + 110.0, b = 6365.0;
    return std::sqrt(a * a + b * b - 2 * a * b * c);
}

struct PairCase {
    const char* map;
    const char* first;
    const char* second;
    const char* golden;  // the picture, or nullptr
};
const PairCase pairCases[] = {
    {"", "FN31PR", "EM79UT", nullptr},                                   // the default map
    {"europe", "IO91", "JO62", "exact_f2_europe_io91_jo62.png"},          // across the prime meridian
    {"australia", "QF22", "QF56", "exact_f2_australia_qf22_qf56.png"},  // south, a map ending at 180 E
};

std::string f2Script(const PairCase& c) {
    return std::string("key F2\ntype ") + c.first + "\nenter\ntype " + c.second + "\nenter\n";
}

// Within 0.75 degree by the program's own model; 0.85 leaves room for an
// independent implementation and the interpolation of its table.
constexpr double independentToleranceDeg = 0.85;

TEST(ExactField, F2MarksMeetTheReflectionConditionOfAnIndependentModel) {
    ASSERT_GT(independentField().size(), 4000u);
    for (const PairCase& c : pairCases) {
        SCOPED_TRACE(std::string(c.map) + " " + c.first + "-" + c.second);
        const RunResult bare = runScript("", dataDir(), exactOptions(c.map));
        const RunResult run = runScript(f2Script(c), dataDir(), exactOptions(c.map));
        ASSERT_EQ(run.status, 0);
        const auto& s0 = run.state.stations[0];
        const auto& s1 = run.state.stations[1];
        std::size_t marks = 0, southOfBoth = 0;
        for (const auto& [x, y, colour] : changes(run, bare)) {
            if (colour != 4 && colour != 1) continue;
            ++marks;
            const map::ViewPosition p = map::viewPixelToGeo(run.state.mapFrame, x, y);
            southOfBoth += p.latitude < std::min(s0.latitude, s1.latitude);
            const auto footprint = independentFootprint(run.state.mapFrame, x, y, s0, s1);
            ASSERT_TRUE(footprint) << "mark at " << p.latitude << ", " << p.longitude << " outside the table";
            EXPECT_TRUE(meetsTheCondition(*footprint, independentToleranceDeg))
                << "mark at " << p.latitude << ", " << p.longitude << ": centre " << footprint->front();
        }
        EXPECT_GT(marks, 40u);
        // In the south the scatter points lie poleward, south of both stations.
        if (std::string(c.map) == "australia") {
            EXPECT_GT(southOfBoth, marks / 2);
        }
        EXPECT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis") << "back at the menu";
        if (c.golden != nullptr) {
            EXPECT_EQ(testsupport::compareWithGolden(run.screen, c.golden), "");
        }
    }
}

// Where the locus runs steeply near a station (the sum changes by more than
// two degrees from one pixel row to the next), every pixel it clearly crosses
// within both horizons is marked: the independent sums in the pixel's
// footprint reach beyond 0.2 degree on both sides of zero.
TEST(ExactField, F2MarksEveryPixelTheLocusCrosses) {
    const PairCase c{"australia", "QG62", "QF44", nullptr};
    const RunResult bare = runScript("", dataDir(), exactOptions(c.map));
    const RunResult run = runScript(f2Script(c), dataDir(), exactOptions(c.map));
    ASSERT_EQ(run.status, 0);
    const auto& s0 = run.state.stations[0];
    const auto& s1 = run.state.stations[1];
    const map::MapFrame& frame = run.state.mapFrame;
    // 1188 km at 110 km; a few km inside so that the two spheres' rounding
    // cannot disagree at the edge.
    const double horizon = run.state.scatterGeometry.horizonSlantRange - 3.0;
    std::set<std::pair<int, int>> marked;
    for (const auto& [x, y, colour] : changes(run, bare))
        if (colour == 4 || colour == 1) marked.insert({x, y});
    std::size_t crossed = 0, outsideTable = 0;
    for (int y = frame.viewTop; y <= frame.viewBottom; ++y) {
        for (int x = frame.viewLeft; x <= frame.viewRight; ++x) {
            const map::ViewPosition p = map::viewPixelToGeo(frame, x, y);
            if (independentSlantRange(p.latitude, p.longitude, s0) > horizon ||
                independentSlantRange(p.latitude, p.longitude, s1) > horizon)
                continue;
            const auto footprint = independentFootprint(frame, x, y, s0, s1);
            if (!footprint) {
                ++outsideTable;
                continue;
            }
            const auto [low, high] = std::minmax_element(footprint->begin(), footprint->end());
            if (!(*low < -0.2 && *high > 0.2)) continue;
            ++crossed;
            EXPECT_TRUE(marked.count({x, y})) << "unmarked pixel " << x << ", " << y << " at " << p.latitude << ", "
                                              << p.longitude;
        }
    }
    EXPECT_EQ(outsideTable, 0u);
    EXPECT_GT(crossed, 50u);
    // And every mark meets the condition by the independent model.
    for (const auto& [x, y] : marked) {
        const auto footprint = independentFootprint(frame, x, y, s0, s1);
        ASSERT_TRUE(footprint);
        EXPECT_TRUE(meetsTheCondition(*footprint, independentToleranceDeg)) << "mark at " << x << ", " << y;
    }
}

// A mark means what it says: its position is where its class was decided,
// and the deviation it carries is the one there, within 0.05 degree of the
// independent model at that position; a pixel the locus clearly crosses
// (independent sums beyond 0.2 degree on both sides in its footprint) is a
// close (red) mark, the condition being met in it. Five pairs: one across
// 180 degrees (Fiji and Tonga), one near the dip equator in the Pacific.
TEST(ExactField, MarksAreClassedAtTheirOwnPointAndCrossedPixelsAreClose) {
    const PairCase cases[] = {
        {"europe", "IO91", "JO62", nullptr},   {"japan", "PM74", "QM07", nullptr},
        {"australia", "QG62", "QF44", nullptr}, {"pacific", "RH91", "AG28", nullptr},
        {"pacific", "RJ57", "RJ61", nullptr},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " " + c.first + "-" + c.second);
        const RunResult bare = runScript("", dataDir(), pairOptions(c.map));
        const RunResult run = runScript(f2Script(c), dataDir(), pairOptions(c.map));
        ASSERT_EQ(run.status, 0);
        const auto& s0 = run.state.stations[0];
        const auto& s1 = run.state.stations[1];
        const map::MapFrame& frame = run.state.mapFrame;
        const auto& marks = run.state.results.marks;
        ASSERT_GT(marks.size(), 20u);
        double worst = 0;
        for (const formats::ResultMark& mark : marks) {
            worst = std::max(worst, testsupport::expectMarkMeansWhatItSays(
                                        mark, s0, s1, run.screen.pixel(mark.pixelX, mark.pixelY)));
        }
        std::map<std::pair<int, int>, int> drawn;
        for (const auto& [x, y, colour] : changes(run, bare)) drawn[{x, y}] = colour;
        const double horizon = run.state.scatterGeometry.horizonSlantRange - 3.0;
        std::size_t crossed = 0;
        for (int y = frame.viewTop; y <= frame.viewBottom; ++y) {
            for (int x = frame.viewLeft; x <= frame.viewRight; ++x) {
                const map::ViewPosition p = map::viewPixelToGeo(frame, x, y);
                if (independentSlantRange(p.latitude, p.longitude, s0) > horizon ||
                    independentSlantRange(p.latitude, p.longitude, s1) > horizon)
                    continue;
                const auto footprint = independentFootprint(frame, x, y, s0, s1);
                if (!footprint) continue;
                const auto [low, high] = std::minmax_element(footprint->begin(), footprint->end());
                if (!(*low < -0.2 && *high > 0.2)) continue;
                ++crossed;
                const auto it = drawn.find({x, y});
                EXPECT_TRUE(it != drawn.end() && it->second == 4)
                    << "crossed pixel " << x << ", " << y << " at " << p.latitude << ", " << p.longitude << " drawn "
                    << (it == drawn.end() ? -1 : it->second);
            }
        }
        EXPECT_GT(crossed, 10u);
        std::printf("%s %s-%s: %zu marks, %zu crossed pixels, worst deviation apart %.3f deg\n", c.map, c.first,
                    c.second, marks.size(), crossed, worst);
    }
}

// G's loss shading: every pixel shaded in the colour of the class of the
// expected loss that the independent model and README's curve give at its
// centre (one class off only within half a dB of a class edge); every pixel
// in reach whose loss is clearly below 20 dB shaded or marked; the marks
// on top. With the dip table G refuses.
double readmeLossDb(double deviationSumDeg) {
    const double aspect = std::fabs(deviationSumDeg) / 2;
    if (aspect <= 2) return 11 * aspect;
    if (aspect <= 5) return 22 + 6 * (aspect - 2);
    return 40 + 3 * (aspect - 5);
}

TEST(ExactField, GShadesTheExpectedLossUnderTheMarks) {
    const int shadeColours[4] = {14, 13, 5, 6};
    const double edges[4] = {3, 6, 10, 20};
    const PairCase cases[] = {
        {"europe", "IO91", "JO62", nullptr},
        {"japan", "PM74", "QM07", nullptr},
        {"australia", "QG62", "QF44", nullptr},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " " + c.first + "-" + c.second);
        const RunResult bare = runScript("key g\n", dataDir(), pairOptions(c.map));
        EXPECT_EQ(bare.text(20, 65, 5), "shade");
        const RunResult run = runScript("key g\n" + f2Script(c), dataDir(), pairOptions(c.map));
        ASSERT_EQ(run.status, 0);
        const auto& s0 = run.state.stations[0];
        const auto& s1 = run.state.stations[1];
        const map::MapFrame& frame = run.state.mapFrame;
        std::map<std::pair<int, int>, int> drawn;
        for (const auto& [x, y, colour] : changes(run, bare)) drawn[{x, y}] = colour;
        const double horizon = run.state.scatterGeometry.horizonSlantRange - 3.0;
        std::size_t shaded = 0, checked = 0;
        for (int y = frame.viewTop; y <= frame.viewBottom; ++y) {
            for (int x = frame.viewLeft; x <= frame.viewRight; ++x) {
                const int colour = run.screen.pixel(x, y);
                const int* found = std::find(std::begin(shadeColours), std::end(shadeColours), colour);
                const map::ViewPosition p = map::viewPixelToGeo(frame, x, y);
                const std::optional<double> d = testsupport::independentDeviation(p.latitude, p.longitude, s0, s1);
                if (!d) continue;
                const double loss = readmeLossDb(*d);
                int expected = -1;
                for (int k = 3; k >= 0; --k)
                    if (loss <= edges[k]) expected = k;
                const bool inReach = independentSlantRange(p.latitude, p.longitude, s0) < horizon &&
                                     independentSlantRange(p.latitude, p.longitude, s1) < horizon;
                const auto it = drawn.find({x, y});
                const bool marked = it != drawn.end() && (it->second == 4 || it->second == 1);
                if (found != std::end(shadeColours) && it != drawn.end()) {
                    ++shaded;
                    const int shownClass = static_cast<int>(found - std::begin(shadeColours));
                    bool nearEdge = false;
                    for (const double edge : edges) nearEdge = nearEdge || std::fabs(loss - edge) < 0.5;
                    EXPECT_TRUE(shownClass == expected || (nearEdge && std::abs(shownClass - expected) == 1) ||
                                (nearEdge && expected == -1 && shownClass == 3))
                        << "pixel " << x << ", " << y << ": loss " << loss << " dB, class " << shownClass;
                } else if (inReach && expected >= 0 && loss < 19.5 && !marked) {
                    ADD_FAILURE() << "pixel " << x << ", " << y << " in reach with " << loss << " dB not shaded: colour "
                                  << colour << (it == drawn.end() ? " (unchanged)" : "");
                }
                if (marked) {
                    ++checked;
                    const auto footprint = independentFootprint(frame, x, y, s0, s1);
                    EXPECT_TRUE(footprint && meetsTheCondition(*footprint, independentToleranceDeg))
                        << "a mark, on top of the shading, at " << x << ", " << y;
                }
            }
        }
        EXPECT_GT(shaded, 200u);
        EXPECT_GT(checked, 20u);
        // The captioned picture's legend names the classes.
        ASSERT_EQ(run.state.results.shading.size(), 4u);
        EXPECT_EQ(run.state.results.shading[0].first, 14);
    }
    // The dip table: G beeps, says so, and turns nothing on.
    testsupport::RunOptions table;
    const RunResult refused = runScript("key g\n", dataDir(), table);
    EXPECT_EQ(refused.text(1, 1, 32), "Loss shading needs WMM: M first.");
    EXPECT_EQ(refused.text(20, 65, 5), "     ");
    EXPECT_FALSE(refused.state.lossShading);
}

// Nothing to mark: the prompt row says why, under the menu. The progress of
// a search that ran to its end reads 100 %.
TEST(ExactField, F2SaysWhyNothingIsMarked) {
    struct Case {
        const char* map;
        const char* first;
        const char* second;
        const char* row21;  // the start of row 21
    };
    const Case cases[] = {
        {"", "EM12", "FN42", "No common scatter region: the stations are "},
        {"australia", "QG62", "QF22", "No scatter point: the condition is met nowhere within reach of both stations."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "-" + c.second);
        const RunResult run = runScript(f2Script({c.map, c.first, c.second, nullptr}), dataDir(), exactOptions(c.map));
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.text(21, 1, static_cast<int>(std::strlen(c.row21))), c.row21) << run.row(21);
        EXPECT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis") << "back at the menu";
    }
    // The distance and twice the reach: EM12 and FN42 lie some 2,500 km apart.
    const RunResult far = runScript(f2Script({"", "EM12", "FN42", nullptr}), dataDir(), exactOptions());
    EXPECT_NE(far.row(21).find("km apart, over 2 x 1175 km."), std::string::npos) << far.row(21);
    // A search with marks ends at 100 % while the clicks are awaited.
    const RunResult found = runScript("key k\n" + f2Script(pairCases[1]), dataDir(), exactOptions("europe", true));
    EXPECT_EQ(found.text(23, 2, 14), "100% completed");
}

// A click on a close (red) mark gives both stations' result lines: the
// clicked pixel is evaluated where the view drew the mark.
TEST(ExactField, ClickOnACloseMarkGivesItsLines) {
    const PairCase& c = pairCases[1];
    const RunResult bare = runScript("", dataDir(), exactOptions(c.map));
    const RunResult run = runScript(f2Script(c), dataDir(), exactOptions(c.map));
    std::vector<std::pair<int, int>> red;
    for (const auto& [x, y, colour] : changes(run, bare))
        if (colour == 4) red.emplace_back(x, y);
    ASSERT_GE(red.size(), 3u);
    for (const std::size_t k : {std::size_t{0}, red.size() / 2, red.size() - 1}) {
        const auto [x, y] = red[k];
        SCOPED_TRACE(testing::Message() << "click at " << x << ", " << y);
        const std::string script = "key k\n" + f2Script(c) + "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
        const RunResult clicked = runScript(script, dataDir(), exactOptions(c.map, true));
        EXPECT_EQ(clicked.text(21, 1, 29), "IO91   bearing to scatterer: ");
        EXPECT_EQ(clicked.text(22, 1, 29), "JO62   bearing to scatterer: ");
    }
}

// --- The model's label, the M key and the choice at start -----------------------

TEST(ExactField, LabelShowsTheModelAndMSwitchesIt) {
    struct Case {
        const char* what;
        std::string script;
        testsupport::RunOptions options;
        const char* label;  // row 1, columns 43 to 52
    };
    testsupport::RunOptions table;
    testsupport::RunOptions tableAsked;
    tableAsked.field.kindGiven = true;
    testsupport::RunOptions epochOnly;
    epochOnly.field.epochGiven = true;
    epochOnly.field.epoch = 2027.5;
    testsupport::RunOptions europe = epochOnly;
    europe.mapName = "europe";
    testsupport::RunOptions europeTable = europe;
    europeTable.field.kindGiven = true;
    const Case cases[] = {
        {"default run: nothing shown", "", table, "          "},
        {"--field table", "", tableAsked, "Dip table "},
        {"--field exact", "", exactOptions(), "WMM 2026.0"},
        {"M at the menu", "key m\n", epochOnly, "WMM 2027.5"},
        {"M twice", "key m\nkey M\n", epochOnly, "Dip table "},
        {"europe starts exact", "", europe, "WMM 2027.5"},
        {"europe with --field table", "", europeTable, "Dip table "},
        {"australia starts exact", "", [] {
             testsupport::RunOptions o;
             o.mapName = "australia";
             o.field.epochGiven = true;
             o.field.epoch = 2030.0;
             return o;
         }(), "WMM 2030.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = runScript(c.script, dataDir(), c.options);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.text(1, 43, 10), c.label);
        // Nothing else on the row moved: the height from column 55.
        EXPECT_EQ(run.text(1, 55, 25), "Scattering height: 110 km");
    }
    // M switches what the analyses use.
    EXPECT_EQ(runScript("key m\n", dataDir(), epochOnly).state.fieldModel, scatter::FieldModelKind::Exact);
    EXPECT_EQ(runScript("", dataDir(), table).state.fieldModel, scatter::FieldModelKind::Table);
}

// With the table chosen on a map outside it, the AU features refuse a station
// outside the table as they always have.
TEST(ExactField, TableModelKeepsItsMessageOutsideTheTable) {
    testsupport::RunOptions options;
    options.mapName = "europe";
    options.mouse = false;
    options.field.kindGiven = true;  // --field table
    const RunResult run = runScript("key F3\ntype JO62\nenter\n", dataDir(), options);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.text(21, 1, 39), "Station outside the magnetic data area.");
}

// The read-out on a southern map keeps the latitude's sign inside its field.
TEST(ExactField, SouthernReadOutShowsTheSign) {
    testsupport::RunOptions options = exactOptions("australia", true);
    const RunResult run = runScript("key F1\nmove 400 150\n", dataDir(), options);
    const std::string row = run.text(1, 1, 40);
    EXPECT_EQ(row.find('%'), std::string::npos) << row;
    EXPECT_EQ(row.substr(0, 8), "Lat.: -2") << row;
}

// The read-out names the point the view draws the pixel at (where a click is
// evaluated), on the rows and columns where the two conversions differ most.
TEST(ExactField, ReadOutNamesThePointAClickEvaluates) {
    struct Case {
        const char* map;
        int x, y;
    };
    const Case cases[] = {{"", 300, 262}, {"", 619, 200}, {"australia", 450, 250}, {"europe", 100, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.map << " " << c.x << ", " << c.y);
        const RunResult run = runScript("key F1\nmove " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n",
                                        dataDir(), exactOptions(c.map, true));
        const std::string row = run.row(1);
        const std::size_t lat = row.find("Lat.:"), lon = row.find("Long.:");
        ASSERT_NE(lat, std::string::npos) << row;
        ASSERT_NE(lon, std::string::npos) << row;
        const map::ViewPosition p = map::viewPixelToGeo(run.state.mapFrame, c.x, c.y);
        EXPECT_NEAR(std::strtod(row.c_str() + lat + 5, nullptr), p.latitude, 0.0006) << row;
        EXPECT_NEAR(std::strtod(row.c_str() + lon + 6, nullptr), p.longitude, 0.0006) << row;
    }
}

// --- The command line -------------------------------------------------------------

// Runs the program in a folder of links to the bundled data; returns its stderr.
std::string runBinary(const std::string& arguments, int& status) {
    testsupport::ProgramRun run;
    run.dir = dataDir();
    run.arguments = arguments;
    run.capture = testsupport::ProgramRun::Capture::Errors;
    const testsupport::ProcessOutcome outcome = testsupport::runProgram(run);
    status = outcome.status;
    return outcome.output;
}

TEST(ExactField, CommandLineChoosesModelAndEpochInAnyOrder) {
    const auto dir = testsupport::makeTempDir("exact-cli-ok");
    {
        std::ofstream script(dir / "menu.qvs");
        script << "# nothing: the menu, then the end of input\n";
    }
    for (const auto& [arguments, label] :
         {std::pair{"--field exact --epoch 2026.5 --script SCRIPT", "WMM 2026.5"},
          std::pair{"--script SCRIPT --epoch 2029 --field wmm", "WMM 2029.0"},
          std::pair{"--epoch 2027.25 --script SCRIPT --field table", "Dip table "},
          std::pair{"--script SCRIPT --epoch 2025 europe", "WMM 2025.0"}}) {
        SCOPED_TRACE(arguments);
        std::string line = arguments;
        line.replace(line.find("SCRIPT"), 6, (dir / "menu.qvs").string());
        const std::string text = (dir / "screen.txt").string();
        int status = 0;
        const std::string errors = runBinary("--exit-text " + text + " " + line, status);
        EXPECT_EQ(errors, "");
        std::ifstream in(text);
        std::string row1;
        std::getline(in, row1);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(row1.substr(42, 10), label);
    }
}

// Bad --field and --epoch values: the table of tests/app/test_command_line.cpp.

// --- The AU features in both hemispheres ----------------------------------------

struct AuCase {
    const char* map;
    const char* station;
    const char* keys;  // F3, or F4 with its K
    const char* golden;
    int direction;  // +1: the isocline points lie north of the station, -1: south
};
const AuCase auCases[] = {
    {"europe", "JO62", "key F3\n", "exact_f3_europe_jo62.png", +1},
    {"europe", "JO62", "key F4\ntype 5\nenter\n", "exact_f4_europe_jo62_k5.png", +1},
    {"australia", "QF22", "key F3\n", "exact_f3_australia_qf22.png", -1},
    {"australia", "QF22", "key F4\ntype 5\nenter\n", "exact_f4_australia_qf22_k5.png", -1},
};

TEST(ExactField, AuFeaturesFollowTheStationsHemisphere) {
    for (const AuCase& c : auCases) {
        SCOPED_TRACE(c.golden);
        const RunResult bare = runScript("", dataDir(), exactOptions(c.map));
        const RunResult run = runScript(std::string(c.keys) + "type " + c.station + "\nenter\n", dataDir(),
                                        exactOptions(c.map));
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.row(21), std::string(80, ' ')) << "no message";
        EXPECT_GT(changes(run, bare).size(), 200u);
        // The isoclines swept lie poleward of the station: the next whole
        // degree of |dip| above the station's, on the station's meridian.
        std::string square = c.station;
        geodesy::GridSquareCodes codes;
        const geodesy::GeoPoint p = geodesy::gridSquareToGeo(square, codes, [](int) {});
        const double lat = p.latitude / rad, lon = p.longitude / rad;
        const scatter::FieldModel model = scatter::exactFieldModel(2026.0);
        const double dip = scatter::exactDipDegrees(model, lat, lon, 110);
        auto sampler = scatter::makeIsoclineSampler(model, 110, lat - 10, lat + 10, dip >= 0 ? 1 : -1);
        const auto isocline = scatter::isoclineLatitude(sampler, lon, std::floor(std::fabs(dip)) + 1);
        ASSERT_TRUE(isocline);
        EXPECT_GT((*isocline - lat) * c.direction, 0.1);
        EXPECT_NEAR(std::fabs(scatter::exactDipDegrees(model, *isocline, lon, 110)), std::floor(std::fabs(dip)) + 1,
                    0.001);
        EXPECT_EQ(testsupport::compareWithGolden(run.screen, c.golden), "");
    }
}

// F3 draws no aurora equatorward of F4's boundary for K = 9 (|dip| 66.3).
// From JN45 (dip 62) the sweep starts at that boundary, which lies north of
// the station: nothing is drawn two degrees south of the station or more
// (before, the working area reached the Sahara).
TEST(ExactField, F3StaysPolewardOfTheKNineBoundary) {
    struct Case {
        float stationDip;
        float first;
    };
    for (const Case& c : {Case{62.4f, 66.3f}, Case{66.2f, 67.0f}, Case{34.0f, 66.3f}, Case{70.5f, 71.0f}}) {
        EXPECT_EQ(scatter::firstExactAuIsocline(c.stationDip), c.first) << c.stationDip;
    }
    const RunResult bare = runScript("", dataDir(), exactOptions("europe"));
    const RunResult run = runScript("key F3\ntype JN45\nenter\n", dataDir(), exactOptions("europe"));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.row(21), std::string(80, ' ')) << "no message";
    const map::MapFrame& frame = run.state.mapFrame;
    std::size_t drawn = 0;
    for (const auto& [x, y, colour] : changes(run, bare)) {
        if (colour == 15 || x < frame.viewLeft || x > frame.viewRight || y < frame.viewTop || y > frame.viewBottom)
            continue;  // the station's marker, the text rows
        ++drawn;
        const map::ViewPosition p = map::viewPixelToGeo(frame, x, y);
        EXPECT_GT(p.latitude, 43.5) << "drawn at " << x << ", " << y;
    }
    EXPECT_GT(drawn, 1000u);
    EXPECT_EQ(testsupport::compareWithGolden(run.screen, "exact_f3_europe_jn45.png"), "");
}

// Where no isocline point lies within reach (Port Moresby, dip -34: the
// auroral zone is thousands of km south), F3 and F4 say so on the prompt row.
TEST(ExactField, AuFeaturesSayWhenNoAuroraIsWithinReach) {
    const std::string message = "No AU scatter within reach of this station";
    for (const auto& [keys, golden] : {std::pair{"key F3\n", "exact_f3_australia_qi30.png"},
                                       std::pair{"key F4\ntype 9\nenter\n", static_cast<const char*>(nullptr)}}) {
        SCOPED_TRACE(keys);
        const RunResult run = runScript(std::string(keys) + "type QI30\nenter\n", dataDir(), exactOptions("australia"));
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.text(21, 1, static_cast<int>(message.size())), message) << run.row(21);
        EXPECT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis") << "back at the menu";
        if (golden != nullptr) {
            EXPECT_EQ(testsupport::compareWithGolden(run.screen, golden), "");
        }
    }
}

TEST(ExactField, F1AroundAEuropeanAndAnAustralianScatterer) {
    for (const auto& [mapName, square, golden] : {std::tuple{"europe", "JO50", "exact_f1_europe_jo50.png"},
                                                   std::tuple{"australia", "QF34", "exact_f1_australia_qf34.png"}}) {
        SCOPED_TRACE(golden);
        const RunResult bare = runScript("", dataDir(), exactOptions(mapName));
        const RunResult run = runScript(std::string("key F1\ntype ") + square + "\nenter\n", dataDir(), exactOptions(mapName));
        ASSERT_EQ(run.status, 0);
        EXPECT_GT(changes(run, bare).size(), 500u);
        EXPECT_EQ(testsupport::compareWithGolden(run.screen, golden), "");
    }
}

// --- Bad input ----------------------------------------------------------------------

TEST(ExactField, StationAtAPoleOrAFrameWiderThanTheGlobeEndSoundly) {
    // "AS00" would lie at 90 N (the field letter S is 90 degrees): off this
    // map, so it is refused and an empty reply ends the entry.
    for (const char* script : {"key F2\ntype AS00\nenter\nenter\n", "key F3\ntype AS00\nenter\nenter\n",
                               "key F4\ntype 3\nenter\ntype AS00\nenter\nenter\n", "key F1\ntype AS00\nenter\nenter\n"}) {
        SCOPED_TRACE(script);
        const RunResult run = runScript(script, dataDir(), exactOptions("europe"));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis") << "back at the menu";
    }
    // A frame from 200 W to 200 E and 120 N to 120 S: wider than the globe
    // and beyond both poles.
    const auto dir = testsupport::makeTempDir("exact-wide");
    testsupport::writeFile(dir / "wide.esp", testsupport::mapFileBytes(120, -120, -200, 200, [](int, int) { return 7; }));
    testsupport::writeFile(dir / "magdipv2.dat", testsupport::simpleDipFile());
    for (const char* script : {"key F2\ntype JO62\nenter\ntype JO72\nenter\n", "key F3\ntype JO62\nenter\n",
                               "key F4\ntype 9\nenter\ntype QF22\nenter\n"}) {
        SCOPED_TRACE(script);
        const RunResult run = runScript(script, dir, exactOptions("wide"));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis") << "back at the menu";
    }
}

}  // namespace
