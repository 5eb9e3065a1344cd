// Live mode's layer: while a position is being picked with the mouse, the
// analysis for the pointer's position is drawn over the screen as it was
// (the fixed screen) and taken away again before the next one is drawn,
// before any function key's handler runs and when the pick ends. The fixed
// screen is kept whole, so that taking the layer away gives back exactly
// what was there.
#pragma once

#include <memory>

#include "display/Screen.h"

namespace kernel {

struct LiveLayer {
    bool shown = false;    // a live result is on the screen; `under` is the fixed screen
    bool drawing = false;  // a live result is being drawn: step boundaries pass no input
    int x = -1, y = -1;    // the pointer pixel the shown result is for
    std::unique_ptr<display::Screen> under;
};

// Before a new live result is drawn: the previous one taken away, or the
// fixed screen kept when none is shown.
void beginLiveResult(LiveLayer& layer, display::Screen& screen);
// Takes the live result away (the fixed screen again); nothing when none is shown.
void removeLiveResult(LiveLayer& layer, display::Screen& screen);

}  // namespace kernel
