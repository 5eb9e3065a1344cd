// Live mode over the spot layer: with a spot source and the layer shown (O),
// a live pick of F1's scatterer or F3's station draws its analysis over the
// layer. Away from the layer's pixels the hover's picture is the one without
// the layer; the layer's pixels the analysis does not reach stay as at the
// menu; a pointer moved elsewhere and back gives the same picture again, and
// the pick cancelled leaves the map with its layer as it was.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/SpotFeed.h"
#include "spaceweather/Time.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/SpotEvening.h"

namespace {

using testsupport::RunOptions;
using testsupport::RunResult;

constexpr int mapTop = 14, mapBottom = 262, mapLeft = 20, mapRight = 619;

struct EveningRun {
    RunResult run;
    // The screen pixels the layer may draw (any of its placements' pixels or
    // the overlap's, faded or not), as the run left the layer.
    std::vector<bool> layerMayDraw;
};

// The spot layer's evening (tests/spots/fixtures/layer.txt) at 19:25 UTC with
// K = 7, on the map of Europe, the script `keys` run.
EveningRun runOverTheEvening(const std::string& keys) {
    const auto dir = testsupport::makeBundledDataDir("live-spot-layer");
    app::SpotSources sources;
    sources.spotFile = std::string(QUORVANE_SOURCE_DIR) + "/tests/spots/fixtures/layer.txt";
    std::unique_ptr<app::SpotFeed> feed;
    RunOptions options;
    options.mapName = "europe";
    const spaceweather::UnixSeconds now = *spaceweather::utcSeconds(2026, 12, 14, 19, 25, 0);
    options.before = [&](kernel::Program& program) { testsupport::startSpotEvening(program, now, &sources, feed); };
    EveningRun result;
    result.layerMayDraw.assign(static_cast<std::size_t>(display::screenWidthPx) * display::screenHeightPx, false);
    options.after = [&](kernel::Program& program) {
        for (const auto& [key, pixels] : program.spotLayer.pixelsOf)
            for (const auto& [at, colour] : pixels) result.layerMayDraw[at] = true;
        for (const auto& [at, colour] : program.spotLayer.densityPixels) result.layerMayDraw[at] = true;
    };
    result.run = testsupport::runScript(keys, dir, options);
    return result;
}

int screenDifferences(const RunResult& a, const RunResult& b, int top, int bottom, int left, int right) {
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

struct Case {
    const char* name;
    std::string start;  // the keys up to the pick
    std::string at;     // the pixel hovered over
    std::string elsewhere;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class LiveSpotLayer : public ::testing::TestWithParam<Case> {};

TEST_P(LiveSpotLayer, TheLiveDrawingStandsOverTheLayerAndLeavesItWhole) {
    const Case& c = GetParam();
    // At the menu in live mode, with the layer and without.
    const RunResult bare = runOverTheEvening("key L\n").run;
    const EveningRun shownRun = runOverTheEvening("key O\nkey L\n");
    const RunResult& shown = shownRun.run;
    ASSERT_EQ(shown.status, 0);
    const std::vector<bool>& layerMayDraw = shownRun.layerMayDraw;

    const std::string hover = "move " + c.at + "\n";
    const RunResult bareHover = runOverTheEvening("key L\n" + c.start + hover).run;
    const RunResult shownHover = runOverTheEvening("key O\nkey L\n" + c.start + hover).run;
    ASSERT_EQ(shownHover.status, 0);
    ASSERT_TRUE(shownHover.state.liveMode);
    int layerShown = 0, layerLost = 0, analysisPixels = 0, differingAwayFromTheLayer = 0;
    for (int y = mapTop; y <= mapBottom; ++y) {
        for (int x = mapLeft; x <= mapRight; ++x) {
            const bool analysis = bareHover.pixel(x, y) != bare.pixel(x, y);
            if (!layerMayDraw[static_cast<std::size_t>(y) * display::screenWidthPx + static_cast<std::size_t>(x)]) {
                // Where the layer draws nothing: the hover as without the layer.
                analysisPixels += analysis;
                differingAwayFromTheLayer += shownHover.pixel(x, y) != bareHover.pixel(x, y);
            } else if (!analysis && shown.pixel(x, y) != bare.pixel(x, y)) {
                // The layer seen where the analysis does not draw: as at the menu.
                ++layerShown;
                layerLost += shownHover.pixel(x, y) != shown.pixel(x, y);
            }
        }
    }
    EXPECT_GT(analysisPixels, 50) << "the hover draws its analysis";
    EXPECT_EQ(differingAwayFromTheLayer, 0);
    EXPECT_GT(layerShown, 200) << "the layer is on the map during the pick";
    EXPECT_EQ(layerLost, 0);

    // Elsewhere and back: the same screen, nothing left behind.
    const RunResult back =
        runOverTheEvening("key O\nkey L\n" + c.start + hover + "move " + c.elsewhere + "\n" + hover).run;
    EXPECT_EQ(screenDifferences(back, shownHover, 0, display::screenHeightPx - 1, 0, display::screenWidthPx - 1), 0);

    // Cancelled after the hovers: the map and its layer as they were at
    // the menu.
    const RunResult cancelled =
        runOverTheEvening("key O\nkey L\n" + c.start + hover + "move " + c.elsewhere + "\nkey Esc\n").run;
    EXPECT_EQ(screenDifferences(cancelled, shown, mapTop, mapBottom, mapLeft, mapRight), 0);
}

INSTANTIATE_TEST_SUITE_P(Picks, LiveSpotLayer,
                         ::testing::Values(Case{"F1", "key F1\n", "330 150", "420 190"},
                                           Case{"F3", "key F3\n", "330 150", "420 190"}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
