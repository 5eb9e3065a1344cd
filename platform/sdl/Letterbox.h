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

// For whole-factor scaling: kx x 640 by ky x 350 pixels, centred, the largest
// that fits the window while its shape stays within 20 % of 4:3 (the screen's
// pixels are not square, so kx and ky differ); when no size fits within 20 %,
// the fitting size nearest to 4:3. Empty when not even 640 x 350 fits.
inline PixelRect integerBox(int widthPx, int heightPx) {
    constexpr double wanted = double(aspectWidth) / aspectHeight;
    constexpr double tolerance = 0.2;
    PixelRect best, nearest;
    double nearestError = 1e9;
    for (int kx = 1; kx * display::screenWidthPx <= widthPx; ++kx) {
        for (int ky = 1; ky * display::screenHeightPx <= heightPx; ++ky) {
            const int w = kx * display::screenWidthPx, h = ky * display::screenHeightPx;
            const double error = std::abs(double(w) / h - wanted) / wanted;
            if (error <= tolerance && std::int64_t{w} * h > std::int64_t{best.w} * best.h) best = {0, 0, w, h};
            if (error < nearestError) {
                nearestError = error;
                nearest = {0, 0, w, h};
            }
        }
    }
    PixelRect r = best.w > 0 ? best : nearest;
    if (r.w == 0) return {};
    r.x = (widthPx - r.w) / 2;
    r.y = (heightPx - r.h) / 2;
    return r;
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

// The window size to start with: 960 x 720, or the largest 4:3 size that fits
// a smaller desktop (usable area given; 0 when unknown).
inline PixelRect initialWindowSize(int desktopWidthPx, int desktopHeightPx) {
    constexpr int preferredWidth = 960, preferredHeight = 720;
    if (desktopWidthPx <= 0 || desktopHeightPx <= 0 ||
        (desktopWidthPx >= preferredWidth && desktopHeightPx >= preferredHeight))
        return {0, 0, preferredWidth, preferredHeight};
    const PixelRect fit = letterbox(desktopWidthPx, desktopHeightPx);
    return {0, 0, fit.w, fit.h};
}

}  // namespace platform::sdl
