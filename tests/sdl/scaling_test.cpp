// The window's picture at any size: sharp bilinear scaling keeps every
// pixel column of the text, and whole-factor scaling picks its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "../support/ScriptRun.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SharpScale.h"

namespace platform::sdl {
namespace {

// An opaque ARGB picture stored row after row, so pixel x, y sits at index y * width + x.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The screen scaled into a box of width x height, the way the window does it.
Picture scaled(const display::Screen& screen, int width, int height) {
    // Each screen pixel's low four bits index the 16-colour palette, and the colour is packed as
    // 0xAARRGGBB with full alpha.
    std::vector<std::uint32_t> source(screen.pixels.size());
    for (std::size_t k = 0; k < source.size(); ++k) {
        const display::Rgb& c = display::palette[screen.pixels[k] & 0x0F];
        source[k] = 0xFF000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
    }
    // The scaling is separable. Every screen row is first stretched across to `width` columns,
    // then each target row mixes two of the stretched rows, so all 350 stretched rows must exist
    // before the vertical pass.
    const std::vector<ScaleTap> across = sharpBilinearTaps(display::screenWidthPx, width);
    const std::vector<ScaleTap> down = sharpBilinearTaps(display::screenHeightPx, height);
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(width) * display::screenHeightPx);
    for (int y = 0; y < display::screenHeightPx; ++y)
        scaleRow(&source[static_cast<std::size_t>(y) * display::screenWidthPx], across, &rows[static_cast<std::size_t>(y) * width]);
    Picture picture{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int j = 0; j < height; ++j) {
        // A tap names the two source positions a target pixel lies between and the weight of the
        // second; mixRows applies that one weight along a whole row.
        const ScaleTap& t = down[static_cast<std::size_t>(j)];
        mixRows(&rows[static_cast<std::size_t>(t.first) * width], &rows[static_cast<std::size_t>(t.second) * width],
                t.weight, &picture.pixels[static_cast<std::size_t>(j) * width], static_cast<std::size_t>(width));
    }
    return picture;
}

// The source pixel that has the larger share of a target pixel.
int dominant(const ScaleTap& tap) { return tap.weight < 128 ? tap.first : tap.second; }

// Draws the start screen, whose bottom text row holds the menu's F2 entry, scales it into several
// odd window sizes and checks that no pixel column or row of that text's ink is blended away.
TEST(SharpBilinear, EveryGlyphColumnAndRowOfTheMenuTextShowsAtOddWindowSizes) {
    const std::filesystem::path dir = testsupport::makeDataDir("scaling");
    const testsupport::RunResult run = testsupport::runScript("", dir);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.text(24, 2, 21), "F2: FAI Path Analysis");
    // The text's cells: row 24, columns 2 to 22, in colour 7 (170, 170, 170).
    const int x0 = 8, x1 = 8 * 22, y0 = 14 * 23, y1 = 14 * 24;
    constexpr int inkLevel = 170 / 2;  // at least half the glyph's brightness
    const std::pair<int, int> windows[] = {{1200, 500}, {1000, 600}, {700, 700}, {1366, 768}, {801, 601}, {1920, 1080}};
    for (auto [windowWidth, windowHeight] : windows) {
        const PixelRect box = pictureBox(windowWidth, windowHeight, ScaleMode::SharpBilinear);
        SCOPED_TRACE(testing::Message() << "window " << windowWidth << " x " << windowHeight << ", picture " << box.w
                                        << " x " << box.h);
        const Picture picture = scaled(run.screen, box.w, box.h);
        // The same taps scaled() used, built again to tell which screen column each target column
        // mostly shows.
        const std::vector<ScaleTap> across = sharpBilinearTaps(display::screenWidthPx, box.w);
        const std::vector<ScaleTap> down = sharpBilinearTaps(display::screenHeightPx, box.h);
        int inkColumns = 0;
        for (int x = x0; x < x1; ++x) {
            bool ink = false;
            // A screen column counts as ink if any of its 14 pixels in the text's cell row is
            // colour 7.
            for (int y = y0; y < y1; ++y) ink = ink || run.pixel(x, y) == 7;
            if (!ink) continue;
            ++inkColumns;
            // Somewhere in the window, a column that mostly shows x carries ink in the text's rows.
            bool shown = false;
            for (int i = 0; i < box.w && !shown; ++i) {
                if (dominant(across[static_cast<std::size_t>(i)]) != x) continue;
                for (int j = 0; j < box.h && !shown; ++j) {
                    const int row = dominant(down[static_cast<std::size_t>(j)]);
                    if (row < y0 || row >= y1) continue;
                    // Only the green channel is read: colour 7 has 170 there, and a target pixel
                    // at or above 85 carries at least half of it.
                    shown = static_cast<int>((picture.at(i, j) >> 8) & 0xFF) >= inkLevel;
                }
            }
            EXPECT_TRUE(shown) << "screen column " << x << " lost";
        }
        // With no ink found the loops above check nothing, so this keeps the test from passing on
        // an empty row.
        EXPECT_GT(inkColumns, 100) << "the text has ink to look for";
        // The same for the text's pixel rows.
        for (int y = y0; y < y1; ++y) {
            bool ink = false;
            for (int x = x0; x < x1; ++x) ink = ink || run.pixel(x, y) == 7;
            if (!ink) continue;
            bool shown = false;
            for (int j = 0; j < box.h && !shown; ++j) {
                if (dominant(down[static_cast<std::size_t>(j)]) != y) continue;
                for (int i = 0; i < box.w && !shown; ++i) {
                    const int column = dominant(across[static_cast<std::size_t>(i)]);
                    if (column < x0 || column >= x1) continue;
                    shown = static_cast<int>((picture.at(i, j) >> 8) & 0xFF) >= inkLevel;
                }
            }
            EXPECT_TRUE(shown) << "screen row " << y << " lost";
        }
    }
}

