#include "display/Screen.h"

#include "display/Polyline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/Cp437.h"
#include "display/Font.h"

namespace display {
namespace {

constexpr int colourMask = 0x0F;
constexpr int imageHeaderBytes = 4;
constexpr int planeCount = 4;
// The vertical radius of a circle is the horizontal one times this, so that a
// circle on the 640 x 350 screen looks round on a 4:3 display.
constexpr double circleAspect = 350.0 / 640.0 * 4.0 / 3.0;
// Circles whose radius in pixels exceeds this are not drawn: they are far
// larger than the screen, and the ellipse arithmetic below stays well inside
// 64-bit integers up to it.
constexpr double maxCircleRadiusPx = 16383;

std::size_t pixelIndex(int x, int y) { return static_cast<std::size_t>(y) * screenWidthPx + static_cast<std::size_t>(x); }

// ----- Text ----------------------------------------------------------------

void clampCursor(Screen& screen) {
    screen.cursorRow = std::clamp(screen.cursorRow, 1, textRows);
    screen.cursorCol = std::clamp(screen.cursorCol, 1, textColumns + 1);
}

// The whole 8 x 14 cell: glyph bits in the foreground colour, the rest colour 0.
void drawCell(Screen& screen, int row, int col, unsigned char byte) {
    const auto& glyph = fontGlyphs[byte];
    const auto foreground = static_cast<std::uint8_t>(screen.foreground & colourMask);
    const int x0 = (col - 1) * cellWidthPx;
    const int y0 = (row - 1) * cellHeightPx;
    for (int r = 0; r < cellHeightPx; ++r) {
        std::uint8_t* out = &screen.pixels[pixelIndex(x0, y0 + r)];
        const unsigned bits = glyph[r];
        for (int b = 0; b < cellWidthPx; ++b) out[b] = (bits & (0x80u >> b)) ? foreground : 0;
    }
    screen.text[static_cast<std::size_t>(row - 1) * textColumns + (col - 1)] = static_cast<char>(byte);
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// ----- Coordinates -----------------------------------------------------------

// std::nearbyint in the default rounding mode (to nearest, exact halves to
// even), without the library call: adding and taking away 2^52 leaves no
// fraction bits, so the hardware rounds exactly as nearbyint does. The sign
// is put back so that -0.3 gives -0, as nearbyint does; values too large to
// have a fraction, infinities and NaN come back as they are.
[[gnu::always_inline]] inline double nearestWhole(double v) {
    constexpr double noFraction = 4503599627370496.0;  // 2^52
    if (!(std::fabs(v) < noFraction)) return v;
    const double big = std::copysign(noFraction, v);
    return std::copysign((v + big) - big, v);
}

// The drawable rectangle: the viewport cut to the screen (empty when x1 > x2).
struct Clip {
    int x1, y1, x2, y2;
    bool empty() const { return x1 > x2 || y1 > y2; }
    bool holds(double x, double y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }  // false for NaN
};

Clip clipOf(const Screen& screen) {
    const Viewport& v = screen.viewport;
    return {std::max(v.x1, 0), std::max(v.y1, 0), std::min(v.x2, screenWidthPx - 1), std::min(v.y2, screenHeightPx - 1)};
}

// Pixels per world unit across and down. Without a window a coordinate is a
// pixel offset; a window with equal edges maps everything onto its first
// column or row instead of dividing by zero.
double scaleX(const Screen& screen) {
    if (!screen.world.set) return 1.0;
    const double span = screen.world.right - screen.world.left;
    return span != 0 ? (screen.viewport.x2 - screen.viewport.x1) / span : 0.0;
}

// Screen column of x, rounded to the nearest whole pixel with exact halves to
// the even one (std::nearbyint in the default rounding mode). The window's
// left edge lands on the viewport's first column and its right edge on the
// last: px = x1 + round((x - left) * (width - 1) / (right - left)).
// Large, infinite or NaN values come back as they are, for the callers to clip.
[[gnu::always_inline]] inline double toPixelX(const Screen& screen, double x) {
    const Viewport& v = screen.viewport;
    if (!screen.world.set) return v.x1 + nearestWhole(x);
    const double span = screen.world.right - screen.world.left;
    const double offset = span != 0 ? (x - screen.world.left) * (v.x2 - v.x1) / span : 0.0;
    return v.x1 + nearestWhole(offset);
}

// Screen row of y, upward in world units: the window's top edge lands on the
// viewport's first row, its bottom edge on the last:
// py = y1 + round((top - y) * (height - 1) / (top - bottom)).
[[gnu::always_inline]] inline double toPixelY(const Screen& screen, double y) {
    const Viewport& v = screen.viewport;
    if (!screen.world.set) return v.y1 + nearestWhole(y);
    const double span = screen.world.top - screen.world.bottom;
    const double offset = span != 0 ? (screen.world.top - y) * (v.y2 - v.y1) / span : 0.0;
    return v.y1 + nearestWhole(offset);
}

// ----- Lines -----------------------------------------------------------------

// Liang-Barsky: cuts the segment p0 + t (p1 - p0), 0 <= t <= 1, to the clip
// rectangle. False when nothing of it is inside.
bool clipSegment(const Clip& clip, double& x0, double& y0, double& x1, double& y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - clip.x1, clip.x2 - x0, y0 - clip.y1, clip.y2 - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;  // parallel to this edge and outside it
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const double sx = x0, sy = y0;
    x0 = sx + t0 * dx;
    y0 = sy + t0 * dy;
    x1 = sx + t1 * dx;
    y1 = sy + t1 * dy;
    return true;
}

int clampedPixel(double v, int low, int high) { return std::clamp(static_cast<int>(nearestWhole(std::clamp(v, double(low), double(high)))), low, high); }

// Bresenham between two points that both lie inside the clip rectangle.
[[gnu::always_inline]] inline void rasterLine(Screen& screen, int x0, int y0, int x1, int y1, std::uint8_t colour) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    // The steps chosen without branches (short lines in every direction are
    // the common case, where branches are mispredicted): the same pixels.
    std::uint8_t* at = &screen.pixels[pixelIndex(x0, y0)];
    const std::ptrdiff_t rowStep = sy * static_cast<std::ptrdiff_t>(screenWidthPx);
    for (;;) {
        *at = colour;
        if (x0 == x1 && y0 == y1) break;
        const int twice = 2 * error;
        const bool stepX = twice >= dy;
        const bool stepY = twice <= dx;
        error += (stepX ? dy : 0) + (stepY ? dx : 0);
        x0 += stepX ? sx : 0;
        y0 += stepY ? sy : 0;
        at += (stepX ? sx : 0) + (stepY ? rowStep : 0);
    }
}

// The pixels rasterLine writes for the short lines of a traced locus (each
// end at most shortLineReach pixels from the other across and down), as
// offsets in screen.pixels from its first pixel: the pixels after it in
// turn, the last one repeated once the line has ended. The path of the
// raster above depends on the two differences alone, so one table serves
// every start; writing the same pixel twice in one colour leaves what
// writing it once does.
constexpr int shortLineReach = 3;
constexpr int shortLineSteps = shortLineReach;
struct ShortLine {
    std::ptrdiff_t offsets[shortLineSteps] = {};
};
constexpr int shortLineSide = 2 * shortLineReach + 1;
using ShortLines = std::array<std::array<ShortLine, shortLineSide>, shortLineSide>;  // [dy + reach][dx + reach]

constexpr ShortLines makeShortLines() {
    ShortLines lines{};
    for (int lineDy = -shortLineReach; lineDy <= shortLineReach; ++lineDy) {
        for (int lineDx = -shortLineReach; lineDx <= shortLineReach; ++lineDx) {
            // rasterLine's steps from (0, 0) to (lineDx, lineDy).
            const int dx = lineDx < 0 ? -lineDx : lineDx, sx = 0 < lineDx ? 1 : -1;
            const int dy = lineDy < 0 ? lineDy : -lineDy, sy = 0 < lineDy ? 1 : -1;
            int error = dx + dy;
            int x = 0, y = 0;
            ShortLine& line = lines[static_cast<std::size_t>(lineDy + shortLineReach)]
                                   [static_cast<std::size_t>(lineDx + shortLineReach)];
            for (int k = 0; k < shortLineSteps; ++k) {
                if (x != lineDx || y != lineDy) {
                    const int twice = 2 * error;
                    const bool stepX = twice >= dy;
                    const bool stepY = twice <= dx;
                    error += (stepX ? dy : 0) + (stepY ? dx : 0);
                    x += stepX ? sx : 0;
                    y += stepY ? sy : 0;
                }
                line.offsets[k] = static_cast<std::ptrdiff_t>(y) * screenWidthPx + x;
            }
        }
    }
    return lines;
}
constexpr ShortLines shortLines = makeShortLines();

// rasterLine for two pixels inside the clip rectangle at most shortLineReach
// apart across and down, without its loop: the same pixels.
[[gnu::always_inline]] inline void rasterShortLine(Screen& screen, int x0, int y0, int x1, int y1,
                                                   std::uint8_t colour) {
    const ShortLine& line = shortLines[static_cast<std::size_t>(y1 - y0 + shortLineReach)]
                                      [static_cast<std::size_t>(x1 - x0 + shortLineReach)];
    std::uint8_t* at = &screen.pixels[pixelIndex(x0, y0)];
    at[0] = colour;
    for (int k = 0; k < shortLineSteps; ++k) at[line.offsets[k]] = colour;
}

// A line between two screen pixel positions (whole numbers, or anything
// non-finite), clipped to the viewport.
[[gnu::always_inline]] inline void drawScreenLine(Screen& screen, double x0, double y0, double x1, double y1, int colour) {
    const Clip clip = clipOf(screen);
    if (clip.empty()) return;
    // Both ends inside (the short steps of a traced locus, nearly always):
    // the clipping would keep the whole segment, ending at x0 + (x1 - x0)
    // exactly as below, without its four divisions. The ends are whole
    // numbers inside the clip (a NaN or an infinity is never inside), where
    // rounding and clamping them to pixels would leave them as they are.
    if (clip.holds(x0, y0) && clip.holds(x1, y1)) {
        if (x0 == x1 && y0 == y1) {
            // One pixel (the fine steps of a locus, mostly): what the raster gives.
            screen.pixels[pixelIndex(static_cast<int>(x0), static_cast<int>(y0))] =
                static_cast<std::uint8_t>(colour & colourMask);
            ++screen.generation;
            return;
        }
        rasterLine(screen, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0 + (x1 - x0)),
                   static_cast<int>(y0 + (y1 - y0)), static_cast<std::uint8_t>(colour & colourMask));
        ++screen.generation;
        return;
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    if (!clipSegment(clip, x0, y0, x1, y1)) return;
    rasterLine(screen, clampedPixel(x0, clip.x1, clip.x2), clampedPixel(y0, clip.y1, clip.y2),
               clampedPixel(x1, clip.x1, clip.x2), clampedPixel(y1, clip.y1, clip.y2),
               static_cast<std::uint8_t>(colour & colourMask));
    ++screen.generation;
}

// ----- Circles ---------------------------------------------------------------

struct EllipsePlot {
    Screen& screen;
    Clip clip;
    int cx, cy;
    std::uint8_t colour;

