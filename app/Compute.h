// The command-line mode that computes without a screen:
//   quorvane fai GRID1 GRID2 | loci GRID | au GRID [--k K]
//   [--format text|csv|geojson|kml] [--height KM] [--field M] [--epoch Y]
//   [MAP | --frame N,S,W,E | --centre GRID [--span DEG] | --region NAME]
// The analysis runs as the screen runs it (the same program, headless, its
// grid squares typed, on the same map or frame) and what it drew is printed
// to standard output.
#pragma once

#include <string>
#include <vector>

namespace app {

// The message refusing a --format value of the commands without a screen
// (text, csv, geojson and kml are taken); empty for one of them.
std::string formatRefusal(const std::string& format);

// True when the first argument names a computation (fai, loci, au).
bool isComputeCommand(int argc, char** argv);

// Runs it; returns the exit status (0 done, 1 a data file missing or invalid,
// 2 a usage error, a grid square that is not one, a height other than
// 90, 100, 110 or 120 km or a frame that is not one, 3 when standard output
// was closed at start or could not be written). A reader of standard output
// that leaves early (`| head`) ends it as SIGPIPE does, without a message.
int runCompute(int argc, char** argv);

}  // namespace app
