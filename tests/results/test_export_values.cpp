// The values of the exported files for a known case, read back by readers
// that are not the program: GDAL's LIBKML driver resolves each KML
// placemark's style into an OGR style string (its colour as #RRGGBBAA),
// Python's json module reads the GeoJSON. The expectations come from outside
// the program: KML writes a colour as aabbggrr (the KML 2.2 reference,
// <color>), the screen's colours are the standard 16-colour PC palette
// (1 = blue 0,0,170; 4 = red 170,0,0; 15 = white), and a station typed as a
// six-character grid square lies inside that square.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "../support/ProgramRun.h"
#include "../support/PngFile.h"
#include "../support/ScriptRun.h"
#include "app/MapChoice.h"
#include "map/ViewProjection.h"

namespace {

using testsupport::RunResult;

struct Output {
    int status = -1;
    std::string text;
};

Output runCommand(const std::string& command) {
    Output out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
    const int status = ::pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// F2 from FN31PR to EM79UT with typed squares, its files exported.
RunResult exportedF2(const std::filesystem::path& dir) {
    testsupport::RunOptions options;
    options.mouse = false;
    return testsupport::runScript(
        "key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\nexport out.kml\nexport out.geojson\n", dir, options);
}

struct KmlFeature {
    std::string layer;
    std::map<std::string, std::string> fields;
    std::string style;
};

// The KML's features as GDAL's LIBKML driver reads them, styles resolved.
std::vector<KmlFeature> libkmlFeatures(const std::filesystem::path& file) {
    const Output out = runCommand("ogrinfo -ro -al -q --config LIBKML_RESOLVE_STYLE YES " +
                                  testsupport::shellQuoted(file.string()) + " 2>&1");
    EXPECT_EQ(out.status, 0) << out.text;
    std::vector<KmlFeature> features;
    std::istringstream lines(out.text);
    std::string line, layer;
    const std::regex field(R"(^  ([A-Za-z_0-9]+) \([A-Za-z0-9()]+\) = (.*)$)");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (line.rfind("Layer name: ", 0) == 0) layer = line.substr(12);
        else if (line.rfind("OGRFeature(", 0) == 0) features.push_back({layer, {}, {}});
        else if (!features.empty() && line.rfind("  Style = ", 0) == 0) features.back().style = line.substr(10);
        else if (!features.empty() && std::regex_match(line, match, field)) features.back().fields[match[1]] = match[2];
    }
    return features;
}

// "#RRGGBBAA" of the style's pen or symbol.
std::string styleColour(const std::string& style) {
    std::smatch match;
    static const std::regex colour(R"(c:(#[0-9A-Fa-f]{8}))");
    return std::regex_search(style, match, colour) ? match[1].str() : std::string("(no colour in \"" + style + "\")");
}

TEST(ExportValues, KmlColoursReadBackAsThePalettesColours) {
    ASSERT_EQ(runCommand("ogrinfo --formats 2>/dev/null | grep -q LIBKML").status, 0) << "GDAL with LIBKML is needed";
    const auto dir = testsupport::makeBundledDataDir("export-values-kml");
    const RunResult run = exportedF2(dir);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.state.exportFailure, "");

    // The mark classes and the colours they are drawn in on the screen.
    const std::map<std::string, std::string> expected = {
        {"within 0.25 deg", "#AA0000FF"},  // colour 4, red
        {"within 0.75 deg", "#0000AAFF"},  // colour 1, blue
    };
    std::map<std::string, int> seen;
    int stations = 0;
    for (const KmlFeature& feature : libkmlFeatures(dir / "out.kml")) {
        if (feature.layer == "stations") {
            ++stations;
            EXPECT_EQ(styleColour(feature.style), "#FFFFFFFF") << feature.style;  // colour 15, white
            continue;
        }
        if (feature.layer != "FAI marks") continue;
        ASSERT_EQ(feature.fields.count("class"), 1u);
        const std::string& cls = feature.fields.at("class");
        ASSERT_EQ(expected.count(cls), 1u) << cls;
        EXPECT_EQ(styleColour(feature.style), expected.at(cls)) << cls;
        ++seen[cls];
    }
    EXPECT_EQ(stations, 2);
    EXPECT_GT(seen["within 0.25 deg"], 0);
    EXPECT_GT(seen["within 0.75 deg"], 0);
    std::filesystem::remove_all(dir);
}