    void point(int x, int y) const {
        if (clip.holds(x, y)) screen.pixels[pixelIndex(x, y)] = colour;
    }
    void mirrored(int dx, int dy) const {
        point(cx + dx, cy + dy);
        point(cx - dx, cy + dy);
        point(cx + dx, cy - dy);
        point(cx - dx, cy - dy);
    }
};

// Midpoint ellipse with half-axes a (across) and b (down), decision values
// scaled by 4 to stay in integers. Region 1 steps across while the outline is
// flatter than 45 degrees, region 2 steps down for the rest of the quadrant.
void rasterEllipse(const EllipsePlot& plot, std::int64_t a, std::int64_t b) {
    const std::int64_t a2 = a * a, b2 = b * b;
    std::int64_t x = 0, y = b;
    std::int64_t d = 4 * b2 - 4 * a2 * b + a2;  // 4 f(1, b - 1/2)
    while (b2 * (2 * x + 2) < a2 * (2 * y - 1)) {
        plot.mirrored(int(x), int(y));
        if (d >= 0) {
            d -= 8 * a2 * (y - 1);
            --y;
        }
        d += 4 * b2 * (2 * x + 3);
        ++x;
    }
    d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;  // 4 f(x + 1/2, y - 1)
    while (y >= 0) {
        plot.mirrored(int(x), int(y));
        if (d <= 0) {
            d += 8 * b2 * (x + 1);
            ++x;
        }
        d -= 4 * a2 * (2 * y - 3);
        --y;
    }
    // A flat ellipse leaves region 2 before it reaches the ends of its long axis.
    for (std::int64_t rest = x; rest <= a; ++rest) plot.mirrored(int(rest), 0);
}

// ----- Images ----------------------------------------------------------------

// Eight pixels of one plane byte, one per byte in screen order (leftmost
// pixel = most significant bit = lowest address), each 0 or 1.
constexpr std::uint64_t expandPlaneByte(unsigned byte) {
    std::uint64_t out = 0;
    for (int i = 0; i < 8; ++i) {
        const std::uint64_t bit = (byte >> (7 - i)) & 1u;
        const int shift = std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i);
        out |= bit << shift;
    }
    return out;
}

constexpr std::array<std::uint64_t, 256> makeExpandTable() {
    std::array<std::uint64_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) table[b] = expandPlaneByte(b);
    return table;
}

