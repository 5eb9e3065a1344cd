// The geometry of the window front end, kept free of SDL so that it is tested
// on its own: where the 640 x 350 screen lands in a window of any size, and
// which screen pixel a window position stands for.
//
// The screen's pixels are not square: 640 x 350 filled a 4:3 monitor. The
// picture is therefore stretched into the largest 4:3 rectangle that fits the
// window, centred, with black bars on the two sides that are left over.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "display/Screen.h"
#include "platform/Pointer.h"

namespace platform::sdl {

// A rectangle in window (or renderer output) pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The display aspect the screen was made for.
constexpr int aspectWidth = 4;
constexpr int aspectHeight = 3;

// The largest 4:3 rectangle inside a window of widthPx x heightPx, centred.
// Empty (w or h 0) for an empty window.
inline PixelRect letterbox(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) return {};
    PixelRect r;
    // Compare in 64 bits: w * 3 against h * 4 decides which side limits.
    if (std::int64_t{widthPx} * aspectHeight > std::int64_t{heightPx} * aspectWidth) {
        r.h = heightPx;
        r.w = static_cast<int>(std::int64_t{heightPx} * aspectWidth / aspectHeight);
    } else {
        r.w = widthPx;
        r.h = static_cast<int>(std::int64_t{widthPx} * aspectHeight / aspectWidth);
    }
    r.x = (widthPx - r.w) / 2;
    r.y = (heightPx - r.h) / 2;
    return r;
}

// How the screen is scaled into its box: "sharp bilinear" into the largest
// 4:3 box (SharpScale.h), or only by whole factors (--scale integer).
enum class ScaleMode { SharpBilinear, Integer };

// For whole-factor scaling: kx x 640 by ky x 350 pixels, centred. The
// screen's pixels are not square, so kx and ky differ: among the sizes that
// fit the window with at least half the window's area, the one whose shape is
// nearest to 4:3 (nearest as a ratio: twice too wide is as far as twice too
// tall); of two equally near, the larger. When no size fills half the window,
// the same choice among those with at least half the area of the largest one
// that fits. Empty when not even 640 x 350 fits.
inline PixelRect integerBox(int widthPx, int heightPx) {
    constexpr double wanted = double(aspectWidth) / aspectHeight;
    std::int64_t largest = 0;
    for (int kx = 1; kx * display::screenWidthPx <= widthPx; ++kx)
        for (int ky = 1; ky * display::screenHeightPx <= heightPx; ++ky)
            largest = std::max(largest, std::int64_t{kx} * display::screenWidthPx * ky * display::screenHeightPx);
    const std::int64_t windowArea = std::int64_t{widthPx} * heightPx;
    const std::int64_t enough = 2 * largest >= windowArea ? windowArea : largest;
    PixelRect best;
    double bestDistance = 0;
    for (int kx = 1; kx * display::screenWidthPx <= widthPx; ++kx) {
        for (int ky = 1; ky * display::screenHeightPx <= heightPx; ++ky) {
            const int w = kx * display::screenWidthPx, h = ky * display::screenHeightPx;
            const std::int64_t area = std::int64_t{w} * h;
            if (2 * area < enough) continue;
            const double distance = std::abs(std::log(double(w) / h / wanted));
            const bool nearer = best.w == 0 || distance < bestDistance - 1e-12;
            const bool asNearButLarger =
                std::abs(distance - bestDistance) <= 1e-12 && area > std::int64_t{best.w} * best.h;
            if (nearer || asNearButLarger) {
                best = {0, 0, w, h};
                bestDistance = distance;
            }
        }
    }
    if (best.w == 0) return {};
    best.x = (widthPx - best.w) / 2;
    best.y = (heightPx - best.h) / 2;
    return best;
}

// Where the picture lies in a window of widthPx x heightPx. Whole-factor
// scaling in a window too small for it falls back to the 4:3 box.
inline PixelRect pictureBox(int widthPx, int heightPx, ScaleMode mode) {
    if (mode == ScaleMode::Integer) {
        const PixelRect r = integerBox(widthPx, heightPx);
        if (r.w > 0) return r;
    }
    return letterbox(widthPx, heightPx);
}

// The screen pixel under window pixel (wx, wy) for a picture shown in `box`,
// kept inside `range`: the pixel that nearest-neighbour scaling shows there,
// found from the window pixel's centre. Positions on the black bars or
// outside the window land on the nearest edge of the range.
inline ScreenPoint windowToScreen(const PixelRect& box, int wx, int wy, const ScreenRange& range) {
    ScreenPoint p;
    if (box.w > 0 && box.h > 0) {
        // floor, not truncation: a position left of the box must not round to column 0.
        p.x = static_cast<int>(std::floor((wx - box.x + 0.5) * display::screenWidthPx / box.w));
        p.y = static_cast<int>(std::floor((wy - box.y + 0.5) * display::screenHeightPx / box.h));
    }
    return heldInRange(p, range);
}

// The window pixel under the middle of screen pixel (x, y): where the real
// pointer is put back when it is held inside the range. For a box at least as
// large as the screen, windowToScreen reads it back as (x, y).
inline ScreenPoint screenToWindow(const PixelRect& box, int x, int y) {
    ScreenPoint p;
    p.x = box.x + static_cast<int>(std::floor((x + 0.5) * box.w / display::screenWidthPx));
    p.y = box.y + static_cast<int>(std::floor((y + 0.5) * box.h / display::screenHeightPx));
    return p;
}

}  // namespace platform::sdl
