// The screen model: text cells and their shadow, the graphics mode, the
// viewport and world window, clipped drawing, and the planar images.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "display/Font.h"
#include "display/Polyline.h"
#include "display/Screen.h"

namespace display {
namespace {

// An inclusive rectangle of screen pixels. holds expects x1 <= x2 and y1 <= y2; a reversed
// rectangle holds no pixel at all, which countNot relies on when a case asks for an empty area.
struct Rect {
    int x1, y1, x2, y2;
    bool holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// The bounds are inclusive, so the last column and row are the screen's size less one.
constexpr Rect wholeScreen{0, 0, display::screenWidthPx - 1, display::screenHeightPx - 1};
// The map view: the map rectangle on the screen and its geographic frame.
constexpr Rect mapRect{20, 14, 619, 262};

// Each test gets a new Screen, so no drawing, cursor, viewport or world window carries over from
// another test. The helpers read and write the pixel buffer directly, as a row-major array of
// colour numbers.
class ScreenTest : public ::testing::Test {
protected:
    // Must be declared before screen: members are initialised in declaration order, and screen
    // binds to *owned.
    std::unique_ptr<display::Screen> owned = std::make_unique<display::Screen>();
    // Tests use screen through this reference; only the helpers below touch owned.
    Screen& screen = *owned;