constexpr std::array<std::uint64_t, 256> expandTable = makeExpandTable();

// Colour numbers of pixels [first, last) of one image row into out[0..).
// `planes` points at the row's first plane strip; strips are `strip` bytes.
void decodeRow(const std::uint8_t* planes, std::size_t strip, int first, int last, std::uint8_t* out) {
    constexpr int maxBytes = screenWidthPx / 8 + 1;
    alignas(8) std::uint8_t buffer[maxBytes * 8];
    const int firstByte = first / 8, lastByte = (last - 1) / 8;
    for (int k = firstByte; k <= lastByte; ++k) {
        const std::uint64_t eight = expandTable[planes[k]] | expandTable[planes[strip + k]] << 1 |
                                    expandTable[planes[2 * strip + k]] << 2 | expandTable[planes[3 * strip + k]] << 3;
        std::memcpy(buffer + 8 * (k - firstByte), &eight, 8);
    }
    std::memcpy(out, buffer + (first - 8 * firstByte), static_cast<std::size_t>(last - first));
}

void storeRow(std::uint8_t* screenRow, const std::uint8_t* colours, int count, PutMode mode) {
    if (mode == PutMode::Copy) {
        std::memcpy(screenRow, colours, static_cast<std::size_t>(count));
        return;
    }
    for (int i = 0; i < count; ++i) screenRow[i] &= colours[i];
}

