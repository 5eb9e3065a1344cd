// A polyline drawn at once: what drawPixel at its first point and drawLine
// from each point to the next give, pixel for pixel, with the window's
// arithmetic for all its points done together.
#pragma once

#include <cstddef>

#include "display/Screen.h"

namespace display {

// Points (x[i], y[i]), i < count, in the units of drawPixel and drawLine.
void drawPolyline(Screen& screen, const double* x, const double* y, std::size_t count, int colour);

}  // namespace display