    // Writes colour numbers straight into the buffer at y * width + x. It skips the viewport,
    // clipping and the text shadow, and it does not check that r lies on the screen.
    void fill(const Rect& r, int colour) {
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) screen.pixels[std::size_t(y) * display::screenWidthPx + x] = std::uint8_t(colour);
    }
    // Pixels inside r that are not `colour`, or (outside = true) pixels outside r that are not `colour`.
    int countNot(const Rect& r, int colour, bool outside = false) const {
        // Every screen pixel is visited. holds(x, y) != outside selects pixels inside r when
        // outside is false, and pixels outside r when it is true. For example, countNot(cell, 9,
        // true) counts the pixels off the cell that lost the background 9.
        int n = 0;
        for (int y = 0; y < display::screenHeightPx; ++y)
            for (int x = 0; x < display::screenWidthPx; ++x)
                if (r.holds(x, y) != outside && screen.pixel(x, y) != colour) ++n;
        return n;
    }
    // Counts over the whole buffer, whatever the viewport is.
    int count(int colour) const {
        int n = 0;
        for (auto p : screen.pixels) n += p == colour;
        return n;
    }
    // The smallest rectangle holding every pixel of the colour.
    Rect extent(int colour) const {
        // Starts inverted so that the first match sets all four edges. If no pixel has the colour,
        // the inverted rectangle comes back unchanged.
        Rect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = 0; y < display::screenHeightPx; ++y)
            for (int x = 0; x < display::screenWidthPx; ++x)
                if (screen.pixel(x, y) == colour) r = {std::min(r.x1, x), std::min(r.y1, y), std::max(r.x2, x), std::max(r.y2, y)};
        return r;
    }
    // A 600 by 249 pixel viewport (columns 20..619, rows 14..262) showing longitudes -130..-60 and
    // latitudes 70..10. The top-left corner is given first, so latitude falls as rows go down. It
    // is the same frame as the default map.
    void setMapView() {
        display::setViewport(screen, mapRect.x1, mapRect.y1, mapRect.x2, mapRect.y2);
        display::setWorldWindow(screen, -130, 70, -60, 10);
    }
    // A pattern using all 16 colours, different in every row and column.
    static int patternColour(int x, int y) { return (x * 7 + y * 3 + x / 5) % 16; }
    // With patternColour, neighbouring pixels differ (for example (5, 0) is (35 + 0 + 1) % 16 =
    // 4), so any pixel copied from the wrong place or lost shows up.
    void paintPattern() {
        for (int y = 0; y < display::screenHeightPx; ++y)
            for (int x = 0; x < display::screenWidthPx; ++x) screen.pixels[std::size_t(y) * display::screenWidthPx + x] = std::uint8_t(patternColour(x, y));
    }
};

// ----- Text ----------------------------------------------------------------

TEST_F(ScreenTest, PrintedCharacterReplacesItsWholeCell) {
    // A background of 9 differs from both text colours, so a changed pixel outside the cell shows.
    fill(wholeScreen, 9);
    // Foreground 14 and background 0; each cell pixel must end up as one of the two.
    display::setTextColor(screen, 14, 0);
    // Row and column count from 1. Cells are 8 by 14 pixels, so row 3, column 5 starts at x = 4 *
    // 8 = 32 and y = 2 * 14 = 28.
    display::setTextPosition(screen, 3, 5);
    display::printText(screen, "A");
    const Rect cell{32, 28, 39, 41};
    // Each glyph row is one byte, and bit 0x80 is the cell's leftmost pixel.
    const auto& glyph = display::fontGlyphs['A'];
    for (int r = 0; r < display::cellHeightPx; ++r)
        for (int b = 0; b < display::cellWidthPx; ++b) {
            const bool set = glyph[r] & (0x80 >> b);
            // Unset glyph bits must take the background 0 and not keep the 9 beneath: printing
            // replaces the whole cell.
            EXPECT_EQ(screen.pixel(cell.x1 + b, cell.y1 + r), set ? 14 : 0) << "cell pixel " << b << ", " << r;
        }
    EXPECT_GT(count(14), 0);
    // The glyph is drawn only inside its own 8 by 14 cell.
    EXPECT_EQ(countNot(cell, 9, true), 0) << "pixels outside the cell changed";
    // The shadow row string is indexed from 0, so text column 5 is index 4.
    EXPECT_EQ(display::textRow(screen, 3).substr(4, 1), "A");
    EXPECT_EQ(screen.cursorRow, 3);
    // The cursor moves one column right and stays on the row.
    EXPECT_EQ(screen.cursorCol, 6);
}

// Text row 20 covers pixel rows 19 * 14 = 266 to 279, so the line at y 270 runs through its cells.
// No viewport is set, so the line's coordinates are screen pixels.
TEST_F(ScreenTest, PrintingBlanksErasesGraphicsAndTheShadowReadsBack) {
    display::setTextPosition(screen, 20, 1);
    display::printText(screen, "Grid Squares: FN31PR");
    display::drawLine(screen, 0, 270, 639, 270, 15);  // across text row 20
    display::setTextPosition(screen, 20, 1);
    // Blanks are printed in the default background and replace whole cells, so the line under them
    // goes as well.
    display::printText(screen, std::string(80, ' '));
    EXPECT_EQ(countNot({0, 266, 639, 279}, 0), 0);
    EXPECT_EQ(display::textRow(screen, 20), std::string(80, ' '));
}

// Row 25 is the last text row, at pixel rows 24 * 14 = 336 to 349; the screen ends at row 349.
TEST_F(ScreenTest, EightyBlanksOnRow25EraseItsPixelRowsWithoutScrolling) {
    fill(wholeScreen, 5);
    display::setTextPosition(screen, 24, 1);
    display::printText(screen, "row 24 stays");
    display::setTextPosition(screen, 25, 1);
    display::printText(screen, std::string(80, ' '));
    // The check stops at 321, above row 24, whose cells now hold the printed text.
    EXPECT_EQ(countNot({0, 336, 639, 349}, 0), 0) << "rows 336..349 not erased";
    EXPECT_EQ(countNot({0, 0, 639, 321}, 5), 0) << "something above row 24 moved";
    EXPECT_EQ(display::textRow(screen, 24).substr(0, 12), "row 24 stays");
    EXPECT_EQ(screen.cursorRow, 25);
    // After 80 characters the cursor waits at column 81, and nothing has wrapped or scrolled yet.
    EXPECT_EQ(screen.cursorCol, 81);
    // The next character wraps onto row 25 itself.
    display::printText(screen, "X");
    EXPECT_EQ(screen.cursorRow, 25);
    EXPECT_EQ(display::textRow(screen, 25)[0], 'X');
    EXPECT_EQ(display::textRow(screen, 24).substr(0, 12), "row 24 stays");
}

// Column 79 takes A and column 80 takes B. C wraps at once to row 4, column 1, leaving the cursor
// at column 2.
TEST_F(ScreenTest, CursorWrapsPastColumn80) {
    display::setTextPosition(screen, 3, 79);
    display::printText(screen, "ABC");
    EXPECT_EQ(display::textRow(screen, 3).substr(78, 2), "AB");
    EXPECT_EQ(display::textRow(screen, 4)[0], 'C');
    EXPECT_EQ(screen.cursorRow, 4);
    EXPECT_EQ(screen.cursorCol, 2);
}

// printLine ends with a new line, so after "abc" at column 10 the cursor is at column 1 of the
// next row.
TEST_F(ScreenTest, PrintLineAndNewLine) {
    display::setTextPosition(screen, 7, 10);
    display::printLine(screen, "abc");
    EXPECT_EQ(screen.cursorRow, 8);
    EXPECT_EQ(screen.cursorCol, 1);
    // A full row then a new line: one row down, not two.
    display::printLine(screen, std::string(80, '-'));
    EXPECT_EQ(screen.cursorRow, 9);
    display::setTextPosition(screen, 25, 40);
    // On the last row a new line only returns to column 1; the screen is not scrolled.
    display::newLine(screen);
    EXPECT_EQ(screen.cursorRow, 25);
    EXPECT_EQ(screen.cursorCol, 1);
}

TEST_F(ScreenTest, TextPositionIsClamped) {
    struct Case { int row, col, wantRow, wantCol; };
    // Rows are held to 1..25 and columns to 1..80 separately, so (-5, 200) becomes (1, 80).
    // Printing can leave the cursor at column 81, but setTextPosition never does.
    for (const Case& c : {Case{0, 0, 1, 1}, Case{26, 81, 25, 80}, Case{-5, 200, 1, 80}, Case{12, 40, 12, 40}}) {
        SCOPED_TRACE(testing::Message() << c.row << ", " << c.col);
        display::setTextPosition(screen, c.row, c.col);
        EXPECT_EQ(screen.cursorRow, c.wantRow);
        EXPECT_EQ(screen.cursorCol, c.wantCol);
    }
}

TEST_F(ScreenTest, TextRowsReadBackAsCodePage437AndUtf8) {
    display::setTextPosition(screen, 1, 1);
    // Bytes are stored as given, in code page 437; 0xF8, 0x82 and 0xE9 are read back below as the
    // degree sign, é and Θ.
    display::printText(screen, "Lat.: 41.725\xF8 \x82t\xE9");
    const std::string raw = display::textRow(screen, 1);
    ASSERT_EQ(raw.size(), 80u);
    // The raw row gives back the same bytes; the first 16 of the 17 printed are compared.
    EXPECT_EQ(raw.substr(0, 16), "Lat.: 41.725\xF8 \x82t");
    const std::string utf8 = display::textRowUtf8(screen, 1);
    // The 17 printed characters take 20 bytes in UTF-8: 12 of plain ASCII, then 2 each for the
    // three non-ASCII ones and 1 each for the space and t.
    EXPECT_EQ(utf8.substr(0, 20), "Lat.: 41.725\u00B0 \u00E9t\u0398");
    // 80 - 17 = 63 blank cells follow the text, each one byte.
    EXPECT_EQ(utf8.size(), 20u + 63u) << "trailing blanks are kept";
    // Rows outside 1..25 read as empty strings, not blanks.
    EXPECT_EQ(display::textRow(screen, 0), "");
    EXPECT_EQ(display::textRow(screen, 26), "");
    EXPECT_EQ(display::textRowUtf8(screen, 2), std::string(80, ' '));
}

TEST_F(ScreenTest, ClearScreenBlanksEverything) {
    fill(wholeScreen, 12);
    display::setTextPosition(screen, 10, 10);
    display::printText(screen, "text");
    // Clears pixels, shadow and cursor together: every pixel becomes 0, rows read as 80 blanks and
    // the cursor goes home to (1, 1).
    display::clearScreen(screen);
    EXPECT_EQ(count(0), display::screenWidthPx * display::screenHeightPx);
    EXPECT_EQ(display::textRow(screen, 10), std::string(80, ' '));
    EXPECT_EQ(screen.cursorRow, 1);
    EXPECT_EQ(screen.cursorCol, 1);
}

// ----- Graphics mode -------------------------------------------------------

TEST_F(ScreenTest, SetGraphicsModeClearsOnceAndThenKeepsTheScreen) {
    fill(wholeScreen, 3);
    // A viewport and world window are set first, so the first setGraphicsMode is seen to reset
    // them.
    display::setViewport(screen, 10, 10, 20, 20);
    display::setWorldWindow(screen, 0, 0, 1, 1);
    // The first call clears every pixel, makes the viewport the whole screen and drops the world
    // window.
    display::setGraphicsMode(screen);
    EXPECT_TRUE(screen.graphicsMode);
    EXPECT_EQ(count(0), display::screenWidthPx * display::screenHeightPx);
    EXPECT_EQ(screen.viewport.x2, display::screenWidthPx - 1);
    EXPECT_FALSE(screen.world.set);

    // Between the two calls, graphics, text, viewport and window are all set, so the second call
    // is checked against each of them.
    setMapView();
    display::drawLine(screen, -130, 40, -60, 40, 15);
    display::setTextPosition(screen, 20, 1);
    display::printText(screen, "kept");
    // The whole buffer is copied to compare against after the second call.
    const auto pixelsBefore = screen.pixels;
    // Once in graphics mode, a further call changes nothing: pixels, shadow, viewport and window
    // stay as they were.
    display::setGraphicsMode(screen);
    EXPECT_TRUE(screen.pixels == pixelsBefore) << "a second call cleared the screen";
    EXPECT_EQ(display::textRow(screen, 20).substr(0, 4), "kept");
    EXPECT_EQ(screen.viewport.x1, mapRect.x1);
    EXPECT_TRUE(screen.world.set);
}

TEST_F(ScreenTest, GenerationCountsPixelChanges) {
    // The lambda compares the counter with its last reading and then updates it, so each check
    // sees only the calls since the previous check.
    std::uint64_t last = screen.generation;
    auto changed = [&] {
        const bool bumped = screen.generation != last;
        last = screen.generation;
        return bumped;
    };
    display::drawPixel(screen, 5, 5, 1);
    EXPECT_TRUE(changed());
    display::printText(screen, "x");
    EXPECT_TRUE(changed());
    // An 8 by 8 block is put back where it came from. Its pixels do not change, yet the call still
    // counts.
    display::putImage(screen, 0, 0, display::getImage(screen, 0, 0, 7, 7).bytes, PutMode::Copy);
    EXPECT_TRUE(changed());
    display::setViewport(screen, 100, 100, 110, 110);
    // The viewport is 100..110, and (-50, -50) from its corner is off it. A drawing that is wholly
    // clipped leaves the counter alone.
    display::drawPixel(screen, -50, -50, 1);  // clipped: nothing changes
    EXPECT_FALSE(changed());
}

// ----- World window --------------------------------------------------------

TEST_F(ScreenTest, MapViewPutsTheFrameEdgesOnTheFirstAndLastPixels) {
    // The expected pixel is 20 + round((lon + 130) * 599 / 70) across and 14 + round((70 - lat) *
    // 248 / 60) down.
    struct Case { double lon, lat; int column, row; const char* why; };
    const Case cases[] = {
        {-130, 70, 20, 14, "top-left corner"},
        {-60, 10, 619, 262, "bottom-right corner"},
        {-130, 10, 20, 262, "bottom-left corner"},
        {-60, 70, 619, 14, "top-right corner"},
        // 35 x 599 / 70 = 299.5 exactly: the half goes to the even 300.
        {-95, 40, 320, 138, "centre: (30 x 248 / 60 = 124)"},
        {-100, 55, 20 + 257, 14 + 62, "30 x 599 / 70 = 256.7, 15 x 248 / 60 = 62"},
    };
    // The window is also given bottom-right first; setWorldWindow must order the corners itself to
    // give the same pixels.
    for (const bool swapped : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.why << (swapped ? ", corners given the other way" : ""));
            // The screen is cleared before each case, so the count of 1 shows that exactly one
            // pixel was drawn.
            display::clearScreen(screen);
            display::setViewport(screen, mapRect.x1, mapRect.y1, mapRect.x2, mapRect.y2);
            if (swapped) display::setWorldWindow(screen, -60, 10, -130, 70);
            else display::setWorldWindow(screen, -130, 70, -60, 10);
            display::drawPixel(screen, c.lon, c.lat, 15);
            ASSERT_EQ(count(15), 1);
            EXPECT_EQ(screen.pixel(c.column, c.row), 15);
        }
    }
}