// One plane byte of the pixels x .. min(x + 7, right) of row y; the bits of
// a last byte that reaches past `right` stay 0.
std::uint8_t planeByte(const Screen& screen, int x, int right, int y, int plane) {
    const int count = std::min(8, right - x + 1);
    unsigned byte = 0;
    for (int i = 0; i < count; ++i) byte |= ((screen.pixel(x + i, y) >> plane) & 1u) << (7 - i);
    return static_cast<std::uint8_t>(byte);
}

}  // namespace

// ----- Text ----------------------------------------------------------------

void clearScreen(Screen& screen) {
    screen.pixels.fill(0);
    screen.text.fill(' ');
    screen.cursorRow = 1;
    screen.cursorCol = 1;
    ++screen.generation;
}

void setTextPosition(Screen& screen, int row, int col) {
    screen.cursorRow = std::clamp(row, 1, textRows);
    screen.cursorCol = std::clamp(col, 1, textColumns);
}

void setTextColor(Screen& screen, int foreground, int background) {
    screen.foreground = foreground & colourMask;
    screen.background = background & colourMask;
}

// Every byte is a glyph, control codes included: line breaks are newLine's job.
void printText(Screen& screen, std::string_view text) {
    if (text.empty()) return;
    clampCursor(screen);
    for (const char ch : text) {
        if (screen.cursorCol > textColumns) {
            screen.cursorCol = 1;
            screen.cursorRow = std::min(screen.cursorRow + 1, textRows);
        }
        drawCell(screen, screen.cursorRow, screen.cursorCol, static_cast<unsigned char>(ch));
        ++screen.cursorCol;
    }
    ++screen.generation;
}

void printLine(Screen& screen, std::string_view text) {
    printText(screen, text);
    newLine(screen);
}

void newLine(Screen& screen) {
    screen.cursorCol = 1;
    screen.cursorRow = std::clamp(screen.cursorRow + 1, 1, textRows);
}

std::string textRow(const Screen& screen, int row) {
    if (row < 1 || row > textRows) return {};
    return std::string(screen.text.data() + static_cast<std::size_t>(row - 1) * textColumns, textColumns);
}

