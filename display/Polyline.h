// A polyline drawn at once: what drawPixel at its first point and drawLine
// from each point to the next give, pixel for pixel, with the window's
// arithmetic for all its points done together.
#pragma once

#include <cstddef>

#include "display/Screen.h"

namespace display {

// Points (x[i], y[i]), i < count, in the units of drawPixel and drawLine.
void drawPolyline(Screen& screen, const double* x, const double* y, std::size_t count, int colour);

// A polyline drawn on from the line drawn last, which ended at (x[0], y[0]):
// what drawLine from each point to the next gives, with no pixel of its own
// for the first point (the line that ended there drew it). A long polyline
// may so be drawn in parts, each part from the last one's end.
void continuePolyline(Screen& screen, const double* x, const double* y, std::size_t count, int colour);

}  // namespace display
