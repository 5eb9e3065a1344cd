// The spot page: the last spots heard, newest first, over the whole screen.
#pragma once

#include "kernel/Program.h"

namespace features {

// How many spots the page shows.
constexpr int spotPageRows = 20;

// Draws the page: a row a spot with its time, band, the calls and squares,
// its class, the distance between the squares, the heading the report gave
// and, with the user's location set (F7), the distance and the course from
// there to the heard station; the sources' state above.
void drawSpotPage(kernel::Program& program);

// D at the menu: shows the page until a key is pressed, then puts back the
// screen that was there.
void showSpotPage(kernel::Program& program);

kernel::Feature spotPageEntry();  // D at the menu

}  // namespace features