TEST_F(ScreenTest, OutsideTheFrameIsClipped) {
    setMapView();
    // 0.2 degree past the left edge gives -0.2 * 599 / 70 = -1.7, which rounds to -2, one column
    // beyond. 9.8 N gives 60.2 * 248 / 60 = 248.8, which rounds to 249, one row beyond. The point
    // with both coordinates far out is clipped as well.
    for (const auto& [lon, lat] : {std::pair{-130.2, 40.0}, {-59.8, 40.0}, {-95.0, 70.2}, {-95.0, 9.8}, {-200.0, 100.0}}) {
        display::drawPixel(screen, lon, lat, 15);
    }
    EXPECT_EQ(count(15), 0);
}

TEST_F(ScreenTest, PixelCoordinatesCountFromTheViewportCorner) {
    // The viewport is normalised to 100..200 across and 50..150 down. With no world window,
    // coordinates are pixels from its top-left corner.
    display::setViewport(screen, 200, 150, 100, 50);  // corners in either order
    display::drawPixel(screen, 0, 0, 4);
    // (100, 100) from the corner is the viewport's last pixel, (200, 150) on the screen.
    display::drawPixel(screen, 100, 100, 5);
    display::drawPixel(screen, 101, 0, 6);  // one past the right edge
    display::drawPixel(screen, -1, 0, 6);
    EXPECT_EQ(screen.pixel(100, 50), 4);
    EXPECT_EQ(screen.pixel(200, 150), 5);
    EXPECT_EQ(count(6), 0);
    // With the viewport reset, pixel coordinates are screen pixels again.
    display::resetViewport(screen);
    display::drawPixel(screen, 0, 0, 7);
    EXPECT_EQ(screen.pixel(0, 0), 7);
}

