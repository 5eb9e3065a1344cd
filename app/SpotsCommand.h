// The command-line mode that reads spots without a screen:
//   quorvane spots FILE|- [--format text|csv|geojson|kml] [--from GRID] [--k K] [--hf]
// FILE holds cluster or RBN lines, or an ADIF log (.adi or .adx, known by
// its content); each spot is written to standard output with its band,
// squares, class, heading and time, and what was not read is counted on
// standard error.
#pragma once

namespace app {

// True when the first argument is "spots".
bool isSpotsCommand(int argc, char** argv);

// Runs it; returns the exit status (0 done, 1 the file could not be read or
// is larger than the bound, 2 a usage error or a bad value, 3 standard
// output closed at start or not written).
int runSpotsCommand(int argc, char** argv);

}  // namespace app
