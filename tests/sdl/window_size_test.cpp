// The window's first size and place: the whole window, the window manager's
// frame included, fits the usable desktop, so that the menu rows at the
// bottom of the picture are on the screen. Checked end to end with a window
// manager under Xvfb in tests/sdl/window_fit_test.sh.
#include "platform/sdl/WindowSize.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform::sdl {
namespace {

// FrameMargins list the top first. For Openbox the 20 is the title bar and the 5 the bottom edge,
// with one column at each side, as the cases' sums show.
constexpr FrameMargins none{};
constexpr FrameMargins openbox{20, 1, 5, 1};   // Openbox's default theme
constexpr FrameMargins thick{38, 8, 8, 8};     // a large title bar and wide edges

// The cases fit an exact 4:3 window of 4k x 3k, with k the largest that fits the desktop less the
// frame, capped at 960 x 720. On 1024 x 600 with Openbox's frame the room is 1022 x 575; 575 / 3
// gives k = 191, so the window is 764 x 573. With no room at all k is 1, and a desktop size of
// zero or less gives the preferred size.
TEST(WindowSize, FirstSizeFitsTheDesktopWithItsFrame) {
    struct Case {
        int desktopWidth, desktopHeight;
        FrameMargins frame;
        int width, height;
        const char* why;
    };
    const Case cases[] = {
        {1024, 600, none, 800, 600, "netbook without a window manager: the whole height"},
        {1024, 600, openbox, 764, 573, "netbook: the title bar's 20 and the bottom edge's 5 rows come off"},
        {1024, 600, thick, 736, 552, "netbook, thick frame"},
        {1280, 800, openbox, 960, 720, "room for 960 x 720 and its frame"},
        {1280, 800, thick, 960, 720, "754 rows are room for 720 and a thick frame"},
        {1280, 760, openbox, 960, 720, "735 rows of room: 720 still fits"},
        {1280, 740, openbox, 952, 714, "715 rows of room: a little smaller"},
        {1920, 1080, thick, 960, 720, "full HD: the preferred size"},
        {1366, 700, none, 932, 699, "wide laptop, the height limits"},
        {800, 480, openbox, 604, 453, "small panel screen: below 960 x 720, still 4:3"},
        {800, 480, thick, 576, 432, "small panel screen, thick frame"},
        {320, 200, openbox, 232, 174, "tiny: smaller than the smallest window, but on the screen"},
        {40, 30, thick, 4, 3, "no room beside the frame: the least window"},
        {0, 0, openbox, 960, 720, "desktop unknown: the preferred size"},
        {-1, 600, none, 960, 720, "nonsense desktop: as unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.why << " (" << c.desktopWidth << " x " << c.desktopHeight << ")");
        const PixelRect r = firstWindowSize(c.desktopWidth, c.desktopHeight, c.frame);
        EXPECT_EQ(r.w, c.width);
        EXPECT_EQ(r.h, c.height);
        // The 4 x 3 least window is left out of these checks, since it need not fit beside the
        // frame.
        if (c.desktopWidth > 0 && c.desktopHeight > 0 && r.w > 4) {
            // The framed window lies on the desktop, and the picture is 4:3 to a pixel.
            EXPECT_LE(r.w + c.frame.left + c.frame.right, c.desktopWidth);
            EXPECT_LE(r.h + c.frame.top + c.frame.bottom, c.desktopHeight);
            EXPECT_EQ(r.w * 3, r.h * 4) << "exactly 4:3";
            const PixelRect picture = letterbox(r.w, r.h);
            // An exact 4:3 window is filled by its letterbox, so the picture's last row is the
            // window's last row.
            EXPECT_EQ(picture.y + picture.h, r.h) << "the picture's bottom row (the menu) is the window's";
        }
    }
}

// A remembered size keeps its own shape where it fits: each side is cut to the room on its own,
// then raised to at least 320 x 240. Where the room is smaller than that, the 4:3 rule applies
// instead, giving 232 x 174 for 300 x 200 with Openbox's frame.
TEST(WindowSize, RememberedSizeIsCutToTheDesktop) {
    struct Case {
        int desktopWidth, desktopHeight;
        FrameMargins frame;
        int wantedWidth, wantedHeight, width, height;
        const char* why;
    };
    const Case cases[] = {
        {1920, 1080, openbox, 1000, 600, 1000, 600, "fits: kept as it is, shape and all"},
        {1024, 600, openbox, 1000, 600, 1000, 575, "the frame's rows come off the height only"},
        {1024, 600, thick, 1600, 1000, 1008, 554, "larger than the desktop both ways"},
        {1024, 600, none, 1600, 1000, 1024, 600, "without a frame: the whole desktop"},
        {1920, 1080, none, 100, 50, 320, 240, "below the smallest window: the smallest"},
        {300, 200, openbox, 100, 50, 232, 174, "tiny desktop: the smallest that fits"},
        {0, 0, openbox, 1600, 1000, 1600, 1000, "desktop unknown: as remembered"},
        {0, 0, none, 100, 50, 320, 240, "desktop unknown, too small: the smallest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PixelRect r = firstWindowSize(c.desktopWidth, c.desktopHeight, c.frame, c.wantedWidth, c.wantedHeight);
        EXPECT_EQ(r.w, c.width);
        EXPECT_EQ(r.h, c.height);
    }
}

// The place returned is the window's own corner, inside the frame: the framed size is centred,
// then the frame's left and top are added back. For 764 x 573 on 1024 x 600, (1024 - 766) / 2 + 1
// = 130 and (600 - 598) / 2 + 20 = 21. A framed window larger than the desktop has its frame's
// corner on the desktop's corner.
TEST(WindowSize, FramedWindowIsCentredOnTheDesktop) {
    struct Case {
        PixelRect desktop;
        FrameMargins frame;
        int width, height;
        int x, y;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0, 1024, 600}, openbox, 764, 573, 130, 21, "the framed window fills the height to 2 rows"},
        {{0, 0, 1024, 600}, none, 800, 600, 112, 0, "no frame"},
        {{0, 30, 1920, 1050}, thick, 960, 720, 480, 210, "below a top panel of 30 rows"},
        {{100, 0, 800, 600}, openbox, 1000, 700, 101, 20, "larger than the desktop: its corner stays on it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PixelRect r = framedWindowPlace(c.desktop, c.frame, c.width, c.height);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.w, c.width);
        EXPECT_EQ(r.h, c.height);
    }
}

// frameMayNotFit sees only the desktop and window sizes, not a frame, so the spare room decides:
// 304 rows are enough, while 80 rows, or 24 spare columns, are not.
TEST(WindowSize, RealFrameIsAwaitedOnlyOnATightDesktop) {
    EXPECT_FALSE(frameMayNotFit(1920, 1080, 960, 720));
    EXPECT_FALSE(frameMayNotFit(1280, 1024, 960, 720)) << "304 rows to spare";
    EXPECT_TRUE(frameMayNotFit(1280, 800, 960, 720)) << "80 rows: a frame put at the centred corner could reach below";
    EXPECT_TRUE(frameMayNotFit(1024, 768, 960, 720)) << "48 rows to spare: a large title bar would not fit";
    EXPECT_TRUE(frameMayNotFit(1024, 600, 800, 600));
    EXPECT_TRUE(frameMayNotFit(1024, 768, 1000, 600)) << "too wide for the side edges";
    EXPECT_FALSE(frameMayNotFit(0, 0, 960, 720)) << "unknown desktop: nothing to wait for";
}

}  // namespace
}  // namespace platform::sdl