TEST(ExportValues, GeoJsonStationsLieInTheirGridSquaresLongitudeFirst) {
    const auto dir = testsupport::makeBundledDataDir("export-values-geojson");
    const RunResult run = exportedF2(dir);
    ASSERT_EQ(run.status, 0);
    // Python's json module: "name lon lat" for every station.
    const Output out = runCommand(
        "python3 -c 'import json,sys\n"
        "for f in json.load(open(sys.argv[1]))[\"features\"]:\n"
        "  p = f[\"properties\"]\n"
        "  if p[\"kind\"] == \"station\": print(p[\"name\"], f[\"geometry\"][\"type\"], *f[\"geometry\"][\"coordinates\"])' " +
        testsupport::shellQuoted((dir / "out.geojson").string()) + " 2>&1");
    ASSERT_EQ(out.status, 0) << out.text;

    // The squares' edges worked out by hand from the locator: a field is
    // 20 x 10 degrees, a square 2 x 1, a subsquare 5' x 2.5'.
    //   FN31PR: 80 W + 3*2 + 15*5' = 72.75 W .. 72.6667 W;
    //           40 N + 1 + 17*2.5' = 41.70833 N .. 41.75 N
    //   EM79UT: 100 W + 7*2 + 20*5' = 84.3333 W .. 84.25 W;
    //           30 N + 9 + 19*2.5' = 39.79167 N .. 39.83333 N
    struct Square {
        double west, east, south, north;
    };
    const std::map<std::string, Square> squares = {
        {"FN31PR", {-72.75, -72.75 + 5.0 / 60, 41.0 + 17 * 2.5 / 60, 41.0 + 18 * 2.5 / 60}},
        {"EM79UT", {-86.0 + 20 * 5.0 / 60, -86.0 + 21 * 5.0 / 60, 39.0 + 19 * 2.5 / 60, 39.0 + 20 * 2.5 / 60}},
    };
    std::istringstream lines(out.text);
    std::string name, type;
    double lon = 0, lat = 0;
    int found = 0;
    while (lines >> name >> type >> lon >> lat) {
        SCOPED_TRACE(name);
        ASSERT_EQ(squares.count(name), 1u) << out.text;
        const Square& s = squares.at(name);
        EXPECT_EQ(type, "Point");
        EXPECT_GE(lon, s.west);
        EXPECT_LE(lon, s.east);
        EXPECT_GE(lat, s.south);
        EXPECT_LE(lat, s.north);
        ++found;
    }
    EXPECT_EQ(found, 2) << out.text;
    std::filesystem::remove_all(dir);
}

// Exports from the azimuthal view: the marks' positions are geographic, in
// the pixels the view draws them on (pixel_x, pixel_y); the captioned picture shows
// the disc with its rings. Read back by Python's csv module.
TEST(ExportValues, FromTheAzimuthalViewPositionsAreGeographic) {
    const auto dir = testsupport::makeBundledDataDir("export-values-azimuthal");
    testsupport::RunOptions options;
    options.mouse = false;
    std::string error;
    ASSERT_TRUE(app::resolveAzimuthal(true, "JN45", "1000", options.map, error)) << error;
    const RunResult run = testsupport::runScript(
        "key F2\ntype JN45\nenter\ntype JO62\nenter\nexport out.csv\nexport out.png\n", dir, options);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.state.exportFailure, "");
    ASSERT_TRUE(kernel::azimuthalShown(run.state));
    const Output out = runCommand(
        "python3 -c 'import csv,sys\n"
        "for r in csv.DictReader(open(sys.argv[1])):\n"
        "  if r[\"kind\"] == \"fai_mark\": print(r[\"latitude_deg\"], r[\"longitude_deg\"], r[\"pixel_x\"], r[\"pixel_y\"])' " +
        testsupport::shellQuoted((dir / "out.csv").string()) + " 2>&1");
    ASSERT_EQ(out.status, 0) << out.text;
    std::istringstream lines(out.text);
    double lat = 0, lon = 0;
    int x = 0, y = 0, marks = 0;
    while (lines >> lat >> lon >> x >> y) {
        ++marks;
        // A mark lies at the best point of its pixel's footprint, as on a
        // frame: the disc draws the position exported on that pixel.
        const auto p = map::screenPointOf(run.state.azimuthal, lat, lon);
        ASSERT_TRUE(p) << lat << ", " << lon;
        EXPECT_LE(std::fabs(p->x - x), 0.5 + 1e-3) << lat << ", " << lon << " at pixel " << x << ", " << y;
        EXPECT_LE(std::fabs(p->y - y), 0.5 + 1e-3) << lat << ", " << lon << " at pixel " << x << ", " << y;
    }
    EXPECT_GT(marks, 40) << out.text.substr(0, 400);
    // The picture: the map stretched to 4:3 with its caption; the rim's
    // grid colour (light blue) on the row through the centre.
    const auto picture = testsupport::readPng(dir / "out.png");
    int rim = 0;
    const int centreRow = (138 - 14) * 480 / 350;
    for (int x2 = 0; x2 < 640; ++x2) rim += picture.rgbAt(x2, centreRow) == 0x5555ff;
    EXPECT_GT(rim, 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
