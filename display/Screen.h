// The screen model: a 640 x 350 indexed framebuffer in 16 colours with an
// 80 x 25 text grid of 8 x 14 cells laid over it. Every front end (the SDL
// window, the headless script runner) shows this one model; nothing here
// knows about windows, so it is tested and benchmarked on its own.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/Colours.h"

namespace display {

constexpr int screenWidthPx = 640;
constexpr int screenHeightPx = 350;
constexpr int textColumns = 80;
constexpr int textRows = 25;
constexpr int cellWidthPx = 8;
constexpr int cellHeightPx = 14;

// The code page 437 byte of the degree sign, as it stands in the formats.
constexpr char degreeSign = '\xF8';

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
};

// The standard 16-colour PC palette, as the PCX export writes it (colour 6 is
// 170, 170, 0, not the brown of some adapters).
extern const std::array<Rgb, 16> palette;

// The planar picture layout shared by getImage/putImage, the map file and the
// picture export: a 16-bit little-endian width in pixels, a 16-bit height in
// rows, then per row four bit-plane strips (plane 0 to 3 = bit 0 to bit 3 of
// the colour number), each ceil(width / 8) bytes, leftmost pixel in the most
// significant bit.
struct Image {
    std::vector<std::uint8_t> bytes;
};

int imageWidth(std::span<const std::uint8_t> image);   // 0 when the header is missing
int imageHeight(std::span<const std::uint8_t> image);  // 0 when the header is missing
inline int imageBytesPerPlane(int widthPx) { return (widthPx + 7) / 8; }

enum class PutMode {
    Copy,  // the image's pixels replace the screen's
    And,   // each screen pixel becomes its colour AND the image's colour
};

struct Viewport {
    int x1 = 0, y1 = 0, x2 = screenWidthPx - 1, y2 = screenHeightPx - 1;
};

// A view that is no linear window (the map's azimuthal view): world x, y
// (longitude, latitude) go through `toScreen` to continuous screen pixels,
// which says false where a position is not on the view. A circle's radius in
// world x units is `worldUnitPx` pixels across; a line whose ends lie more
// than `maxLinePx` apart on the screen is not drawn (it would cross the
// view's tear). Lines and points are otherwise drawn as without it.
struct WorldProjection {
    bool (*toScreen)(const void* context, double x, double y, double& px, double& py) = nullptr;
    const void* context = nullptr;
    double worldUnitPx = 0;
    double maxLinePx = 0;
};

struct WorldWindow {
    bool set = false;
    double left = 0, bottom = 0, right = 0, top = 0;  // left < right, bottom < top
    // x repeats every `period` units (0: it does not): a map across 180
    // degrees of longitude, period 360. Each point is drawn at its copy
    // nearest the window's middle; a line's end at the copy nearest its start.
    double period = 0;
    WorldProjection projection;  // none: the linear window
};

struct Screen {
    std::array<std::uint8_t, screenWidthPx * screenHeightPx> pixels{};  // colour numbers, row-major
    // What was last printed in each text cell (code page 437 bytes), so that
    // tests and scripts can read the rows back. Graphics drawn over a cell do
    // not change it.
    std::array<char, textColumns * textRows> text{};
    int cursorRow = 1;  // 1..25
    int cursorCol = 1;  // 1..81; 81 means "behind the last column", wrapped on the next character
    int foreground = 7;
    int background = 0;
    bool graphicsMode = false;
    Viewport viewport;
    WorldWindow world;
    // Bumped by every change of pixels, so that a front end repaints only when needed.
    std::uint64_t generation = 0;

    Screen() { text.fill(' '); }
    std::uint8_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * screenWidthPx + x]; }
};

// --- Text ---------------------------------------------------------------
void clearScreen(Screen& screen);                      // all pixels 0, all cells blank, cursor to 1, 1
void setTextPosition(Screen& screen, int row, int col);  // row 1..25, column 1..80 (clamped)
void setTextColor(Screen& screen, int foreground, int background);
// Prints at the cursor; each character replaces its whole cell (glyph in the
// foreground colour, the rest colour 0). Past column 80 the cursor wraps to
// the next row; on row 25 it stays on row 25: nothing ever scrolls.
void printText(Screen& screen, std::string_view text);
void printLine(Screen& screen, std::string_view text);  // printText, then column 1 of the next row
void newLine(Screen& screen);
// The text of one row (1..25) from the shadow, 80 code page 437 bytes.
std::string textRow(const Screen& screen, int row);
// The same as UTF-8 with trailing blanks kept; byte 0xF8 becomes the degree sign.
std::string textRowUtf8(const Screen& screen, int row);

// --- Graphics -------------------------------------------------------------
void setGraphicsMode(Screen& screen);  // clears once; a second call changes nothing
void setViewport(Screen& screen, int x1, int y1, int x2, int y2);
void resetViewport(Screen& screen);
void setWorldWindow(Screen& screen, double x1, double y1, double x2, double y2);
void resetWorldWindow(Screen& screen);
// Sets the period of x of the world window set now (setWorldWindow sets none).
void setWorldPeriod(Screen& screen, double period);
// Sets the projection of the world window set now (setWorldWindow sets none).
void setWorldProjection(Screen& screen, const WorldProjection& projection);

// Coordinates are world units while a world window is set, else pixels
// relative to the viewport's top-left corner. Everything is clipped to the viewport.
void drawPixel(Screen& screen, double x, double y, int colour);
void drawLine(Screen& screen, double x1, double y1, double x2, double y2, int colour);
// One screen pixel by its own coordinates (whatever window is set), clipped
// to the viewport.
void drawScreenPixel(Screen& screen, int x, int y, int colour);
void drawBox(Screen& screen, double x1, double y1, double x2, double y2, int colour);
// r in world x units (pixels without a window); the vertical radius in pixels
// is the horizontal one times 350/640 x 4/3.
void drawCircle(Screen& screen, double x, double y, double r, int colour);
// The screen pixel drawPixel would colour for (x, y) (not clipped).
struct PixelAt {
    int x = 0, y = 0;
};
// (-1, -1) where the window's projection shows no position.
PixelAt pixelOf(const Screen& screen, double x, double y);

// Screen pixel coordinates, inclusive corners, not clipped by the viewport.
Image getImage(const Screen& screen, int x1, int y1, int x2, int y2);
// The image's top-left corner at screen pixel (x, y). Only the part of the
// image that its bytes really hold is drawn; nothing outside the screen.
void putImage(Screen& screen, int x, int y, std::span<const std::uint8_t> image, PutMode mode);

}  // namespace display
