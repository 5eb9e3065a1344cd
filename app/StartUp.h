// Start-up and the run as a whole.
#pragma once

#include "kernel/Program.h"

namespace app {

// Sets the state, shows the title while timing the machine and reading the
// map, switches to graphics, draws the map and reads the dip table.
void startUp(kernel::Program& program);

// The map file named by the command tail ("map.esp" without one): refused
// with "Invalid map file." when it is not a map, reported when missing.
void loadMapFile(kernel::Program& program);
// "magdipv2.dat": reported when missing or too short.
void loadDipTable(kernel::Program& program);

// Start-up, then the menu and its handlers until the program ends. Returns
// the exit status: 0 after Q or F10, non-zero after a missing data file or
// an invalid map.
int runProgram(kernel::Program& program);

}  // namespace app
