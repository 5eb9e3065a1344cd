// The map view: the map rectangle (20, 14)-(619, 262) drawn in geographic
// coordinates (x = east longitude, y = latitude, north up), the station
// marker and the prompt rows below the map.
#pragma once

#include "display/Screen.h"
#include "kernel/Program.h"

namespace ui {

// Viewport on the map rectangle, world window on the map's edges.
void setMapView(kernel::Program& program);
// Draws the map picture over the map rectangle (Copy: the bare map; And: the
// drawing keeps only the colour bits it shares with the map), then sets the view.
void drawMap(kernel::Program& program, display::PutMode mode);
// A dot and a circle of 0.3 degrees of longitude at (latitude, longitude), map form.
void drawMarker(kernel::Program& program, float latitude, float longitude, int colour);
// Blanks text rows 20 to 25 (the menu too) and shows "kybd" again in keyboard mode.
void clearPromptRows(kernel::Program& program);

}  // namespace ui