// The window has zero width and height. Every call here ends on the viewport's first pixel (100,
// 50): the count of 1 shows that nothing lands anywhere else, not even for a point a million units
// away.
TEST_F(ScreenTest, DegenerateWorldWindowDrawsOnTheFirstColumnAndRow) {
    display::setViewport(screen, 100, 50, 200, 150);
    display::setWorldWindow(screen, 5, 5, 5, 5);
    display::drawPixel(screen, 5, 5, 9);
    display::drawPixel(screen, 1e6, -1e6, 9);
    display::drawLine(screen, 0, 0, 10, 10, 9);
    display::drawCircle(screen, 5, 5, 3, 9);
    EXPECT_EQ(screen.pixel(100, 50), 9);
    EXPECT_EQ(count(9), 1);
}

TEST_F(ScreenTest, ViewportPartlyOffTheScreenClipsToTheScreen) {
    // The viewport is cut to the screen, 600..639 across and 300..349 down. The diagonal then has
    // 40 pixels, up to (639, 339).
    display::setViewport(screen, 600, 300, 700, 400);
    display::drawLine(screen, 0, 0, 100, 100, 11);
    EXPECT_EQ(count(11), 40);  // (600,300) .. (639,339)
    EXPECT_EQ(screen.pixel(639, 339), 11);
    // A viewport wholly off the screen takes no drawing at all.
    display::setViewport(screen, 700, 400, 800, 500);
    display::drawLine(screen, -1000, -1000, 1000, 1000, 12);
    display::drawCircle(screen, 0, 0, 500, 12);
    EXPECT_EQ(count(12), 0);
}

// ----- Lines, boxes, circles -------------------------------------------------

TEST_F(ScreenTest, LinesReachBothEnds) {
    // A line's pixel count is the larger of its spans plus one. (50, 50) to (20, 60) spans 30
    // across and 10 down, so it has 31 pixels; a zero-length line has one.
    struct Case { int x1, y1, x2, y2, pixels; };
    for (const Case& c : {Case{10, 20, 30, 20, 21}, Case{30, 40, 30, 10, 31}, Case{0, 0, 9, 9, 10},
                          Case{50, 50, 20, 60, 31}, Case{7, 7, 7, 7, 1}}) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        display::clearScreen(screen);
        display::drawLine(screen, c.x1, c.y1, c.x2, c.y2, 2);
        EXPECT_EQ(screen.pixel(c.x1, c.y1), 2);
        EXPECT_EQ(screen.pixel(c.x2, c.y2), 2);
        EXPECT_EQ(count(2), c.pixels);
        // Ends given right to left must still start the extent at the smaller x and end it at the
        // larger y.
        const Rect e = extent(2);
        EXPECT_EQ(e.x1, std::min(c.x1, c.x2));
        EXPECT_EQ(e.y2, std::max(c.y1, c.y2));
    }
}

TEST_F(ScreenTest, DrawingStaysInsideTheViewport) {
    // Coordinates are relative to the viewport's corner: y 50 is screen row 100 and x 50 is screen
    // column 150.
    const Rect view{100, 50, 200, 150};
    fill(wholeScreen, 0);
    display::setViewport(screen, view.x1, view.y1, view.x2, view.y2);
    display::drawLine(screen, -1000, 50, 1000, 50, 15);       // across, through the middle
    display::drawLine(screen, 50, -1000, 50, 1000, 15);       // down
    display::drawLine(screen, -300, -300, 400, 500, 15);      // diagonal
    display::drawBox(screen, -10, -10, 110, 110, 15);         // larger than the viewport
    display::drawCircle(screen, 50, 50, 80, 15);              // wider than it
    display::drawCircle(screen, 0, 0, 10, 15);                // on its corner
    EXPECT_EQ(countNot(view, 0, true), 0) << "drawn outside the viewport";
    // Both long lines are clipped to the viewport's full width and height, with no pixel lost at
    // its edges.
    for (int x = view.x1; x <= view.x2; ++x) EXPECT_EQ(screen.pixel(x, 100), 15) << "column " << x;
    for (int y = view.y1; y <= view.y2; ++y) EXPECT_EQ(screen.pixel(150, y), 15) << "row " << y;
}

TEST_F(ScreenTest, LineFromFarOutsideIsDrawnWhereItCrosses) {
    display::setViewport(screen, 100, 50, 300, 250);
    // The line runs along x = y. Its visible part goes from the viewport corner (100, 50) to (200,
    // 150), which is 101 pixels, so clipping the far end keeps the slope.
    display::drawLine(screen, -1e9, -1e9, 100, 100, 10);
    EXPECT_EQ(countNot({100, 50, 300, 250}, 0, true), 0);
    for (int d = 0; d <= 100; ++d) EXPECT_EQ(screen.pixel(100 + d, 50 + d), 10) << "diagonal pixel " << d;
    EXPECT_EQ(count(10), 101);
    // Far away on both sides, crossing the whole viewport.
    display::clearScreen(screen);
    // Spans from ±1e15 clip to the 201 columns 100..300 of the viewport at row 150.
    display::drawLine(screen, -1e15, 100, 1e15, 100, 10);
    EXPECT_EQ(count(10), 201);
}

TEST_F(ScreenTest, NonFiniteCoordinatesDrawNothing) {
    // None of these draw anything and none fail. A NaN or infinite coordinate, radius or window
    // corner gives no pixels.
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    setMapView();
    display::drawPixel(screen, nan, 40, 15);
    display::drawPixel(screen, -95, inf, 15);
    display::drawLine(screen, nan, 40, -95, 40, 15);
    display::drawLine(screen, -inf, 40, inf, 40, 15);
    // These ends are finite, but their span, 2e308, is beyond the largest double; the line draws
    // nothing, like the infinite one.
    display::drawLine(screen, -1e308, 40, 1e308, 40, 15);
    display::drawBox(screen, -inf, -inf, inf, inf, 15);
    display::drawCircle(screen, -95, 40, nan, 15);
    display::drawCircle(screen, -95, 40, inf, 15);
    display::drawCircle(screen, nan, 40, 1, 15);
    display::drawCircle(screen, -95, 40, 1e12, 15);  // huge: not drawn, and returns at once
    EXPECT_EQ(count(15), 0);
    // A window with a NaN corner blocks every point and line drawn through it.
    display::setWorldWindow(screen, nan, 0, 1, 1);
    display::drawPixel(screen, 0.5, 0.5, 15);
    display::drawLine(screen, 0, 0, 1, 1, 15);
    EXPECT_EQ(count(15), 0);
    // Back in plain pixel coordinates, points 1e300 away are simply clipped.
    display::resetWorldWindow(screen);
    display::drawPixel(screen, 1e300, 1e300, 15);
    display::drawPixel(screen, -1e300, 0, 15);
    EXPECT_EQ(count(15), 0);
}

