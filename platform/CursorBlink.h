// The text cursor of typed entry (Platform::textCursor) as a front end that
// draws it shows it: an underline over the two bottom pixel rows of its
// cell, in the text colour, on for 265 ms and off for as long. One that
// appears or moves (a key was typed) is on at once and blinks from then.
// It is laid over the picture shown, never into the screen model. The
// window draws it; the headless runner and the page show none.
#pragma once

#include <cstdint>

#include "display/Screen.h"
#include "platform/Platform.h"

namespace platform {

inline constexpr double cursorBlink_ms = 265;
// The underline's first pixel row in its cell.
inline constexpr int cursorTopRowInCell = 12;

class CursorBlink {
public:
    // Notes where the cursor stands at `now` (ms); a cursor that appeared,
    // went or moved since the last call blinks from now.
    void follow(const TextCursor& cursor, double now);
    // Shown and in an "on" half of its blink.
    bool onAt(double now) const;
    // How long from `now` until it next turns on or off; -1 when it is not shown.
    double untilNextChange(double now) const;

private:
    TextCursor cursor_;
    double since_ = 0;
};

// Whether pixel row y holds the cursor's underline.
inline bool underlines(const TextCursor& cursor, int y) {
    const int cellTop = (cursor.row - 1) * display::cellHeightPx;
    return y >= cellTop + cursorTopRowInCell && y < cellTop + display::cellHeightPx;
}

// The underline laid over one row of pixels of the screen (pixel row y) in `colour`.
inline void drawCursorOver(std::uint32_t* row, int y, const TextCursor& cursor, std::uint32_t colour) {
    if (!underlines(cursor, y)) return;
    std::uint32_t* cell = row + (cursor.col - 1) * display::cellWidthPx;
    for (int x = 0; x < display::cellWidthPx; ++x) cell[x] = colour;
}

}  // namespace platform