std::string textRowUtf8(const Screen& screen, int row) {
    std::string out;
    for (const char ch : textRow(screen, row)) appendUtf8(out, base::cp437ToUnicode[static_cast<unsigned char>(ch)]);
    return out;
}

// ----- Graphics ----------------------------------------------------------------

void setGraphicsMode(Screen& screen) {
    if (screen.graphicsMode) return;
    clearScreen(screen);
    resetViewport(screen);
    resetWorldWindow(screen);
    screen.graphicsMode = true;
}

// Kept as given (corners put in order); drawing is clipped to its part on the screen.
void setViewport(Screen& screen, int x1, int y1, int x2, int y2) {
    screen.viewport = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void resetViewport(Screen& screen) { screen.viewport = Viewport{}; }

void setWorldWindow(Screen& screen, double x1, double y1, double x2, double y2) {
    screen.world = {true, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), 0, WorldProjection{}};
}

void resetWorldWindow(Screen& screen) { screen.world = WorldWindow{}; }

void setWorldPeriod(Screen& screen, double period) { screen.world.period = screen.world.set ? period : 0; }

void setWorldProjection(Screen& screen, const WorldProjection& projection) {
    if (screen.world.set) screen.world.projection = projection;
}

namespace {

bool projected(const Screen& screen) { return screen.world.set && screen.world.projection.toScreen != nullptr; }

// A world point through the window's projection, rounded to a whole pixel.
bool projectedPixel(const Screen& screen, double x, double y, double& px, double& py) {
    const WorldProjection& p = screen.world.projection;
    if (!p.toScreen(p.context, x, y, px, py) || !std::isfinite(px) || !std::isfinite(py)) return false;
    px = nearestWhole(px);
    py = nearestWhole(py);
    return true;
}

bool periodic(const Screen& screen) { return screen.world.set && screen.world.period > 0; }

// The copy of x nearest `anchor`.
double copyNear(const Screen& screen, double x, double anchor) {
    if (!std::isfinite(x)) return x;
    const double p = screen.world.period;
    return x - p * std::nearbyint((x - anchor) / p);
}

double windowMiddle(const Screen& screen) { return (screen.world.left + screen.world.right) / 2; }

}  // namespace

void drawPixel(Screen& screen, double x, double y, int colour) {
    if (projected(screen)) {
        double px = 0, py = 0;
        if (!projectedPixel(screen, x, y, px, py) || !clipOf(screen).holds(px, py)) return;
        screen.pixels[pixelIndex(static_cast<int>(px), static_cast<int>(py))] = static_cast<std::uint8_t>(colour & colourMask);
        ++screen.generation;
        return;
    }
    if (periodic(screen)) x = copyNear(screen, x, windowMiddle(screen));
    const double px = toPixelX(screen, x), py = toPixelY(screen, y);
    if (!clipOf(screen).holds(px, py)) return;
    screen.pixels[pixelIndex(static_cast<int>(px), static_cast<int>(py))] = static_cast<std::uint8_t>(colour & colourMask);
    ++screen.generation;
}

void drawScreenPixel(Screen& screen, int x, int y, int colour) {
    if (!clipOf(screen).holds(x, y)) return;
    screen.pixels[pixelIndex(x, y)] = static_cast<std::uint8_t>(colour & colourMask);
    ++screen.generation;
}