// A polyline drawn at once gives the pixels of drawPixel at its first point
// and drawLine from each point to the next, over a pattern (so that the
// order of overlapping lines shows), in a plain and a periodic window; so
// does one drawn in parts, each continued from the last one's end point (a
// traced locus drawn between two step boundaries at a time).
TEST_F(ScreenTest, PolylineDrawsWhatItsPixelAndLinesDraw) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With periodic set, the window is 160..200 with a period of 360 degrees, on all three screens
    // alike.
    struct Case {
        const char* name;
        std::vector<double> x, y;
        bool periodic;
    };
    std::vector<Case> cases = {
        {"one point", {-100.5}, {40.25}, false},
        {"inside, short steps and repeats", {-100, -99.9, -99.9, -99.7, -99.71, -95, -96}, {40, 40.05, 40.05, 40.3, 40.2, 38, 45}, false},
        {"across the edges", {-140, -120, -50, -65, -65, -200}, {75, 60, 5, 30, 80, -10}, false},
        {"wholly outside", {-150, -145, -140}, {80, 85, 90}, false},
        {"a non-finite point", {-100, nan, -90, -80}, {40, 40, 30, 20}, false},
        {"across 180 degrees", {170, 179.5, -179.5, -170, 175}, {50, 52, 52, 50, 40}, true},
    };
    // Steps of every length up to 4 pixels across and down in every
    // direction, out from one point and back (one pixel is 70/599 degree
    // across and 60/248 degree down), and the same at the map's edges.
    for (const double cx : {-95.0, -129.95, -60.05}) {
        // Each of the 81 steps goes out and back again, so a star has 1 + 2 * 81 = 163 points.
        // With cx at -129.95 and -60.05, within 0.05 degree of the left and right edges, the steps
        // cross those edges.
        Case star{"short steps from one point", {cx}, {40}, false};
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                star.x.push_back(cx + dx * 70.0 / 599);
                star.y.push_back(40 + dy * 60.0 / 248);
                star.x.push_back(cx);
                star.y.push_back(40);
            }
        }
        cases.push_back(star);
    }
    // A long polyline: more points than are worked out at once.
    Case spiral{"a spiral of 300 points", {}, {}, false};
    // The radius grows by 0.08 degree across and 0.05 down per point. At point 299 that is 23.9
    // and 14.95 degrees, still inside the frame around (-95, 40).
    for (int i = 0; i < 300; ++i) {
        spiral.x.push_back(-95 + 0.08 * i * std::cos(i * 0.3));
        spiral.y.push_back(40 + 0.05 * i * std::sin(i * 0.3));
    }
    cases.push_back(spiral);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto oneByOne = std::make_unique<display::Screen>();
        auto inParts = std::make_unique<display::Screen>();
        // All three screens get the same pattern, viewport and window, so only the way of drawing
        // differs between them.
        for (display::Screen* s : {&screen, oneByOne.get(), inParts.get()}) {
            for (int y = 0; y < display::screenHeightPx; ++y)
                for (int x = 0; x < display::screenWidthPx; ++x)
                    s->pixels[std::size_t(y) * display::screenWidthPx + x] = std::uint8_t(patternColour(x, y));
            display::setViewport(*s, mapRect.x1, mapRect.y1, mapRect.x2, mapRect.y2);
            if (c.periodic) {
                display::setWorldWindow(*s, 160, 70, 200, 30);
                display::setWorldPeriod(*s, 360.0);
            } else {
                display::setWorldWindow(*s, -130, 70, -60, 10);
            }
        }
        // This screen gets the whole polyline in one call. oneByOne builds the expected pixels
        // from drawPixel and drawLine, in the same order.
        display::drawPolyline(screen, c.x.data(), c.y.data(), c.x.size(), 14);
        display::drawPixel(*oneByOne, c.x[0], c.y[0], 14);
        for (std::size_t i = 1; i < c.x.size(); ++i) display::drawLine(*oneByOne, c.x[i - 1], c.y[i - 1], c.x[i], c.y[i], 14);
        EXPECT_TRUE(screen.pixels == oneByOne->pixels);

        // The pattern is saved so that each part size starts from the same pixels.
        const auto before = inParts->pixels;
        for (const std::size_t part : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{70}}) {
            SCOPED_TRACE(testing::Message() << "parts of " << part << " points after the first");
            inParts->pixels = before;
            // The first call draws at most part points. For example, part 5 on the six points
            // "across the edges" draws points 0..4.
            const std::size_t first = std::min(part, c.x.size());
            display::drawPolyline(*inParts, c.x.data(), c.y.data(), first, 14);
            // Each continuation starts at the previous piece's last point and takes up to part + 1
            // points, so pieces share one point. With six points and part 5, from = 4 and n = 2.
            // With a single point, first - 1 + 1 is not below the size, so no continuation runs.
            for (std::size_t from = first - 1; from + 1 < c.x.size(); from += part) {
                const std::size_t n = std::min(part + 1, c.x.size() - from);
                display::continuePolyline(*inParts, c.x.data() + from, c.y.data() + from, n, 14);
            }
            EXPECT_TRUE(inParts->pixels == oneByOne->pixels);
        }
    }
    // Continuing from a lone end point draws nothing.
    const auto before = screen.pixels;
    const double x = -100, y = 40;
    // With one point there is no segment after the end point, and the pixel at that point is not
    // drawn again.
    display::continuePolyline(screen, &x, &y, 1, 14);
    EXPECT_TRUE(screen.pixels == before);
}

TEST_F(ScreenTest, BoxIsAnOutline) {
    // The corners are normalised to 10..20 across and 10..15 down. The top and bottom rows have 11
    // pixels each and the side columns 4 each between them, 30 in all.
    display::drawBox(screen, 20, 15, 10, 10, 6);  // corners in either order
    EXPECT_EQ(count(6), 2 * 11 + 2 * 4);
    for (const auto& [x, y] : {std::pair{10, 10}, {20, 10}, {10, 15}, {20, 15}, {15, 10}, {10, 12}}) EXPECT_EQ(screen.pixel(x, y), 6);
    // Inside the box stays 0: only the outline is drawn.
    EXPECT_EQ(screen.pixel(15, 12), 0);
}

