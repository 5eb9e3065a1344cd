// The map view: the map rectangle (20, 14)-(619, 262) drawn in geographic
// coordinates (x = east longitude, y = latitude, north up), the station
// marker, the prompt rows below the map and the F5 handler.
#pragma once

#include "platform/Screen.h"
#include "shell/Program.h"

namespace map {

// Viewport on the map rectangle, world window on the map's edges.
void setMapView(shell::Program& program);
// Draws the map picture over the map rectangle (Copy: the bare map; And: the
// drawing keeps only the colour bits it shares with the map), then sets the view.
void drawMap(shell::Program& program, platform::PutMode mode);
// A dot and a circle of 0.3 degrees of longitude at (latitude, longitude), map form.
void drawMarker(shell::Program& program, float latitude, float longitude, int colour);
// Blanks text rows 20 to 25 (the menu too) and shows "kybd" again in keyboard mode.
void clearPromptRows(shell::Program& program);
// F5: the bare map, the user's marker, the menu; then back to the menu.
[[noreturn]] void clearMap(shell::Program& program);

}  // namespace map
