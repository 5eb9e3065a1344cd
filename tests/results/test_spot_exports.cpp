// The spot layer's spots in E's exports: with the layer shown, the GeoJSON,
// KML and CSV files hold each spot it shows (AU, FAI, Es, tropo) with its
// class and time and the points it was drawn by, read back by GDAL's
// ogrinfo and Python's csv module; with the layer off, no spot source or no
// spot in the window, the files are byte for byte those of a run without
// spots.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/SpotFeed.h"
#include "map/ViewProjection.h"
#include "spaceweather/Time.h"
#include "spotgeo/SpotGeometry.h"
#include "spots/Spot.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ReadBack.h"
#include "tests/support/Scratch.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/SpotEvening.h"
#include "ui/SpotLayerView.h"

namespace {

const std::string spotFixture = std::string(QUORVANE_SOURCE_DIR) + "/tests/spots/fixtures/placed.txt";

// The exports write degrees to 5 decimals.
constexpr double writtenDegrees = 0.5e-5 + 1e-9;

// A spot the layer showed when the run ended, as the program placed it.
struct Shown {
    spots::Spot spot;
    spotgeo::PlacedSpot placed;
};

struct SpotRun {
    testsupport::RunResult run;
    std::vector<Shown> shown;
    map::ViewProjection view;
};

// `script` on the map of Europe in `dir`, at `hour`:`minute` UTC of the
// evening of placed.txt (spots of 19:00 to 19:06) with K = 7; with the spot
// file as a source when `spots`.
SpotRun runWithSpots(const std::filesystem::path& dir, const std::string& script, bool spots, int hour = 19,
                     int minute = 8) {
    SpotRun result;
    app::SpotSources sources;
    sources.spotFile = spotFixture;
    std::unique_ptr<app::SpotFeed> feed;
    testsupport::RunOptions options;
    options.mouse = false;
    options.mapName = "europe";
    const spaceweather::UnixSeconds now = *spaceweather::utcSeconds(2026, 12, 14, hour, minute, 0);
    options.before = [&](kernel::Program& program) {
        testsupport::startSpotEvening(program, now, spots ? &sources : nullptr, feed);
    };
    options.after = [&](kernel::Program& program) {
        if (program.spotLayer.shown)
            for (const kernel::ShownSpot& s : kernel::shownSpots(program.spotLayer, now))
                result.shown.push_back({*s.spot, *s.placed});
        result.view = kernel::viewOf(program.state);
    };
    result.run = testsupport::runScript(script, dir, options);
    return result;
}

struct Position {
    double longitude = 0, latitude = 0;
};

// The first position of a geometry as ogrinfo writes it ("POINT (x y)",
// "MULTIPOINT ((x y),...)", "LINESTRING (x y,...)").
std::optional<Position> firstPosition(const std::string& geometry) {
    std::smatch match;
    static const std::regex first(R"(^[A-Z ]+\(+([-0-9.e]+) ([-0-9.e]+))");
    if (!std::regex_search(geometry, match, first)) return std::nullopt;
    return Position{std::stod(match[1]), std::stod(match[2])};
}

// The first point a placement was drawn by (map form, degrees): an AU
// region's first point, the first FAI mark, the Es midpoint, the spotter's
// end of a line.
Position firstPlacedPoint(const spotgeo::PlacedSpot& placed) {
    switch (placed.placing) {
    case spotgeo::Placing::AuRegion: return {placed.region.points.front().longitude, placed.region.points.front().latitude};
    case spotgeo::Placing::FaiMarks: return {placed.marks.front().x, placed.marks.front().y};
    case spotgeo::Placing::EsMidpoint: return {placed.esPoint.longitude, placed.esPoint.latitude};
    case spotgeo::Placing::Line: return {placed.ends->spotter.longitude, placed.ends->spotter.latitude};
    case spotgeo::Placing::None: break;
    }
    return {};
}

std::size_t pointCount(const spotgeo::PlacedSpot& placed) {
    switch (placed.placing) {
    case spotgeo::Placing::AuRegion: return placed.region.points.size();
    case spotgeo::Placing::FaiMarks: return placed.marks.size();
    case spotgeo::Placing::EsMidpoint: return 1;
    case spotgeo::Placing::Line: return 2;
    case spotgeo::Placing::None: break;
    }
    return 0;
}

// What each class of placed.txt is expected as: its report's time, the
// geometry drawn, the placing's name.
struct Expected {
    const char* spotClass;
    const char* time;
    const char* geometry;
    const char* placing;
};
const Expected expectedSpots[] = {
    {"AU", "19:00", "MULTIPOINT", "au-region"},
    {"FAI", "19:02", "MULTIPOINT", "fai-marks"},
    {"Es", "19:04", "POINT", "es-midpoint"},
    {"TR", "19:06", "LINESTRING", "line"},
};

// Whether the layer drew `colour` for a placement (the spots are young:
// every pixel drawn). Two FAI marks may share a pixel: either mark's colour.
bool layerColour(const spotgeo::PlacedSpot& placed, int colour) {
    switch (placed.placing) {
    case spotgeo::Placing::AuRegion: return colour == ui::spotAuColour;
    case spotgeo::Placing::FaiMarks: return colour == ui::spotFaiCloseColour || colour == ui::spotFaiColour;
    case spotgeo::Placing::EsMidpoint: return colour == ui::spotEsColours[spotgeo::esMufStep(*placed.esMufMhz)];
    case spotgeo::Placing::Line: return colour == ui::spotLineColour;
    case spotgeo::Placing::None: break;
    }
    return false;
}

// A time as the readers give it back: GDAL takes "19:04" for a time of day
// and writes it "19:04:00".
bool sameTime(const std::string& read, const std::string& written) {
    return read == written || read == written + ":00";
}

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SpotExports, TheLayersSpotsAreInTheGeoJsonTheKmlAndTheCsvWithClassTimeAndGeometry) {
    ASSERT_EQ(testsupport::runShellCommand("ogrinfo --version >/dev/null 2>&1").status, 0) << "ogrinfo (gdal-bin) is needed";
    const auto dir = testsupport::makeBundledDataDir("spot-exports");
    const SpotRun r =
        runWithSpots(dir, "key O\nexport spots.geojson\nexport spots.kml\nexport spots.csv\nkey E\nkey G\n", true);
    ASSERT_EQ(r.run.status, 0);
    EXPECT_EQ(r.run.state.exportFailure, "") << "spots alone are something drawn";
    // E then G writes the same under the picture's name.
    EXPECT_TRUE(fileText(dir / "F-A.geojson") == fileText(dir / "spots.geojson"));
    ASSERT_EQ(r.shown.size(), 4u);

    // The placements as the layer drew them, by class: the first point of
    // each lies on a pixel the layer coloured as that spot.
    std::map<std::string, const Shown*> byClass;
    for (const Shown& s : r.shown) byClass[s.spot.propagation == spots::Propagation::Aurora ? "AU"
                                           : s.spot.propagation == spots::Propagation::Fai  ? "FAI"
                                           : s.spot.propagation == spots::Propagation::Es   ? "Es"
                                                                                           : "TR"] = &s;
    for (const Expected& e : expectedSpots) {
        SCOPED_TRACE(e.spotClass);
        ASSERT_EQ(byClass.count(e.spotClass), 1u);
        const spotgeo::PlacedSpot& placed = byClass[e.spotClass]->placed;
        ASSERT_GT(pointCount(placed), 0u);
        const Position first = firstPlacedPoint(placed);
        const auto pixel = map::pixelOfPosition(r.view, first.latitude, first.longitude);
        ASSERT_TRUE(pixel);
        EXPECT_TRUE(layerColour(placed, r.run.pixel(pixel->x, pixel->y))) << int(r.run.pixel(pixel->x, pixel->y));
    }

    // GeoJSON: a feature of kind "spot" a spot, nothing else drawn.
    std::map<std::string, int> seen;
    for (const testsupport::OgrFeature& f : testsupport::ogrFeatures(dir / "spots.geojson")) {
        ASSERT_EQ(f.fields.at("kind"), "spot");
        const std::string spotClass = f.fields.at("class");
        SCOPED_TRACE("GeoJSON " + spotClass);
        ++seen[spotClass];
        for (const Expected& e : expectedSpots) {
            if (spotClass != e.spotClass) continue;
            const spotgeo::PlacedSpot& placed = byClass[e.spotClass]->placed;
            EXPECT_TRUE(sameTime(f.fields.at("time"), e.time)) << f.fields.at("time");
            EXPECT_EQ(f.fields.at("placing"), e.placing);
            EXPECT_EQ(f.fields.at("points"), std::to_string(pointCount(placed)));
            EXPECT_EQ(f.geometry.rfind(std::string(e.geometry) + " (", 0), 0u) << f.geometry.substr(0, 40);
            const auto at = firstPosition(f.geometry);
            ASSERT_TRUE(at) << f.geometry.substr(0, 60);
            EXPECT_NEAR(at->longitude, firstPlacedPoint(placed).longitude, writtenDegrees);
            EXPECT_NEAR(at->latitude, firstPlacedPoint(placed).latitude, writtenDegrees);
            if (placed.placing == spotgeo::Placing::EsMidpoint)
                EXPECT_NEAR(std::stod(f.fields.at("muf_mhz")), *placed.esMufMhz, 0.005 + 1e-9);
        }
    }
    EXPECT_EQ(seen, (std::map<std::string, int>{{"AU", 1}, {"Es", 1}, {"FAI", 1}, {"TR", 1}}));

    // KML: a folder (layer) "spots", a placemark a spot, the same data.
    seen.clear();
    for (const testsupport::OgrFeature& f : testsupport::ogrFeatures(dir / "spots.kml")) {
        EXPECT_EQ(f.layer, "spots");
        const std::string spotClass = f.fields.at("class");
        SCOPED_TRACE("KML " + spotClass);
        ++seen[spotClass];
        for (const Expected& e : expectedSpots) {
            if (spotClass != e.spotClass) continue;
            EXPECT_TRUE(sameTime(f.fields.at("time"), e.time)) << f.fields.at("time");
            EXPECT_EQ(f.fields.at("placing"), e.placing);
            // A MultiGeometry of points reads as a MULTIPOINT or a collection of POINTs.
            EXPECT_NE(f.geometry.find(e.geometry == std::string("MULTIPOINT") ? "POINT" : e.geometry), std::string::npos)
                << f.geometry.substr(0, 40);
            const auto at = firstPosition(f.geometry);
            ASSERT_TRUE(at) << f.geometry.substr(0, 60);
            const Position first = firstPlacedPoint(byClass[e.spotClass]->placed);
            EXPECT_NEAR(at->longitude, first.longitude, writtenDegrees);
            EXPECT_NEAR(at->latitude, first.latitude, writtenDegrees);
        }
    }
    EXPECT_EQ(seen, (std::map<std::string, int>{{"AU", 1}, {"Es", 1}, {"FAI", 1}, {"TR", 1}}));

    // CSV: a row a point under one header (every row as long), the class in
    // `class`, the point in latitude_deg and longitude_deg.
    std::map<std::string, std::vector<Position>> points;
    for (const auto& row : testsupport::csvRecords(dir / "spots.csv")) {
        ASSERT_EQ(row.at("kind"), "spot");
        const std::string spotClass = row.at("class");
        for (const Expected& e : expectedSpots) {
            if (spotClass != e.spotClass) continue;
            EXPECT_EQ(row.at("time"), e.time) << spotClass;
            EXPECT_EQ(row.at("placing"), e.placing) << spotClass;
            EXPECT_EQ(row.at("height_km"), "") << "a spot is no analysis";
        }
        points[spotClass].push_back({std::stod(row.at("longitude_deg")), std::stod(row.at("latitude_deg"))});
    }
    ASSERT_EQ(points.size(), 4u);
    for (const Expected& e : expectedSpots) {
        SCOPED_TRACE(std::string("CSV ") + e.spotClass);
        const spotgeo::PlacedSpot& placed = byClass[e.spotClass]->placed;
        ASSERT_EQ(points[e.spotClass].size(), pointCount(placed));
        EXPECT_NEAR(points[e.spotClass].front().longitude, firstPlacedPoint(placed).longitude, writtenDegrees);
        EXPECT_NEAR(points[e.spotClass].front().latitude, firstPlacedPoint(placed).latitude, writtenDegrees);
    }
    const auto header = testsupport::csvRows(dir / "spots.csv").front();
    EXPECT_EQ(std::vector<std::string>(header.end() - 10, header.end()),
              (std::vector<std::string>{"date", "time", "band", "spotter", "spotter_square", "dx", "dx_square", "placing",
                                        "point", "value"}));
}