// The factor for the vertical radius is 350 / 640 * 4 / 3 = 0.729; the horizontal radius stays r
// pixels.
TEST_F(ScreenTest, CircleVerticalRadiusIs350Over640Times4Over3) {
    struct Case { double r; int rx, ry; };
    // ry = r x 350/640 x 4/3, rounded after the multiplication.
    for (const Case& c : {Case{40, 40, 29} /* 29.17 */, Case{48, 48, 35} /* 35.0 */, Case{100, 100, 73} /* 72.92 */,
                          Case{3, 3, 2} /* 2.19 */, Case{1, 1, 1} /* 0.73 */}) {
        SCOPED_TRACE(testing::Message() << "r = " << c.r);
        display::clearScreen(screen);
        display::drawCircle(screen, 320, 175, c.r, 13);
        const Rect e = extent(13);
        EXPECT_EQ(e.x1, 320 - c.rx);
        EXPECT_EQ(e.x2, 320 + c.rx);
        EXPECT_EQ(e.y1, 175 - c.ry);
        EXPECT_EQ(e.y2, 175 + c.ry);
        // The centre stays 0 because only the outline is drawn.
        EXPECT_EQ(screen.pixel(320, 175), 0) << "filled";
        // The outline has no gaps: each row and column of its extent is touched.
        for (int y = e.y1; y <= e.y2; ++y) {
            int n = 0;
            for (int x = e.x1; x <= e.x2; ++x) n += screen.pixel(x, y) == 13;
            EXPECT_GE(n, 1) << "row " << y;
        }
        for (int x = e.x1; x <= e.x2; ++x) {
            int n = 0;
            for (int y = e.y1; y <= e.y2; ++y) n += screen.pixel(x, y) == 13;
            EXPECT_GE(n, 1) << "column " << x;
        }
    }
}

TEST_F(ScreenTest, CircleOfRadiusZeroIsOnePixel) {
    display::drawCircle(screen, 30, 40, 0, 14);
    EXPECT_EQ(count(14), 1);
    EXPECT_EQ(screen.pixel(30, 40), 14);
}

// The centre (-95, 40) falls on pixel (320, 138), as in the map view test, so the extent is read
// around it.
TEST_F(ScreenTest, MarkerCircleOnTheMapUsesLongitudeUnits) {
    setMapView();
    // 0.3 degrees of longitude = 0.3 x 599 / 70 = 2.57 pixels across -> 3;
    // down 2.57 x 350/640 x 4/3 = 1.87 -> 2.
    display::drawCircle(screen, -95, 40, 0.3, 15);
    const Rect e = extent(15);
    EXPECT_EQ(e.x1, 320 - 3);
    EXPECT_EQ(e.x2, 320 + 3);
    EXPECT_EQ(e.y1, 138 - 2);
    EXPECT_EQ(e.y2, 138 + 2);
}

// The centre sits on the left edge, column 20. The left half is clipped, leaving columns 20..23,
// and nothing falls off the map rectangle.
TEST_F(ScreenTest, MarkerOnTheMapEdgeIsDrawnHalf) {
    setMapView();
    display::drawCircle(screen, -130, 40, 0.3, 15);
    const Rect e = extent(15);
    EXPECT_EQ(e.x1, mapRect.x1);
    EXPECT_EQ(e.x2, mapRect.x1 + 3);
    EXPECT_EQ(countNot(mapRect, 0, true), 0);
}

// ----- Images ----------------------------------------------------------------

TEST_F(ScreenTest, ImageLayoutIsPlanarMostSignificantBitFirst) {
    screen.pixels[0] = 1;   // (0,0): plane 0
    screen.pixels[7] = 8;   // (7,0): plane 3
    screen.pixels[8] = 15;  // (8,0): all planes, in the second byte
    screen.pixels[display::screenWidthPx + 1] = 6;  // (1,1): planes 1 and 2
    // Both corners are inclusive, giving a 9 by 2 image. Each row then holds its four planes in
    // turn, each plane (9 + 7) / 8 = 2 bytes.
    const Image image = getImage(screen, 0, 0, 8, 1);
    // The header holds width and height as two-byte low-first numbers. Pixel (0, 0) sets bit 0x80
    // of plane 0, pixel (7, 0) sets bit 0x01 of plane 3, and pixel (8, 0) sets 0x80 of each
    // plane's second byte. Pixel (1, 1) sets 0x40 in planes 1 and 2.
    const std::vector<std::uint8_t> expected = {
        9, 0, 2, 0,                          // width 9, height 2
        0x80, 0x80, 0x00, 0x80, 0x00, 0x80, 0x01, 0x80,  // row 0: planes 0..3, 2 bytes each
        0x00, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00, 0x00,  // row 1
    };
    EXPECT_EQ(image.bytes, expected);
    EXPECT_EQ(display::imageWidth(image.bytes), 9);
    EXPECT_EQ(display::imageHeight(image.bytes), 2);
}

TEST_F(ScreenTest, GetImageThenPutImageGivesThePixelsBack) {
    paintPattern();
    struct Case { Rect from; int toX, toY; };
    // A 37 by 20 block is needed, 4 + 20 * 4 * 5 = 404 bytes. The other cases are the whole
    // screen, a byte-aligned one-row strip and a single pixel.
    for (const Case& c : {Case{{13, 7, 49, 26}, 101, 203}, Case{{0, 0, 639, 349}, 0, 0}, Case{{16, 8, 31, 8}, 3, 340},
                          Case{{5, 5, 5, 5}, 600, 10}}) {
        SCOPED_TRACE(testing::Message() << c.from.x1 << "," << c.from.y1 << " - " << c.from.x2 << "," << c.from.y2);
        paintPattern();
        const Image image = getImage(screen, c.from.x1, c.from.y1, c.from.x2, c.from.y2);
        const int w = c.from.x2 - c.from.x1 + 1, h = c.from.y2 - c.from.y1 + 1;
        ASSERT_EQ(image.bytes.size(), 4u + std::size_t(h) * 4 * ((w + 7) / 8));
        display::clearScreen(screen);
        display::putImage(screen, c.toX, c.toY, image.bytes, PutMode::Copy);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(screen.pixel(c.toX + x, c.toY + y), patternColour(c.from.x1 + x, c.from.y1 + y)) << x << ", " << y;
        // Putting the image writes only its own w by h pixels.
        EXPECT_EQ(countNot({c.toX, c.toY, c.toX + w - 1, c.toY + h - 1}, 0, true), 0);
    }
}

