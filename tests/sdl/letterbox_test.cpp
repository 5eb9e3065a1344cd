// The window front end's geometry: where the screen lands in the window, and
// which screen pixel the pointer is over. The window itself is tested end to
// end under Xvfb (tests/sdl/window_test.sh).
#include "platform/sdl/Letterbox.h"
#include "platform/Beep.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform::sdl {
namespace {

// Each case expects the larger of width and height, taken by 4:3, to fit the window, with the box
// centred and the spare pixels halved rounding down. For 640 x 350 the height limits: 350 * 4 / 3
// = 466.67 gives 466 columns, and (640 - 466) / 2 = 87 columns of bar on the left.
TEST(Letterbox, LargestCentred4To3Box) {
    struct Case {
        int width, height;
        PixelRect expected;
        const char* why;
    };
    const Case cases[] = {
        {960, 720, {0, 0, 960, 720}, "exactly 4:3: no bars"},
        {1280, 720, {160, 0, 960, 720}, "wide window: bars left and right"},
        {800, 800, {0, 100, 800, 600}, "square window: bars above and below"},
        {640, 350, {87, 0, 466, 350}, "the screen's own size is wider than 4:3"},
        {1001, 750, {0, 0, 1000, 750}, "one spare column: the odd pixel goes right"},
        {1920, 1080, {240, 0, 1440, 1080}, "full HD desktop"},
        {0, 720, {0, 0, 0, 0}, "empty window"},
        {960, 0, {0, 0, 0, 0}, "empty window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PixelRect r = letterbox(c.width, c.height);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
        if (r.w > 0) {
            // 4:3 to within one pixel of rounding, and inside the window.
            EXPECT_LE(std::abs(r.w * 3 - r.h * 4), 4);
            EXPECT_LE(r.x + r.w, c.width);
            EXPECT_LE(r.y + r.h, c.height);
        }
    }
}

// The cases expect each window pixel to be read at its centre, scaled by 640 / box width and 350 /
// box height, and rounded down. In a 960-wide box, window pixel 1's centre 1.5 gives 1.5 / 1.5 =
// column 1, and row 1's centre 1.5 * 350 / 720 = 0.73 gives row 0. Positions off the box, on the
// bars or outside the window, are held to the range's edges.
TEST(Letterbox, WindowPositionToScreenPixel) {
    // A default ScreenRange covers the whole 640 x 350 screen, as the corner cases reaching 639,
    // 349 show.
    const ScreenRange whole;
    const ScreenRange map = normalisedRange(20, 14, 619, 262);
    struct Case {
        PixelRect box;
        int wx, wy;
        ScreenRange range;
        int x, y;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0, 960, 720}, 0, 0, whole, 0, 0, "top-left corner"},
        {{0, 0, 960, 720}, 959, 719, whole, 639, 349, "bottom-right corner"},
        {{0, 0, 960, 720}, 480, 360, whole, 320, 175, "centre"},
        {{0, 0, 960, 720}, 0, 1, whole, 0, 0, "1.5 window pixels per screen column, 2.06 per row"},
        {{0, 0, 960, 720}, 2, 3, whole, 1, 1, "second pixel"},
        {{0, 0, 960, 720}, 1, 2, whole, 1, 1, "window pixel centre 1.5 lies on column 1's left edge"},
        {{160, 0, 960, 720}, 160, 0, whole, 0, 0, "box shifted right by the bars"},
        {{160, 0, 960, 720}, 100, 10, whole, 0, 5, "on the left bar: the left edge"},
        {{160, 0, 960, 720}, 1279, 719, whole, 639, 349, "on the right bar: the right edge"},
        {{0, 0, 960, 720}, -30, -30, whole, 0, 0, "outside the window (a drag): clamped"},
        {{0, 0, 960, 720}, 0, 0, map, 20, 14, "confined to the map: top-left of the map"},
        {{0, 0, 960, 720}, 959, 719, map, 619, 262, "confined to the map: bottom-right of the map"},
        {{0, 0, 960, 720}, 480, 360, map, 320, 175, "inside the range: unchanged"},
        {{0, 0, 0, 0}, 10, 10, map, 20, 14, "empty box: the range's corner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The clamp into `range` follows the scaling, so an empty box, which has no scale, is
        // expected to give the range's top-left corner.
        const ScreenPoint p = windowToScreen(c.box, c.wx, c.wy, c.range);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

// The pointer is put back at screenToWindow(pixel) when confined in full
// screen; that position must read back as the same pixel, or the pointer
// would be warped again and again.
TEST(Letterbox, PixelCentreReadsBackAsThatPixel) {
    const PixelRect boxes[] = {letterbox(960, 720), letterbox(1280, 1024), letterbox(1920, 1080),
                               letterbox(640, 480), letterbox(2560, 1440)};
    for (const PixelRect& box : boxes) {
        SCOPED_TRACE(testing::Message() << "box " << box.w << " x " << box.h << " at " << box.x << ", " << box.y);
        // Counts every one of the 640 x 350 pixels whose round trip lands elsewhere, so a failure
        // reports how many pixels are off rather than stopping at the first.
        int wrong = 0;
        for (int y = 0; y < display::screenHeightPx; ++y)
            for (int x = 0; x < display::screenWidthPx; ++x) {
                const ScreenPoint w = screenToWindow(box, x, y);
                const ScreenPoint back = windowToScreen(box, w.x, w.y, ScreenRange{});
                if (back.x != x || back.y != y) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// normalisedRange is expected to order each pair of corners and cut them to 0..639 and 0..349; a
// single point stays a one-pixel range.
TEST(Letterbox, RangeCornersInAnyOrderCutToScreen) {
    struct Case {
        int x1, y1, x2, y2;
        ScreenRange expected;
    };
    const Case cases[] = {
        {20, 14, 619, 262, {20, 14, 619, 262}},
        {619, 262, 20, 14, {20, 14, 619, 262}},
        {-5, -5, 700, 400, {0, 0, 639, 349}},
        {100, 50, 100, 50, {100, 50, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        const ScreenRange r = normalisedRange(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(r.x1, c.expected.x1);
        EXPECT_EQ(r.y1, c.expected.y1);
        EXPECT_EQ(r.x2, c.expected.x2);
        EXPECT_EQ(r.y2, c.expected.y2);
    }
}

TEST(Beep, SquareWaveWithSoftEdges) {
    const int rate = 44100;
    const std::int16_t amplitude = 4000;
    const std::vector<std::int16_t> tone = squareTone(rate, 880, 150, amplitude);
    // 44100 samples a second times 0.15 s is exactly 6615 samples, so the length allows no
    // rounding either way.
    ASSERT_EQ(tone.size(), 6615u);  // 150 ms of 44.1 kHz
    EXPECT_EQ(tone.front(), 0);
    EXPECT_EQ(tone.back(), 0);
    int crossings = 0;
    int loudest = 0;
    for (std::size_t i = 1; i < tone.size(); ++i) {
        // A sign change counts only between two nonzero samples, so the zero samples at both ends
        // add nothing to the count.
        if ((tone[i - 1] > 0) != (tone[i] > 0) && tone[i] != 0 && tone[i - 1] != 0) ++crossings;
        loudest = std::max(loudest, std::abs(int{tone[i]}));
    }
    EXPECT_EQ(loudest, amplitude);
    // 880 Hz for 0.15 s: 132 periods, two sign changes each.
    EXPECT_NEAR(crossings, 2 * 132, 2);
    // The middle of the tone is full level, never a ramp value.
    for (std::size_t i = 100; i < tone.size() - 100; ++i) ASSERT_EQ(std::abs(int{tone[i]}), amplitude) << i;
}

}  // namespace
}  // namespace platform::sdl
