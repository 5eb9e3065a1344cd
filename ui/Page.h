// A page shown over the whole screen (the help page, the spot page): the
// screen kept and put back however the page ends, and the wait for the key
// that ends it.
#pragma once

#include <cstdint>
#include <string>

#include "display/Screen.h"
#include "kernel/Program.h"

namespace ui {

// The screen as it was when a page came up; put back when this ends.
struct KeptScreen {
    display::Screen& screen;
    display::Screen kept;
    explicit KeptScreen(display::Screen& s) : screen(s), kept(s) {}
    ~KeptScreen() {
        const std::uint64_t generation = screen.generation;
        screen = kept;
        // Newer than the page, so that a front end shows it again.
        screen.generation = generation + 1;
    }
    KeptScreen(const KeptScreen&) = delete;
    KeptScreen& operator=(const KeptScreen&) = delete;
};

// Waits until a key is pressed: a typed key is taken and ends the page; a
// function key ends it and is then acted on as usual, except
// `ownFunctionKey` (the page's own, 0 for none), which only ends it. A
// request to quit ends the program.
void waitForPageKey(kernel::Program& program, int ownFunctionKey);
// The same wait, handing back the typed key that came (empty when a function
// key or the page's own ended the wait): for a page that reads some keys itself.
std::string nextPageKey(kernel::Program& program, int ownFunctionKey);

}  // namespace ui