TEST(SpotExports, WithoutSpotsShownTheExportsAreUnchanged) {
    // F2 drawn on the map of Europe; the same files from a run without a
    // spot source, with one and the layer off, and with the layer on but
    // every spot older than its window (at 20:00).
    const std::string f2 = "key F2\ntype IO91\nenter\ntype JO62\nenter\n";
    const std::string exports = "export out.geojson\nexport out.kml\nexport out.csv\n";
    const auto plainDir = testsupport::makeBundledDataDir("spot-exports-none");
    const SpotRun plain = runWithSpots(plainDir, f2 + exports, false);
    ASSERT_EQ(plain.run.status, 0);
    ASSERT_FALSE(plain.run.state.results.marks.empty());
    struct Case {
        const char* name;
        std::string script;
        int hour, minute;
    };
    const Case cases[] = {
        {"layer off", f2 + exports, 19, 8},
        {"layer on, every spot too old", "key O\n" + f2 + exports, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = testsupport::makeBundledDataDir("spot-exports-unchanged");
        const SpotRun run = runWithSpots(dir, c.script, true, c.hour, c.minute);
        ASSERT_EQ(run.run.status, 0);
        EXPECT_TRUE(run.shown.empty());
        for (const char* file : {"out.geojson", "out.kml", "out.csv"}) {
            const std::string bytes = fileText(dir / file);
            EXPECT_FALSE(bytes.empty()) << file;
            EXPECT_TRUE(bytes == fileText(plainDir / file)) << file << " differs from the run without spots";
            EXPECT_EQ(bytes.find("spot"), std::string::npos) << file;
        }
    }
}

}  // namespace
