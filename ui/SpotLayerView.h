// The spot layer on the screen: each spot of the window placed as its
// scatter (kernel/SpotLayer.h), fading with age, and its legend on rows 21
// and 22.
#pragma once

#include <array>
#include <string>

#include "kernel/Program.h"

namespace ui {

// The layer's colours.
constexpr int spotAuColour = 13;          // an AU spot's reflection region
constexpr int spotOverlapColour = 5;      // two AU regions overlap
constexpr int spotOverlapMoreColour = 6;  // three or more
constexpr int spotFaiCloseColour = 12;    // an FAI spot's close marks (F2's red, lighter)
constexpr int spotFaiColour = 9;          // its other marks (F2's blue, lighter)
constexpr int spotLineColour = 8;         // tropo, meteor scatter, unknown
// The Es midpoint by its MUF's step (spotgeo::esMufStep).
constexpr std::array<int, 5> spotEsColours = {11, 3, 10, 14, 15};
constexpr int spotLegendRow = 21;

// The conditions the placements depend on now ("K5 110 km ...", the view):
// when they change, everything is placed and drawn again.
std::string spotPlacingConditions(const kernel::Program& program);
spotgeo::PlaceOptions spotPlaceOptions(kernel::Program& program);

// Draws the layer of the spots placed so far (those of the board younger
// than the window) and remembers what it drew over; removeSpotLayer gives it
// back. Neither touches a pixel the layer did not draw.
void drawSpotLayer(kernel::Program& program);
void removeSpotLayer(kernel::Program& program);
// The legend on rows 21 and 22 (colours, the MUF's formula and steps).
// Both draw the menu's frame again (row 22's cells reach it).
void printSpotLegend(kernel::Program& program);
void clearSpotLegend(kernel::Program& program);

}  // namespace ui
