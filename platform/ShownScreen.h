// What a front end has shown of the screen model, so that it shows again
// only what changed. Every change of pixels bumps Screen::generation; a
// front end that finds the generation it showed looks no further. A screen
// written again with the same pixels (a pick prints its read-out on every
// pass, changed or not) has a new generation but nothing to show: that
// counts as shown, so that it is no reason to wake or paint.
#pragma once

#include <array>
#include <cstdint>

#include "display/Screen.h"

namespace platform {

class ShownScreen {
public:
    using Rows = std::array<bool, display::screenHeightPx>;

    // Whether the screen may look other than what was last shown: true
    // after forget(), else when the generation moved on and some pixel
    // differs. Same pixels under a new generation: the generation is noted.
    bool changed(const display::Screen& screen);
    // Takes the screen as shown. `rows` marks the pixel rows that differ
    // from those shown before (every row after forget()); returns whether
    // any does.
    bool show(const display::Screen& screen, Rows& rows);
    // Everything is to be shown again (the window was exposed or resized).
    void forget() { forgotten_ = true; }
    // The colour numbers of pixel row y as last shown.
    const std::uint8_t* row(int y) const { return &pixels_[static_cast<std::size_t>(y) * display::screenWidthPx]; }

private:
    std::array<std::uint8_t, display::screenWidthPx * display::screenHeightPx> pixels_{};
    std::uint64_t generation_ = 0;
    bool forgotten_ = true;
};

}  // namespace platform