namespace {

// The pixel position of the last line's end. A polyline (a traced locus)
// starts each line where the last one ended: its start is then taken from
// here instead of being worked out again. The position depends on the point,
// the world window and the viewport only, so all of them must match, bit for
// bit, for the kept position to be used.
struct LineEnd {
    const Screen* screen = nullptr;
    std::uint64_t x = 0, y = 0;  // the world point's bits
    Viewport viewport;
    WorldWindow world;
    double px = 0, py = 0;
    double shiftedX = 0;  // the end's x as drawn (a periodic window's copy)
};

// The bits of a double (std::bit_cast is missing from the web build's library).
std::uint64_t bitsOf(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

bool sameWindow(const WorldWindow& a, const WorldWindow& b) {
    return a.set == b.set && a.projection.toScreen == b.projection.toScreen &&
           a.projection.context == b.projection.context && bitsOf(a.period) == bitsOf(b.period) &&
           bitsOf(a.left) == bitsOf(b.left) &&
           bitsOf(a.bottom) == bitsOf(b.bottom) &&
           bitsOf(a.right) == bitsOf(b.right) &&
           bitsOf(a.top) == bitsOf(b.top);
}

bool sameViewport(const Viewport& a, const Viewport& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

}  // namespace

void drawLine(Screen& screen, double x1, double y1, double x2, double y2, int colour) {
    thread_local LineEnd last;
    if (projected(screen)) {
        double px1 = 0, py1 = 0, px2 = 0, py2 = 0;
        if (!projectedPixel(screen, x1, y1, px1, py1) || !projectedPixel(screen, x2, y2, px2, py2)) return;
        if (std::hypot(px2 - px1, py2 - py1) > screen.world.projection.maxLinePx) return;
        drawScreenLine(screen, px1, py1, px2, py2, colour);
        return;
    }
    double px1 = 0, py1 = 0;
    if (periodic(screen)) {
        // A polyline goes on from the copy its last line ended at, unless that
        // has wandered a period away from the window.
        const double middle = windowMiddle(screen);
        const bool goesOn = last.screen == &screen && last.x == bitsOf(x1) && last.y == bitsOf(y1) &&
                            sameViewport(last.viewport, screen.viewport) && sameWindow(last.world, screen.world);
        double sx1 = goesOn ? last.shiftedX : copyNear(screen, x1, middle);
        if (std::fabs(sx1 - middle) > 0.75 * screen.world.period) sx1 = copyNear(screen, x1, middle);
        const double sx2 = copyNear(screen, x2, sx1);
        px1 = toPixelX(screen, sx1);
        py1 = toPixelY(screen, y1);
        const double px2 = toPixelX(screen, sx2), py2 = toPixelY(screen, y2);
        last = LineEnd{&screen, bitsOf(x2), bitsOf(y2), screen.viewport, screen.world, px2, py2, sx2};
        drawScreenLine(screen, px1, py1, px2, py2, colour);
        return;
    }
    if (last.screen == &screen && last.x == bitsOf(x1) &&
        last.y == bitsOf(y1) && sameViewport(last.viewport, screen.viewport) &&
        sameWindow(last.world, screen.world)) {
        // The window and viewport kept are those of now: only the end changes.
        px1 = last.px;
        py1 = last.py;
    } else {
        px1 = toPixelX(screen, x1);
        py1 = toPixelY(screen, y1);
        last.screen = &screen;
        last.viewport = screen.viewport;
        last.world = screen.world;
    }
    const double px2 = toPixelX(screen, x2), py2 = toPixelY(screen, y2);
    last.x = bitsOf(x2);
    last.y = bitsOf(y2);
    last.px = px2;
    last.py = py2;
    last.shiftedX = 0;
    drawScreenLine(screen, px1, py1, px2, py2, colour);
}

namespace {

// drawPolyline (`firstPixel`: the first point drawn as a pixel of its own)
// or continuePolyline (not).
void polyline(Screen& screen, const double* x, const double* y, std::size_t count, int colour, bool firstPixel) {
    if (count == 0) return;
    if (periodic(screen) || projected(screen)) {
        // Each line's copy follows from the last: drawn one by one.
        if (firstPixel) drawPixel(screen, x[0], y[0], colour);
        for (std::size_t i = 1; i < count; ++i) drawLine(screen, x[i - 1], y[i - 1], x[i], y[i], colour);
        return;
    }
    // The pixel of every point as drawPixel and drawLine take it (a line's
    // start is the pixel of the point before), a batch at a time: the
    // arithmetic of toPixelX and toPixelY with the window's terms read once.
    const Viewport& v = screen.viewport;
    const WorldWindow& w = screen.world;
    const double spanX = w.right - w.left, spanY = w.top - w.bottom;
    const double widthX = v.x2 - v.x1, heightY = v.y2 - v.y1;
    const Clip clip = clipOf(screen);
    const auto ink = static_cast<std::uint8_t>(colour & colourMask);
    constexpr std::size_t batch = 64;
    double px[batch], py[batch];
    double lastX = 0, lastY = 0;
    bool lastWritten = false;  // the last line (or the first pixel) wrote the pixel it ended on
    for (std::size_t first = 0; first < count; first += batch) {
        const std::size_t n = std::min(batch, count - first);
        if (!w.set) {
            for (std::size_t k = 0; k < n; ++k) {
                px[k] = v.x1 + nearestWhole(x[first + k]);
                py[k] = v.y1 + nearestWhole(y[first + k]);
            }
        } else if (spanX != 0 && spanY != 0) {
            // The window of every map: the same arithmetic with no test per
            // point, so that the compiler takes two points at a time.
            for (std::size_t k = 0; k < n; ++k) px[k] = v.x1 + nearestWhole((x[first + k] - w.left) * widthX / spanX);
            for (std::size_t k = 0; k < n; ++k) py[k] = v.y1 + nearestWhole((w.top - y[first + k]) * heightY / spanY);
        } else {
            for (std::size_t k = 0; k < n; ++k) {
                px[k] = v.x1 + nearestWhole(spanX != 0 ? (x[first + k] - w.left) * widthX / spanX : 0.0);
                py[k] = v.y1 + nearestWhole(spanY != 0 ? (w.top - y[first + k]) * heightY / spanY : 0.0);
            }
        }
        std::size_t k = 0;
        if (first == 0) {
            if (firstPixel && clip.holds(px[0], py[0])) {
                screen.pixels[pixelIndex(static_cast<int>(px[0]), static_cast<int>(py[0]))] = ink;
                ++screen.generation;
                lastWritten = true;
            }
            k = 1;
            lastX = px[0];
            lastY = py[0];
        }
        for (; k < n; ++k) {
            const double endX = px[k], endY = py[k];
            if (clip.holds(lastX, lastY) && clip.holds(endX, endY) &&
                std::fabs(endX - lastX) <= shortLineReach && std::fabs(endY - lastY) <= shortLineReach) {
                // The short steps of a locus (on the pixel the last line
                // ended on, often): what rasterLine draws.
                rasterShortLine(screen, static_cast<int>(lastX), static_cast<int>(lastY), static_cast<int>(endX),
                                static_cast<int>(endY), ink);
                ++screen.generation;
                lastWritten = true;
            } else if (lastWritten && endX == lastX && endY == lastY) {
                // A line on the pixel the last one ended on, in the same colour.
                ++screen.generation;
                continue;
            } else if (clip.holds(lastX, lastY) && clip.holds(endX, endY)) {
                // Both ends whole pixels inside: what drawScreenLine draws.
                rasterLine(screen, static_cast<int>(lastX), static_cast<int>(lastY), static_cast<int>(endX),
                           static_cast<int>(endY), ink);
                ++screen.generation;
                lastWritten = true;
            } else {
                drawScreenLine(screen, lastX, lastY, endX, endY, colour);
                lastWritten = false;
            }
            lastX = endX;
            lastY = endY;
        }
    }
}

}  // namespace

void drawPolyline(Screen& screen, const double* x, const double* y, std::size_t count, int colour) {
    polyline(screen, x, y, count, colour, true);
}

void continuePolyline(Screen& screen, const double* x, const double* y, std::size_t count, int colour) {
    polyline(screen, x, y, count, colour, false);
}

void drawBox(Screen& screen, double x1, double y1, double x2, double y2, int colour) {
    const double ax = toPixelX(screen, x1), ay = toPixelY(screen, y1);
    const double bx = toPixelX(screen, x2), by = toPixelY(screen, y2);
    drawScreenLine(screen, ax, ay, bx, ay, colour);
    drawScreenLine(screen, bx, ay, bx, by, colour);
    drawScreenLine(screen, bx, by, ax, by, colour);
    drawScreenLine(screen, ax, by, ax, ay, colour);
}

// Both radii are rounded to whole pixels after the vertical one has been
// derived from the unrounded horizontal one; a radius of 0 is one pixel.
void drawCircle(Screen& screen, double x, double y, double r, int colour) {
    if (periodic(screen)) x = copyNear(screen, x, windowMiddle(screen));
    double cx = 0, cy = 0, rx = 0;
    if (projected(screen)) {
        if (!projectedPixel(screen, x, y, cx, cy)) return;
        rx = std::fabs(r * screen.world.projection.worldUnitPx);
    } else {
        cx = toPixelX(screen, x);
        cy = toPixelY(screen, y);
        rx = std::fabs(r * scaleX(screen));
    }
    const double ry = rx * circleAspect;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !(rx <= maxCircleRadiusPx)) return;
    const double a = std::nearbyint(rx), b = std::nearbyint(ry);
    const Clip clip = clipOf(screen);
    if (clip.empty() || cx + a < clip.x1 || cx - a > clip.x2 || cy + b < clip.y1 || cy - b > clip.y2) return;
    const EllipsePlot plot{screen, clip, static_cast<int>(cx), static_cast<int>(cy), static_cast<std::uint8_t>(colour & colourMask)};
    if (b == 0) {
        for (int dx = 0; dx <= static_cast<int>(a); ++dx) plot.mirrored(dx, 0);
    } else {
        rasterEllipse(plot, static_cast<std::int64_t>(a), static_cast<std::int64_t>(b));
    }
    ++screen.generation;
}

// ----- Images ----------------------------------------------------------------

int imageWidth(std::span<const std::uint8_t> image) {
    return image.size() < imageHeaderBytes ? 0 : image[0] | image[1] << 8;
}

int imageHeight(std::span<const std::uint8_t> image) {
    return image.size() < imageHeaderBytes ? 0 : image[2] | image[3] << 8;
}

// The rectangle is cut to the screen; nothing of it on the screen gives a 0 x 0 image.
Image getImage(const Screen& screen, int x1, int y1, int x2, int y2) {
    const int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), screenWidthPx - 1);
    const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), screenHeightPx - 1);
    const int width = right >= left ? right - left + 1 : 0;
    const int height = bottom >= top && width > 0 ? bottom - top + 1 : 0;
    const int strip = imageBytesPerPlane(width);
    Image image;
    image.bytes.resize(imageHeaderBytes + static_cast<std::size_t>(height) * planeCount * strip);
    image.bytes[0] = static_cast<std::uint8_t>(width & 0xFF);
    image.bytes[1] = static_cast<std::uint8_t>(width >> 8);
    image.bytes[2] = static_cast<std::uint8_t>(height & 0xFF);
    image.bytes[3] = static_cast<std::uint8_t>(height >> 8);
    std::uint8_t* out = image.bytes.data() + imageHeaderBytes;
    for (int row = 0; row < height; ++row)
        for (int plane = 0; plane < planeCount; ++plane)
            for (int k = 0; k < strip; ++k) *out++ = planeByte(screen, left + 8 * k, right, top + row, plane);
    return image;
}