TEST_F(ScreenTest, GetImageIsCutToTheScreen) {
    // 630..700 is cut to 630..639 across and 340..400 to 340..349 down, giving 10 by 10.
    const Image image = getImage(screen, 630, 340, 700, 400);
    EXPECT_EQ(display::imageWidth(image.bytes), 10);
    EXPECT_EQ(display::imageHeight(image.bytes), 10);
    const Image none = getImage(screen, 700, 0, 800, 10);
    // A rectangle wholly off the screen gives a 0 by 0 header and no data.
    EXPECT_EQ(none.bytes, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // The viewport does not limit it.
    display::setViewport(screen, 10, 10, 20, 20);
    EXPECT_EQ(display::imageWidth(display::getImage(screen, 0, 0, 639, 0).bytes), 640);
}

// In And mode each pixel becomes the image's colour bits ANDed with the screen's. Over 0 that
// gives 0, over 15 the image itself, and over 6 only bits 1 and 2.
TEST_F(ScreenTest, PutImageAndOverBlackStaysBlackOverWhiteShowsTheImage) {
    paintPattern();
    const Image image = getImage(screen, 40, 30, 139, 79);
    const Rect target{300, 100, 399, 149};
    struct Case { int under; const char* why; };
    for (const Case& c : {Case{0, "black"}, Case{15, "colour 15"}, Case{6, "colour 6"}}) {
        SCOPED_TRACE(c.why);
        fill(wholeScreen, c.under);
        display::putImage(screen, target.x1, target.y1, image.bytes, PutMode::And);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(screen.pixel(target.x1 + x, target.y1 + y), patternColour(40 + x, 30 + y) & c.under) << x << ", " << y;
        // Pixels outside the target keep the colour beneath.
        EXPECT_EQ(countNot(target, c.under, true), 0);
    }
}

// After a Copy the screen holds the image, so an And with the same image changes only the pixels
// drawn over it since. A colour 15 line becomes the image again, and a colour 1 line survives only
// where the image's colour has bit 0.
TEST_F(ScreenTest, PutImageAndTwiceChangesNothingMore) {
    paintPattern();
    const Image image = getImage(screen, 0, 0, 99, 99);
    display::putImage(screen, 0, 0, image.bytes, PutMode::Copy);
    display::drawLine(screen, 0, 50, 99, 50, 15);
    display::drawLine(screen, 0, 60, 99, 60, 1);
    display::putImage(screen, 0, 0, image.bytes, PutMode::And);
    for (int x = 0; x < 100; ++x) {
        EXPECT_EQ(screen.pixel(x, 50), patternColour(x, 50)) << "colour 15 line removed";
        EXPECT_EQ(screen.pixel(x, 60), patternColour(x, 60) & 1) << "colour 1 line kept where the map is odd";
    }
}

TEST_F(ScreenTest, PutImageIsCutAtTheScreenEdges) {
    paintPattern();
    const Image image = getImage(screen, 0, 0, 19, 9);
    struct Case { int x, y; };
    // Images half off each edge and corner: only the on-screen pixels are drawn, each from its own
    // place in the image.
    for (const Case& c : {Case{630, 345}, Case{-5, -3}, Case{-19, 0}, Case{635, -9}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        display::clearScreen(screen);
        display::putImage(screen, c.x, c.y, image.bytes, PutMode::Copy);
        int drawn = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                const int sx = c.x + x, sy = c.y + y;
                if (sx < 0 || sx >= display::screenWidthPx || sy < 0 || sy >= display::screenHeightPx) continue;
                ASSERT_EQ(screen.pixel(sx, sy), patternColour(x, y));
                ++drawn;
            }
        EXPECT_GT(drawn, 0);
    }
    display::clearScreen(screen);
    // Extreme positions must draw nothing and not overflow. An image at -20 ends at column -1, and
    // one at 640 starts past the last column.
    for (const Case& c : {Case{INT_MAX, 0}, Case{INT_MIN, 0}, Case{0, INT_MAX}, Case{0, INT_MIN}, Case{640, 0}, Case{-20, 0}})
        display::putImage(screen, c.x, c.y, image.bytes, PutMode::Copy);
    EXPECT_EQ(count(0), display::screenWidthPx * display::screenHeightPx);
}

// The bytes sit in an allocation of exactly their size, so that the address
// sanitizer build catches any read past them.
struct ExactBytes {
    // A heap array holding only the first keep bytes. keep must not exceed the source vector's
    // size.
    std::unique_ptr<std::uint8_t[]> data;
    // The number of bytes held, which is also the array's full length.
    std::size_t size;
    explicit ExactBytes(const std::vector<std::uint8_t>& bytes, std::size_t keep)
        : data(new std::uint8_t[keep]), size(keep) { std::memcpy(data.get(), bytes.data(), keep); }
    // A view of exactly the held bytes, passed where putImage takes a byte span.
    std::span<const std::uint8_t> span() const { return {data.get(), size}; }
};

TEST_F(ScreenTest, PutImageDrawsOnlyTheRowsItsBytesHold) {
    // A 600 x 215 header (the map's upper image) over 3 and a half rows of bytes.
    paintPattern();
    // Each row of a 600-wide image has 4 planes of 600 / 8 = 75 bytes, which is 300 bytes.
    display::Image image = display::getImage(screen, 0, 0, 599, 214);
    const std::size_t rowBytes = 4 * 75;
    struct Case { std::size_t bytes; int rowsDrawn; };
    // Three and a half rows draw three rows; less than one row, the header alone, less than the
    // header, or nothing at all draws none. The full image draws all 215 rows.
    for (const Case& c : {Case{4 + 3 * rowBytes + rowBytes / 2, 3}, Case{4 + rowBytes - 1, 0}, Case{4, 0}, Case{3, 0},
                          Case{0, 0}, Case{image.bytes.size(), 215}}) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes");
        fill(wholeScreen, 0);
        const ExactBytes held(image.bytes, c.bytes);
        display::putImage(screen, 20, 14, held.span(), PutMode::Copy);
        // Both modes are run over the same cut bytes, so a read past them in either would be
        // caught.
        display::putImage(screen, 20, 14, held.span(), PutMode::And);
        // With no rows drawn the rectangle ends above its start and holds no pixel, so the whole
        // screen must still be 0.
        EXPECT_EQ(countNot({20, 14, 619, 14 + c.rowsDrawn - 1}, 0, true), 0) << "drawn past the rows held";
        // Column 599 comes from the last bit of each plane's 75 bytes, the last thing read in a
        // row.
        for (int y = 0; y < c.rowsDrawn; ++y) EXPECT_EQ(screen.pixel(20 + 599, 14 + y), patternColour(599, y));
    }
}

