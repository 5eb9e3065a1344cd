/*
 * Compares the screen model with the copy last shown, first by generation and then by pixels. Only
 * rows that differ are copied into that copy.
 */
#include "platform/ShownScreen.h"

#include <cstring>

namespace platform {

bool ShownScreen::changed(const display::Screen& screen) {
    if (forgotten_) return true;
    if (screen.generation == generation_) return false;
    // Same pixels under a new generation: noting the generation makes later calls return at the
    // cheaper check above.
    if (std::memcmp(screen.pixels.data(), pixels_.data(), pixels_.size()) != 0) return true;
    generation_ = screen.generation;
    return false;
}

bool ShownScreen::show(const display::Screen& screen, Rows& rows) {
    bool any = false;
    for (int y = 0; y < display::screenHeightPx; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * display::screenWidthPx;
        // After forget() every row counts as differing, so all rows are copied and marked.
        const bool differs = forgotten_ || std::memcmp(&screen.pixels[at], &pixels_[at], display::screenWidthPx) != 0;
        rows[static_cast<std::size_t>(y)] = differs;
        if (!differs) continue;
        std::memcpy(&pixels_[at], &screen.pixels[at], display::screenWidthPx);
        any = true;
    }
    generation_ = screen.generation;
    forgotten_ = false;
    return any;
}

}  // namespace platform
