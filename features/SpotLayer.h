// O at the menu: the spot layer on the map and off again (D shows the spot
// page). While it is on, the key loop places the spots that come and draws
// them.
#pragma once

#include "kernel/Program.h"

namespace features {

void toggleSpotLayer(kernel::Program& program);
// The key loop's hook: takes what the placer placed, asks for the spots
// that came, and draws the layer again when something changed (a spot, a
// placement, the minute, the map's conditions).
void refreshSpotLayer(kernel::Program& program);

kernel::Feature spotLayerEntry();

}  // namespace features
