#include "kernel/LiveLayer.h"

namespace kernel {

namespace {

// The fixed screen back, under a new generation so that a front end shows it.
void restore(LiveLayer& layer, display::Screen& screen) {
    const std::uint64_t generation = screen.generation;
    screen = *layer.under;
    screen.generation = generation + 1;
}

}  // namespace

void beginLiveResult(LiveLayer& layer, display::Screen& screen) {
    if (layer.shown) {
        restore(layer, screen);
        return;
    }
    if (!layer.under) layer.under = std::make_unique<display::Screen>();
    *layer.under = screen;
    layer.shown = true;
}

void removeLiveResult(LiveLayer& layer, display::Screen& screen) {
    if (!layer.shown) return;
    restore(layer, screen);
    layer.shown = false;
    layer.x = layer.y = -1;
}

}  // namespace kernel