TEST_F(ScreenTest, PutImageHeaderWiderThanItsBytes) {
    // The header claims 640 columns; the bytes hold one row of a 16-pixel-wide image.
    std::vector<std::uint8_t> bytes = {0x80, 0x02, 0x01, 0x00};  // 640 x 1
    bytes.resize(4 + 4 * 2, 0xFF);
    const ExactBytes held(bytes, bytes.size());
    fill(wholeScreen, 0);
    display::putImage(screen, 0, 0, held.span(), PutMode::Copy);
    EXPECT_EQ(count(0), display::screenWidthPx * display::screenHeightPx) << "not one complete row: nothing drawn";
    // A width of 0 with a height of 5 draws nothing, even with bytes after it.
    const std::vector<std::uint8_t> zeroSize = {0, 0, 5, 0, 1, 2, 3};
    display::putImage(screen, 0, 0, zeroSize, PutMode::Copy);
    EXPECT_EQ(count(0), display::screenWidthPx * display::screenHeightPx);
}

TEST(Palette, IsTheStandardSixteenColours) {
    // Colours 8..15 are colours 0..7 with 85 added to each channel, for example 1 {0, 0, 170}
    // becoming 9 {85, 85, 255}.
    const std::array<std::array<int, 3>, 16> expected = {{
        {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170}, {170, 170, 0}, {170, 170, 170},
        {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255}, {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
    }};
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(display::palette[c].red, expected[c][0]);
        EXPECT_EQ(display::palette[c].green, expected[c][1]);
        EXPECT_EQ(display::palette[c].blue, expected[c][2]);
    }
}

TEST(Font, PrintableAsciiAndTheDegreeSignHaveGlyphs) {
    // Counts the set bits over all of a glyph's rows.
    auto inked = [](unsigned byte) {
        int n = 0;
        for (auto row : display::fontGlyphs[byte]) n += std::popcount(row);
        return n;
    };
    // Every printable ASCII byte from ! to ~ has some ink, as does the degree sign 0xF8.
    for (unsigned byte = 0x21; byte <= 0x7E; ++byte) EXPECT_GT(inked(byte), 0) << "byte " << byte;
    EXPECT_GT(inked(0xF8), 0) << "degree sign";
    EXPECT_EQ(inked(' '), 0);
    EXPECT_EQ(inked(0x00), 0);
    // These pairs must differ so that read-outs are not ambiguous.
    EXPECT_NE(display::fontGlyphs['0'], display::fontGlyphs['O']);
    EXPECT_NE(display::fontGlyphs[0xF8], display::fontGlyphs['o']);
}

}  // namespace
}  // namespace display

// A world window with a projection (the azimuthal view's): points, lines,
// circles and pixelOf go through it; a position it does not show is not
// drawn, nor a line longer on the screen than its limit.
namespace {
// x, y on the screen at (100 + 2x, 50 + y); nothing where x < 0.
bool testProjection(const void*, double x, double y, double& px, double& py) {
    // A false return means the position is not shown, so nothing is drawn there and pixelOf gives
    // -1. The context pointer is not used.
    if (x < 0) return false;
    px = 100 + 2 * x;
    py = 50 + y;
    return true;
}
}  // namespace

TEST(ScreenProjection, DrawingGoesThroughTheProjection) {
    display::Screen screen;
    // The window covers the whole globe, so only the projection decides what is shown.
    display::setWorldWindow(screen, -180, 90, 180, -90);
    // The projection takes the function, its context and two numbers, with no context needed here.
    display::setWorldProjection(screen, {testProjection, nullptr, 10.0, 40.0});
    // (10, 5) projects to (100 + 20, 50 + 5).
    display::drawPixel(screen, 10, 5, 4);
    EXPECT_EQ(screen.pixel(120, 55), 4);
    display::drawPixel(screen, -1, 5, 4);  // not shown: nothing drawn anywhere
    int drawn = 0;
    for (const std::uint8_t p : screen.pixels) drawn += p != 0;
    EXPECT_EQ(drawn, 1);
    // The projected ends are (100, 50) and (120, 50), so every pixel between them is set.
    display::drawLine(screen, 0, 0, 10, 0, 2);  // 20 pixels long on the screen
    for (int x = 100; x <= 120; ++x) EXPECT_EQ(screen.pixel(x, 50), 2) << x;
    // The projected ends are 100 and 160 on row 60, 60 pixels apart; the midpoint (130, 60) stays
    // 0.
    display::drawLine(screen, 0, 10, 30, 10, 2);  // 60 pixels: across the tear, left out
    EXPECT_EQ(screen.pixel(130, 60), 0);
    // The end at x = -5 is not shown, so no part of the line is drawn, not even near the shown end
    // at (110, 70).
    display::drawLine(screen, -5, 20, 5, 20, 2);  // one end not shown
    EXPECT_EQ(screen.pixel(110, 70), 0);
    // The projection gives (106.8, 57.6), which rounds to (107, 58).
    const display::PixelAt at = display::pixelOf(screen, 3.4, 7.6);
    EXPECT_EQ(at.x, 107);
    EXPECT_EQ(at.y, 58);
    EXPECT_EQ(display::pixelOf(screen, -3, 7).x, -1);
    // The centre projects to (200, 100); the pixel 3 to its right is set.
    display::drawCircle(screen, 50, 50, 0.3, 6);  // 3 pixels across
    EXPECT_EQ(screen.pixel(203, 100), 6);
    // A new window takes the projection away.
    display::setWorldWindow(screen, 0, 0, 639, 349);
    EXPECT_EQ(screen.world.projection.toScreen, nullptr);
}
