// The overlap of the AU regions on the spot layer, kept spot by spot: after
// every step of a sequence of spots that come, come again, age out or are
// placed anew, the counts the layer keeps equal spotgeo::auDensity of the
// regions shown made at once, and the layer drawn from what it kept equals,
// pixel for pixel, the layer drawn from the same spots by a layer that kept
// nothing (everything made again, as at the first draw).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/StartUp.h"
#include "kernel/SpotLayer.h"
#include "platform/headless/ScriptPlatform.h"
#include "spaceweather/Time.h"
#include "spotgeo/SpotGeometry.h"
#include "spots/SpotLog.h"
#include "tests/support/FixedDate.h"
#include "tests/support/ScriptRun.h"
#include "ui/SpotLayerView.h"

namespace {

// A program at the menu with the map of Europe, K = 7, its spot layer shown
// and empty; the clock at 19:00 UTC.
struct LayerProgram {
    platform::ScriptPlatform io{{}, {}};
    kernel::Program program{io, testsupport::fixedField()};
    const spaceweather::UnixSeconds evening = *spaceweather::utcSeconds(2026, 12, 14, 19, 0, 0);

    LayerProgram() {
        io.mapArgument = "europe";
        {
            testsupport::InDirectory in(testsupport::bundledDataDir());
            app::startUp(program);
        }
        program.sky.fixedNow = evening;
        program.sky.kp = spaceweather::KpValue{7.0, evening - 3600, 3 * 3600};
        program.spotLayer.shown = true;
    }
};

// The spots the cases hear: six AU reports of the North Sea evening (their
// regions overlap in twos, threes and more), an Es and a tropo report.
std::vector<spots::Spot> fixtureSpots() {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tests/spotgeo/fixtures/au_evening.txt", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    spots::ReadOptions read;
    read.kIndex = 7;
    std::vector<spots::Spot> all = spots::readSpotSource(bytes, read).spots;
    all.resize(6);
    spots::Spot es;
    es.spotter = "EA3AA", es.dx = "DL1ES", es.spotterSquare = "JN11", es.dxSquare = "JO50";
    es.frequencyKhz = 144300, es.propagation = spots::Propagation::Es;
    spots::Spot tropo = es;
    tropo.spotter = "PA1TR", tropo.dx = "G4TR", tropo.spotterSquare = "JO22", tropo.dxSquare = "IO91";
    tropo.propagation = spots::Propagation::Tropo;
    all.push_back(es);
    all.push_back(tropo);
    return all;
}

// One step: the spots heard (indices into fixtureSpots) at `minute` after
// 19:00, the clock set to it, and the layer taken away and drawn again, as
// the key loop does. With `placeAnew` every placement is first handed over
// again (an equal placement, a new object).
struct Step {
    int minute = 0;
    std::vector<int> heard;
    bool placeAnew = false;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// The regions shown at the clock's minute: each key of the window once.
std::vector<const spotgeo::AuRegion*> regionsShown(const kernel::Program& program) {
    const kernel::SpotLayer& layer = program.spotLayer;
    std::vector<const spotgeo::AuRegion*> regions;
    std::set<std::string> seen;
    for (const spots::Spot& spot : layer.spots) {
        const long age = kernel::spotAgeMinutes(spot, kernel::skyNow(program.sky));
        if (age < 0 || age >= layer.ageMinutes) continue;
        const std::string key = kernel::spotLayerKey(spot);
        if (!seen.insert(key).second) continue;
        const auto& placed = *layer.placed.at(key);
        if (placed.placing == spotgeo::Placing::AuRegion) regions.push_back(&placed.region);
    }
    return regions;
}

TEST(SpotLayerOverlap, KeptSpotBySpotItEqualsTheOverlapMadeAtOnce) {
    LayerProgram loaded;
    kernel::Program& program = loaded.program;
    const std::vector<spots::Spot> heard = fixtureSpots();
    // Each spot placed once, as the placer would (the same conditions throughout).
    const spotgeo::PlaceOptions options = ui::spotPlaceOptions(program);
    std::vector<std::shared_ptr<const spotgeo::PlacedSpot>> placements;
    for (const spots::Spot& spot : heard) {
        placements.push_back(std::make_shared<const spotgeo::PlacedSpot>(spotgeo::placeSpot(spot, options)));
        if (spot.propagation == spots::Propagation::Aurora)
            ASSERT_FALSE(placements.back()->region.points.empty()) << spot.spotterSquare << "<>" << spot.dxSquare;
    }
    ASSERT_EQ(placements[6]->placing, spotgeo::Placing::EsMidpoint);
    ASSERT_EQ(placements[7]->placing, spotgeo::Placing::Line);

    // Of the six AU regions, 2, 3 and 4 overlap all three somewhere.
    const Case cases[] = {
        {"regions come one by one", {{0, {0}}, {1, {1}}, {2, {6, 2}}, {3, {3}}, {4, {4, 7}}, {5, {5}}}},
        {"a repeat counts once", {{0, {2, 3}}, {2, {3}}, {4, {2, 3, 3}}, {6, {4}}, {7, {4, 2}}}},
        {"the oldest age out", {{0, {2, 6}}, {10, {3}}, {20, {4, 0}}, {30, {}}, {40, {}}, {49, {7}}, {50, {}}}},
        {"a repeat keeps its region while the first report ages out",
         {{0, {2, 3, 4}}, {20, {2}}, {35, {}}, {49, {}}, {50, {}}, {52, {3, 4}}}},
        {"all placed anew", {{0, {2, 3, 4, 6}}, {1, {}, true}, {2, {0}}, {3, {}, true}}},
        {"a burst, all gone, some back", {{0, {0, 1, 2, 3, 4, 5, 6, 7}}, {29, {}}, {30, {}}, {31, {5, 4, 5}}, {32, {3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::removeSpotLayer(program);
        program.spotLayer = kernel::SpotLayer{};
        program.spotLayer.shown = true;
        int peakSeen = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("minute " + std::to_string(step.minute));
            kernel::SpotLayer& layer = program.spotLayer;
            program.sky.fixedNow = loaded.evening + step.minute * 60;
            for (const int k : step.heard) {
                spots::Spot spot = heard[static_cast<std::size_t>(k)];
                spot.minuteOfDay = 19 * 60 + step.minute;
                layer.spots.push_front(spot);
                layer.placed.emplace(kernel::spotLayerKey(spot), placements[static_cast<std::size_t>(k)]);
            }
            if (step.placeAnew)
                for (auto& [key, placed] : layer.placed) placed = std::make_shared<const spotgeo::PlacedSpot>(*placed);
            // The placements of spots gone from the window are let go (the key loop's part).
            std::set<std::string> inWindow;
            for (const spots::Spot& spot : layer.spots) {
                const long age = kernel::spotAgeMinutes(spot, *program.sky.fixedNow);
                if (age >= 0 && age < layer.ageMinutes) inWindow.insert(kernel::spotLayerKey(spot));
            }
            for (auto it = layer.placed.begin(); it != layer.placed.end();)
                it = inWindow.count(it->first) != 0 ? std::next(it) : layer.placed.erase(it);
            ui::removeSpotLayer(program);
            ui::drawSpotLayer(program);

            // The counts kept, against the overlap of the regions shown made at once.
            const spotgeo::AuDensity atOnce = spotgeo::auDensity(regionsShown(program));
            const spotgeo::AuDensity kept = spotgeo::densityOf(layer.density);
            EXPECT_EQ(kept.peak, atOnce.peak);
            ASSERT_EQ(kept.cells.size(), atOnce.cells.size());
            for (std::size_t k = 0; k < kept.cells.size(); ++k) {
                EXPECT_EQ(kept.cells[k].latitude, atOnce.cells[k].latitude);
                EXPECT_EQ(kept.cells[k].longitude, atOnce.cells[k].longitude);
                EXPECT_EQ(kept.cells[k].count, atOnce.cells[k].count) << "cell " << k;
            }
            peakSeen = std::max(peakSeen, kept.peak);

            // The picture, against a layer that kept nothing drawing the same spots.
            const display::Screen keptScreen = program.screen();
            const std::vector<std::pair<std::uint32_t, std::uint8_t>> keptPixels = layer.densityPixels;
            ui::removeSpotLayer(program);
            kernel::SpotLayer fresh;
            fresh.shown = true;
            fresh.spots = layer.spots;
            fresh.placed = layer.placed;
            fresh.ageMinutes = layer.ageMinutes;
            std::swap(program.spotLayer, fresh);
            ui::drawSpotLayer(program);
            EXPECT_EQ(program.spotLayer.densityPixels, keptPixels);
            int differing = 0;
            for (std::size_t at = 0; at < keptScreen.pixels.size(); ++at)
                if (keptScreen.pixels[at] != program.screen().pixels[at] && ++differing <= 3)
                    ADD_FAILURE() << "pixel " << at % display::screenWidthPx << "," << at / display::screenWidthPx << ": "
                                  << int(keptScreen.pixels[at]) << " kept, " << int(program.screen().pixels[at]) << " afresh";
            EXPECT_EQ(differing, 0);
            EXPECT_EQ(!keptPixels.empty(), kept.peak >= 2) << "the overlap is shaded where there is one";
            // Back to the kept layer for the next step.
            ui::removeSpotLayer(program);
            std::swap(program.spotLayer, fresh);
            ui::drawSpotLayer(program);
        }
        EXPECT_GE(peakSeen, 3) << "the case shades an overlap of three or more somewhere";
    }
}

}  // namespace