void putImage(Screen& screen, int x, int y, std::span<const std::uint8_t> image, PutMode mode) {
    const int width = imageWidth(image), height = imageHeight(image);
    if (width <= 0 || height <= 0) return;
    const std::size_t strip = static_cast<std::size_t>(imageBytesPerPlane(width));
    const std::size_t rowBytes = planeCount * strip;
    // Only rows whose four strips are all there are drawn.
    const auto rowsHeld = static_cast<long long>((image.size() - imageHeaderBytes) / rowBytes);
    const long long rows = std::min<long long>(height, rowsHeld);
    // The image's columns and rows that land on the screen (64-bit: x may be anything).
    const long long firstCol = std::max(0LL, -static_cast<long long>(x));
    const long long lastCol = std::min<long long>(width, screenWidthPx - static_cast<long long>(x));
    const long long firstRow = std::max(0LL, -static_cast<long long>(y));
    const long long lastRow = std::min<long long>(rows, screenHeightPx - static_cast<long long>(y));
    if (firstCol >= lastCol || firstRow >= lastRow) return;
    std::uint8_t colours[screenWidthPx];
    for (long long row = firstRow; row < lastRow; ++row) {
        const std::uint8_t* planes = image.data() + imageHeaderBytes + static_cast<std::size_t>(row) * rowBytes;
        decodeRow(planes, strip, static_cast<int>(firstCol), static_cast<int>(lastCol), colours);
        std::uint8_t* target = &screen.pixels[pixelIndex(static_cast<int>(x + firstCol), static_cast<int>(y + row))];
        storeRow(target, colours, static_cast<int>(lastCol - firstCol), mode);
    }
    ++screen.generation;
}

PixelAt pixelOf(const Screen& screen, double x, double y) {
    if (projected(screen)) {
        double px = 0, py = 0;
        if (!projectedPixel(screen, x, y, px, py)) return {-1, -1};
        return {static_cast<int>(px), static_cast<int>(py)};
    }
    return {static_cast<int>(toPixelX(screen, x)), static_cast<int>(toPixelY(screen, y))};
}

}  // namespace display