TEST(SharpBilinear, WholeMultiplesAreNearestNeighbour) {
    // For a whole factor, every target pixel copies one source pixel. With 350 into 1050 (factor
    // 3), targets 0 to 2 take row 0 with weight 0, targets 3 to 5 take row 1, and so on; 640 into
    // 640 is the factor-1 case.
    for (auto [source, target] : {std::pair{640, 640}, {640, 1280}, {350, 1050}, {640, 1920}}) {
        SCOPED_TRACE(testing::Message() << source << " -> " << target);
        const std::vector<ScaleTap> taps = sharpBilinearTaps(source, target);
        const int factor = target / source;
        for (int i = 0; i < target; ++i) {
            EXPECT_EQ(taps[static_cast<std::size_t>(i)].weight, 0);
            EXPECT_EQ(taps[static_cast<std::size_t>(i)].first, i / factor);
        }
    }
}

TEST(SharpBilinear, MixesOnlyNeighboursAndNeverLeavesTheSource) {
    for (int target : {320, 641, 800, 959, 960, 1001, 1440, 2559}) {
        SCOPED_TRACE(target);
        const std::vector<ScaleTap> taps = sharpBilinearTaps(640, target);
        int previous = 0;
        for (const ScaleTap& t : taps) {
            EXPECT_GE(t.first, 0);
            EXPECT_LT(t.second, 640);
            EXPECT_TRUE(t.second == t.first || t.second == t.first + 1);
            EXPECT_GE(t.first, previous) << "left to right";
            previous = t.first;
        }
        // The first target starts on source pixel 0 and the last ends on 639, so neither end of
        // the source is cut off.
        EXPECT_EQ(taps.front().first, 0);
        EXPECT_EQ(taps.back().second, 639);
    }
}

TEST(SharpBilinear, MixesChannelsByWeight) {
    EXPECT_EQ(mixPixels(0xFF000000u, 0xFFFFFFFFu, 0), 0xFF000000u);
    EXPECT_EQ(mixPixels(0xFF000000u, 0xFFFFFFFFu, 128), 0xFF7F7F7Fu);
    EXPECT_EQ(mixPixels(0xFFAA0055u, 0xFFAA0055u, 200), 0xFFAA0055u);
    // Each channel is mixed on its own and rounded down: green 170 * 192 / 256 = 127.5 gives 0x7F,
    // and blue 170 * 64 / 256 = 42.5 gives 0x2A.
    EXPECT_EQ(mixPixels(0xFF00AA00u, 0xFF0000AAu, 64), 0xFF007F2Au);
}

// Every candidate is a whole number of screen widths by a whole number of screen heights, 640 a x
// 350 b. The box is centred with the spare pixels halved and rounded down: 1366 x 768 gives x =
// (1366 - 1280) / 2 = 43 and y = (768 - 700) / 2 = 34.
TEST(IntegerScale, LargestWholeFactorsNearest4To3) {
    struct Case {
        int width, height;
        PixelRect expected;
        const char* why;
    };
    // 640 x 350 is 1.83:1, 37 % wider than 4:3; 640 x 700 is 0.91:1, 46 % taller.
    const Case cases[] = {
        {1600, 1000, {160, 150, 1280, 700}, "2 x 2: not 1 x 2, which is as far from 4:3 the other way and half as large"},
        {960, 720, {160, 10, 640, 700}, "the first window: 1 x 1 has less than half its area"},
        {1000, 700, {180, 0, 640, 700}, "1 x 2 exactly fills the height"},
        {1600, 690, {480, 170, 640, 350}, "nothing fills half the window: of 1 x 1 and 2 x 1, nearer 4:3"},
        {700, 690, {30, 170, 640, 350}, "only 1 x 1 fits"},
        {1920, 1080, {320, 15, 1280, 1050}, "2 x 3 is nearest 4:3 of the sizes at least half of 3 x 3"},
        {2560, 1440, {320, 20, 1920, 1400}, "3 x 4"},
        {1280, 1050, {0, 0, 1280, 1050}, "exactly 2 x 3"},
        {1920, 1050, {320, 0, 1280, 1050}, "2 x 3 has two thirds of 3 x 3's area: nearer 4:3 wins"},
        {1366, 768, {43, 34, 1280, 700}, "wide laptop: 2 x 2"},
        {1279, 1050, {319, 0, 640, 1050}, "one column short of 2 x 3: 1 x 3, the only size filling half the window"},
        {1279, 1400, {319, 0, 640, 1400}, "1 x 4 is the only size filling half"},
        {640, 350, {0, 0, 640, 350}, "exactly the screen"},
        {3840, 2160, {640, 30, 2560, 2100}, "4K: 4 x 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.why << " (" << c.width << " x " << c.height << ")");
        const PixelRect r = pictureBox(c.width, c.height, ScaleMode::Integer);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
        // Whole factors, inside the window.
        EXPECT_EQ(r.w % 640, 0);
        EXPECT_EQ(r.h % 350, 0);
        EXPECT_LE(r.x + r.w, c.width);
        EXPECT_LE(r.y + r.h, c.height);
    }
    // Too small for 640 x 350: the 4:3 box with sharp bilinear scaling.
    const PixelRect small = pictureBox(600, 450, ScaleMode::Integer);
    // 600 is under 640, so no whole factor fits, and the result is the 4:3 letterbox filling the
    // window.
    EXPECT_EQ(small.w, 600);
    EXPECT_EQ(small.h, 450);
}

}  // namespace
}  // namespace platform::sdl
