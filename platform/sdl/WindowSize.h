// The window's size and place when it opens, kept free of SDL so that it is
// tested on its own. The whole window has to fit the usable desktop (the
// screen less panels and docks): the picture inside it and the window
// manager's frame around it, title bar included. Otherwise the menu rows at
// the bottom of the picture lie off the screen.
#pragma once

#include <algorithm>

#include "platform/sdl/Letterbox.h"

namespace platform::sdl {

// What the window manager adds around the window's own pixels (its title bar
// is usually the top), in pixels. All 0 without a window manager.
struct FrameMargins {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// A frame at least as large as the common window managers draw: a window
// that fits the desktop with this frame around it fits it with any usual one,
// so that its real frame need not be waited for.
constexpr FrameMargins generousFrame{48, 16, 16, 16};

// The size a window opens at when the desktop is unknown and nothing is remembered.
constexpr int preferredWindowWidth = 960;
constexpr int preferredWindowHeight = 720;

// The smallest window the user can make: half the screen's width, at 4:3.
constexpr int smallestWindowWidth = display::screenWidthPx / 2;
constexpr int smallestWindowHeight = smallestWindowWidth * aspectHeight / aspectWidth;

// The window's own pixels (w x h) to open with on a usable desktop of
// desktopWidthPx x desktopHeightPx (0 when unknown) with `frame` around the
// window. Without a remembered size: 960 x 720, or the largest 4:3 size whose
// framed window fits the desktop. A remembered size (wantedWidth x
// wantedHeight, 0 for none) is kept as it is where it fits and cut to the
// desktop less the frame where it does not, each side on its own (the user
// chose its shape). Never below 320 x 240, unless the desktop is smaller than
// that: then it fits the desktop, down to 4 x 3 on a desktop that has no room
// at all beside the frame.
inline PixelRect firstWindowSize(int desktopWidthPx, int desktopHeightPx, FrameMargins frame, int wantedWidth = 0,
                                 int wantedHeight = 0) {
    const bool desktopKnown = desktopWidthPx > 0 && desktopHeightPx > 0;
    const bool remembered = wantedWidth > 0 && wantedHeight > 0;
    if (!desktopKnown) {
        if (!remembered) return {0, 0, preferredWindowWidth, preferredWindowHeight};
        return {0, 0, std::max(wantedWidth, smallestWindowWidth), std::max(wantedHeight, smallestWindowHeight)};
    }
    const int roomWidth = std::max(aspectWidth, desktopWidthPx - std::max(0, frame.left) - std::max(0, frame.right));
    const int roomHeight = std::max(aspectHeight, desktopHeightPx - std::max(0, frame.top) - std::max(0, frame.bottom));
    // Exactly 4:3 (4k x 3k), so that the picture fills the window to its last row.
    const int k = std::min(roomWidth / aspectWidth, roomHeight / aspectHeight);
    const PixelRect fit{0, 0, aspectWidth * k, aspectHeight * k};
    // The smallest window, or the largest 4:3 that fits when even that does not.
    const int floorWidth = std::min(smallestWindowWidth, fit.w);
    const int floorHeight = std::min(smallestWindowHeight, fit.h);
    if (remembered)
        return {0, 0, std::clamp(wantedWidth, floorWidth, roomWidth), std::clamp(wantedHeight, floorHeight, roomHeight)};
    if (fit.w >= preferredWindowWidth && fit.h >= preferredWindowHeight)
        return {0, 0, preferredWindowWidth, preferredWindowHeight};
    return {0, 0, fit.w, fit.h};
}

// Where the window's own pixels go (x, y in desktop coordinates; w, h as
// given) so that the framed window is centred on the usable desktop; a framed
// window larger than the desktop keeps its top-left corner (title bar) on it.
inline PixelRect framedWindowPlace(const PixelRect& desktop, FrameMargins frame, int width, int height) {
    const int framedWidth = width + frame.left + frame.right;
    const int framedHeight = height + frame.top + frame.bottom;
    PixelRect r{0, 0, width, height};
    r.x = desktop.x + std::max(0, (desktop.w - framedWidth) / 2) + frame.left;
    r.y = desktop.y + std::max(0, (desktop.h - framedHeight) / 2) + frame.top;
    return r;
}

// Whether a window of width x height, centred on a desktop of
// desktopWidthPx x desktopHeightPx, could have a frame up to generousFrame
// stick out of it: only then is its real frame worth waiting for. A window
// manager puts either the window's own corner or its frame's corner at the
// place asked for, so half the room to spare on each axis must hold the whole
// frame. False when the desktop is unknown.
inline bool frameMayNotFit(int desktopWidthPx, int desktopHeightPx, int width, int height) {
    if (desktopWidthPx <= 0 || desktopHeightPx <= 0) return false;
    return desktopWidthPx - width < 2 * (generousFrame.left + generousFrame.right) ||
           desktopHeightPx - height < 2 * (generousFrame.top + generousFrame.bottom);
}

}  // namespace platform::sdl
