// The sky on the screen: the K-index read-out on row 1 and the aurora oval
// drawn over the map.
#pragma once

#include <string>

#include "kernel/Program.h"

namespace ui {

// The overlay's colours: every other pixel of every other row where the
// aurora is at least 10 % likely, every other pixel where at least 50 %.
constexpr int auroraLowColour = 2;
constexpr int auroraHighColour = 10;
constexpr int auroraLowPercent = 10;
constexpr int auroraHighPercent = 50;

// The first column of the K-index read-out on row 1: between the pointer
// read-out (columns 1 to 37) and the scattering height (from column 55), in
// the place of the field model's label (columns 43 to 52), 12 columns wide.
constexpr int kpReadoutColumn = 42;
constexpr int kpReadoutWidth = 12;

// With the field model's label on the screen, the two share columns 41 to
// 53: "WMM Kp4.3 35m", "Dip Kp4.3 old".
constexpr int kpSharedColumn = 41;
constexpr int kpSharedWidth = 13;

// A failing source's reason on the status line, in red.
constexpr int skyFailureColour = 4;

// `text` on row 1, columns 1 to 40 (where the pointer read-out stands after
// a pick), cut or filled to the 40, in `colour`; the text colours are set
// to the text's, the cursor left after the text.
void printOnStatusRow(kernel::Program& program, std::string text, int colour);

// "Kp 4.33 35m" at row 1, column 42, when a K-index source is configured;
// with the field model's label shown, the shared form. The cursor and the
// colours are kept.
void printKpReadout(kernel::Program& program);

// Draws the oval over the map where the map is bare: the analyses' marks
// stay on top. Remembers the pixels it drew.
void drawAuroraOverlay(kernel::Program& program);
// Gives the pixels the overlay drew, where they still show it, back to the map.
void removeAuroraOverlay(kernel::Program& program);

}  // namespace ui
