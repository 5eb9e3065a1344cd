// The spot layer (O at the menu) through the headless script runner: an
// evening's spots placed as their scatter and drawn, fading with age; a
// repeat drawn once, a spot older than the window not drawn; the legend on
// rows 21 and 22; the picture (a golden, re-made by README's command); and
// the map as it was once the layer is off again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/SpotFeed.h"
#include "map/ViewProjection.h"
#include "spaceweather/Time.h"
#include "spotgeo/PlacedFiles.h"
#include "spotgeo/SpotGeometry.h"
#include "tests/support/Golden.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Scratch.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/SpotEvening.h"
#include "ui/SpotLayerView.h"

namespace {

const std::string fixtures = std::string(QUORVANE_SOURCE_DIR) + "/tests/spots/fixtures/";

struct LayerRun {
    testsupport::RunResult run;
    std::set<std::string> placedKeys;
    std::vector<spotgeo::PlacedSpot> placed;
    map::ViewProjection view;
    std::filesystem::path shot;
};

// The evening of layer.txt at 19:25 UTC with K = 7 and the layer's window
// `ageMinutes`, the script `keys` run on the map of Europe.
LayerRun runLayer(const std::string& keys, int ageMinutes = kernel::defaultSpotAgeMinutes,
                  const std::string& spotFile = fixtures + "layer.txt") {
    const auto dir = testsupport::makeBundledDataDir("spot-layer");
    LayerRun result;
    result.shot = dir / "layer.png";
    app::SpotSources sources;
    sources.spotFile = spotFile;
    std::unique_ptr<app::SpotFeed> feed;
    testsupport::RunOptions options;
    options.mouse = false;
    options.mapName = "europe";
    const spaceweather::UnixSeconds now = *spaceweather::utcSeconds(2026, 12, 14, 19, 25, 0);
    options.before = [&](kernel::Program& program) {
        testsupport::startSpotEvening(program, now, &sources, feed);
        program.spotLayer.ageMinutes = ageMinutes;
    };
    options.after = [&](kernel::Program& program) {
        for (const auto& [key, placed] : program.spotLayer.placed) {
            result.placedKeys.insert(key);
            result.placed.push_back(*placed);
        }
        result.view = kernel::viewOf(program.state);
    };
    result.run = testsupport::runScript(keys, dir, options);
    return result;
}

std::uint8_t pixelAt(const LayerRun& r, geodesy::GeoPoint p) {
    const auto px = map::pixelOfPosition(r.view, p.latitude, p.longitude);
    return px ? r.run.pixel(px->x, px->y) : 0xFF;
}

TEST(SpotLayer, TheEveningIsDrawnAsItsScatterWithTheLegend) {
    const LayerRun shown = runLayer("key O\nscreenshot " + (testsupport::makeTempDir("spot-layer-shot") / "layer.png").string() + "\n");
    ASSERT_EQ(shown.run.status, 0);
    // Ten AU pairs, the FAI, Es and tropo spots: the repeat of JO62<>IO83
    // once, the tropo spot of 18:30 (55 minutes old) not at all.
    EXPECT_EQ(shown.placedKeys.size(), 13u);
    int au = 0, lines = 0;
    for (const spotgeo::PlacedSpot& placed : shown.placed) {
        SCOPED_TRACE(spotgeo::placingName(placed.placing));
        ASSERT_TRUE(placed.ends);
        switch (placed.placing) {
        case spotgeo::Placing::AuRegion: ++au; break;
        case spotgeo::Placing::EsMidpoint:
            // A young spot: its midpoint in the colour of its MUF's step.
            ASSERT_TRUE(placed.esMufMhz);
            EXPECT_EQ(pixelAt(shown, placed.esPoint), ui::spotEsColours[spotgeo::esMufStep(*placed.esMufMhz)]);
            break;
        case spotgeo::Placing::Line:
            ++lines;
            // Four minutes old: drawn whole, its middle too.
            EXPECT_EQ(pixelAt(shown, spotgeo::midpoint(placed.ends->spotter, placed.ends->dx)), ui::spotLineColour);
            break;
        case spotgeo::Placing::FaiMarks: EXPECT_FALSE(placed.marks.empty()); break;
        case spotgeo::Placing::None: ADD_FAILURE(); break;
        }
    }
    EXPECT_EQ(au, 10);
    EXPECT_EQ(lines, 1) << "the tropo spot of 18:30 is not placed";
    // The old spot's line is not on the map.
    const auto old = spotgeo::spotEnds(spots::Spot{.spotterSquare = "JO57", .dxSquare = "JO46"});
    for (int k = 1; k < 10; ++k) EXPECT_NE(pixelAt(shown, spotgeo::between(old->spotter, old->dx, k / 10.0)), ui::spotLineColour);
    // The regions and their overlap are drawn.
    int auPixels = 0, overlapPixels = 0;
    for (int y = 0; y < display::screenHeightPx; ++y)
        for (int x = 0; x < display::screenWidthPx; ++x) {
            const int c = shown.run.pixel(x, y);
            auPixels += c == ui::spotAuColour;
            overlapPixels += c == ui::spotOverlapColour || c == ui::spotOverlapMoreColour;
        }
    EXPECT_GT(auPixels, 50);
    EXPECT_GT(overlapPixels, 10);
    EXPECT_EQ(shown.run.text(21, 1, 15), "Spots 30 min: \xDB");
    EXPECT_EQ(shown.run.text(22, 1, 27), "Es MUF f/sec(i) at 105 km: ");
    EXPECT_NE(shown.run.row(22).find("40+ MHz"), std::string::npos);
}

TEST(SpotLayer, APictureOfTheLayerWithItsLegend) {
    const auto dir = testsupport::makeTempDir("spot-layer-golden");
    const std::filesystem::path shot = dir / "layer.png";
    const LayerRun shown = runLayer("key O\nscreenshot " + shot.string() + "\n");
    ASSERT_EQ(shown.run.status, 0);
    const std::string name = "spots_layer_evening.png";
    if (testsupport::updatingGoldens()) {
        ADD_FAILURE() << testsupport::remakeGoldenFile(shot, name);
        return;
    }
    EXPECT_TRUE(testsupport::readText(shot) == testsupport::readText(testsupport::goldenPath(name)))
        << "the spot layer differs from " << name << "; re-make with QUORVANE_UPDATE_GOLDEN=1 after an intended change";
}

TEST(SpotLayer, ALongerWindowKeepsTheOlderSpot) {
    const LayerRun shown = runLayer("key O\n", 60);
    ASSERT_EQ(shown.run.status, 0);
    EXPECT_EQ(shown.placedKeys.size(), 14u);
    EXPECT_EQ(shown.run.text(21, 1, 15), "Spots 60 min: \xDB");
}

TEST(SpotLayer, OffAgainTheMapIsAsItWas) {
    const LayerRun toggled = runLayer("key O\nkey O\n");
    const LayerRun untouched = runLayer("");
    ASSERT_EQ(toggled.run.status, 0);
    ASSERT_EQ(untouched.run.status, 0);
    EXPECT_TRUE(toggled.placedKeys.empty()) << "nothing kept while the layer is off";
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(toggled.run.row(row), untouched.run.row(row)) << "row " << row;
    int differing = 0;
    for (int y = 0; y < display::screenHeightPx; ++y)
        for (int x = 0; x < display::screenWidthPx; ++x)
            if (toggled.run.pixel(x, y) != untouched.run.pixel(x, y) && ++differing < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(toggled.run.pixel(x, y)) << " not " << int(untouched.run.pixel(x, y));
    EXPECT_EQ(differing, 0);
}

// The azimuthal view about JO62 (V) shows the layer too: the Es midpoint and
// the tropo line where that view draws them, the AU regions. An FAI spot is
// its line there (F2's marks are of the rectangular map).
TEST(SpotLayer, TheAzimuthalViewShowsTheLayer) {
    const LayerRun shown = runLayer("key O\nkey v\ntype JO62\nenter\n");
    ASSERT_EQ(shown.run.status, 0);
    ASSERT_EQ(shown.view.kind, map::ViewKind::Azimuthal);
    EXPECT_EQ(shown.placedKeys.size(), 13u);
    int au = 0;
    for (const spotgeo::PlacedSpot& placed : shown.placed) {
        if (placed.placing == spotgeo::Placing::EsMidpoint)
            EXPECT_EQ(pixelAt(shown, placed.esPoint), ui::spotEsColours[spotgeo::esMufStep(*placed.esMufMhz)]);
        if (placed.placing == spotgeo::Placing::AuRegion) ++au;
        EXPECT_NE(placed.placing, spotgeo::Placing::FaiMarks);
    }
    EXPECT_EQ(au, 10);
    int auPixels = 0;
    for (int y = 0; y < display::screenHeightPx; ++y)
        for (int x = 0; x < display::screenWidthPx; ++x) auPixels += shown.run.pixel(x, y) == ui::spotAuColour;
    EXPECT_GT(auPixels, 50);
    EXPECT_EQ(shown.run.text(21, 1, 15), "Spots 30 min: \xDB");
}

// The layer follows the azimuthal view when it zooms (the view's radius is
// not the rectangular map's frame): shown before the zoom or turned on after
// it, the same picture, legend and all. Three spots of the evening.
TEST(SpotLayer, FollowsTheAzimuthalViewsZoom) {
    const auto dir = testsupport::makeTempDir("spot-layer-zoom");
    const std::filesystem::path file = dir / "three.txt";
    {
        std::ofstream out(file);
        out << "DX de DL1AB:    144300.0  G4XYZ        JO62<>IO83 AU 55A              1900Z\n"
               "DX de G4FRE:     50125.0  EA7KW        IO91<Es>IM76 big opening           1920Z\n"
               "DX de PA3TR:   432200.0  G4TRO        JO22<TR>IO92 tropo                 1921Z\n";
    }
    const LayerRun before = runLayer("key O\nkey v\ntype JO62\nenter\nkey +\n", kernel::defaultSpotAgeMinutes, file.string());
    const LayerRun after = runLayer("key v\ntype JO62\nenter\nkey +\nkey O\n", kernel::defaultSpotAgeMinutes, file.string());
    EXPECT_EQ(before.placedKeys.size(), 3u);
    ASSERT_EQ(before.run.status, 0);
    ASSERT_EQ(after.run.status, 0);
    ASSERT_EQ(after.view.kind, map::ViewKind::Azimuthal);
    int differing = 0;
    for (int y = 0; y < display::screenHeightPx; ++y)
        for (int x = 0; x < display::screenWidthPx; ++x)
            if (before.run.pixel(x, y) != after.run.pixel(x, y) && ++differing < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(before.run.pixel(x, y)) << " not " << int(after.run.pixel(x, y));
    EXPECT_EQ(differing, 0);
}

// A burst of 10,000 spots in a minute (tropo and Es reports between 2,500
// square pairs, four times each, all of 19:20): the run ends, the layer keeps
// the newest 2,000, each key placed once, none beyond the map drawn off it.
TEST(SpotLayer, ABurstOfTenThousandSpots) {
    const auto dir = testsupport::makeTempDir("spot-layer-burst");
    const std::filesystem::path file = dir / "burst.txt";
    {
        std::ofstream out(file);
        const char* fields[] = {"IO", "JO", "KO", "IN", "JN", "KN", "IP", "JP", "KP", "RP", "AP"};
        for (int k = 0; k < 10000; ++k) {
            const int pair = k % 2500;
            char line[120];
            std::snprintf(line, sizeof line, "DX de S%04d:     144300.0  D%04d        %s%02d<%s>%s%02d burst      1920Z\n", k, k,
                          fields[pair % 11], pair / 11 % 100, pair % 2 == 0 ? "TR" : "ES", fields[(pair / 7) % 11],
                          pair / 3 % 100);
            out << line;
        }
    }
    const LayerRun shown = runLayer("key O\n", kernel::defaultSpotAgeMinutes, file.string());
    ASSERT_EQ(shown.run.status, 0);
    EXPECT_LE(shown.placedKeys.size(), 2000u);
    EXPECT_GE(shown.placedKeys.size(), 400u);
    // Nothing drawn outside the map's rectangle but the legend's rows.
    const map::MapFrame& frame = shown.run.state.mapFrame;
    const LayerRun bare = runLayer("", kernel::defaultSpotAgeMinutes, file.string());
    for (int y = 0; y < 20 * 14; ++y)
        for (int x = 0; x < display::screenWidthPx; ++x) {
            if (x >= frame.viewLeft && x <= frame.viewRight && y >= frame.viewTop && y <= frame.viewBottom) continue;
            ASSERT_EQ(shown.run.pixel(x, y), bare.run.pixel(x, y)) << "pixel " << x << "," << y << " off the map";
        }
}

}  // namespace
