// The window's picture: the screen model (platform/ShownScreen.h) and the
// blinking text cursor (platform/CursorBlink.h) scaled "sharp bilinear"
// (SharpScale.h) into a frame of the window's size, of which only the rows
// that changed are copied to the window's surface and sent to the display.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/PixelFormat.h"
#include "platform/sdl/SdlPlatform.h"

namespace platform::sdl {

bool SdlPlatform::paintDue() {
    const double now = now_ms();
    blink_.follow(textCursor, now);
    const bool cursorOn = blink_.onAt(now);
    return windowNeedsPaint_ || shown_.changed(screen) || cursorOn != shownCursorOn_ ||
           (shownCursorOn_ && (textCursor.row != shownCursor_.row || textCursor.col != shownCursor_.col));
}

void SdlPlatform::fullRepaint() {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    box_ = pictureBox(width, height, scaleMode_);
    across_ = sharpBilinearTaps(display::screenWidthPx, box_.w);
    down_ = sharpBilinearTaps(display::screenHeightPx, box_.h);
    scaledRows_.assign(static_cast<std::size_t>(box_.w) * display::screenHeightPx, 0);
    if (!frame_ || frame_->w != width || frame_->h != height) {
        if (frame_) SDL_FreeSurface(frame_);
        frame_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_XRGB8888);
    }
    if (frame_) SDL_FillRect(frame_, nullptr, 0);
    shown_.forget();
}

void SdlPlatform::repaint() {
    static const PaletteWords argb = paletteWords(PixelLayout::Xrgb8888);
    const double now = now_ms();
    blink_.follow(textCursor, now);
    throttle_.presented(now);
    const bool whole = windowNeedsPaint_ || !frame_;
    if (whole) fullRepaint();
    windowNeedsPaint_ = false;

    // Which rows of the screen changed: their pixels, or the cursor's cell.
    ShownScreen::Rows changed{};
    bool anyChanged = shown_.show(screen, changed);
    if (!frame_) return;
    const bool cursorOn = blink_.onAt(now);
    const auto markCursorRows = [&](const TextCursor& cursor) {
        const int cellTop = (cursor.row - 1) * display::cellHeightPx;
        for (int y = cellTop; y < cellTop + display::cellHeightPx; ++y)
            if (underlines(cursor, y)) changed[static_cast<std::size_t>(y)] = anyChanged = true;
    };
    if (cursorOn != shownCursorOn_ || (cursorOn && (textCursor.row != shownCursor_.row || textCursor.col != shownCursor_.col))) {
        if (shownCursorOn_) markCursorRows(shownCursor_);
        if (cursorOn) markCursorRows(textCursor);
    }
    for (int y = 0; y < display::screenHeightPx; ++y) {
        if (!changed[static_cast<std::size_t>(y)]) continue;
        std::uint32_t* row = &shownArgb_[static_cast<std::size_t>(y) * display::screenWidthPx];
        colourPixels(shown_.row(y), display::screenWidthPx, argb, row);
        if (cursorOn) drawCursorOver(row, y, textCursor, argb[static_cast<std::size_t>(screen.foreground & 0x0F)]);
        // (A minimised window has an empty box: nothing to scale.)
        if (box_.w > 0) scaleRow(row, across_, scaledRows_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(box_.w));
    }
    shownCursorOn_ = cursorOn;
    shownCursor_ = textCursor;
    if (!anyChanged) return;

    // The window rows that show a changed row, mixed again from the rows scaled across.
    int firstRow = box_.h, lastRow = -1;
    auto* pixels = static_cast<std::uint8_t*>(frame_->pixels);
    const auto width = static_cast<std::size_t>(box_.w);
    for (int j = 0; j < box_.h; ++j) {
        const ScaleTap& tap = down_[static_cast<std::size_t>(j)];
        if (!changed[static_cast<std::size_t>(tap.first)] && !changed[static_cast<std::size_t>(tap.second)]) continue;
        firstRow = std::min(firstRow, j);
        lastRow = j;
        auto* target = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(box_.y + j) * frame_->pitch) + box_.x;
        mixRows(scaledRows_.data() + static_cast<std::size_t>(tap.first) * width,
                scaledRows_.data() + static_cast<std::size_t>(tap.second) * width, tap.weight, target, width);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    SDL_Rect area = whole ? SDL_Rect{0, 0, frame_->w, frame_->h}
                          : SDL_Rect{box_.x, box_.y + firstRow, box_.w, lastRow - firstRow + 1};
    if (!whole && lastRow < 0) return;
    SDL_Rect into = area;
    SDL_BlitSurface(frame_, &area, surface, &into);
    SDL_UpdateWindowSurfaceRects(window_, &area, 1);
}

std::optional<WindowSize> SdlPlatform::windowedSize() const {
    if (fullscreen()) return std::nullopt;
    WindowSize size;
    SDL_GetWindowSize(window_, &size.width, &size.height);
    if (size.width <= 0 || size.height <= 0) return std::nullopt;
    return size;
}

bool SdlPlatform::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void SdlPlatform::toggleFullscreen() {
    // The desktop's own mode: no mode switch, the picture is letterboxed like in a window.
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    windowNeedsPaint_ = true;
}

PixelRect SdlPlatform::pictureInWindow() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return pictureBox(width, height, scaleMode_);
}

}  // namespace platform::sdl
