// The map a run is to show, as the command line names it: a map file or a
// region by name, or a frame made from the world atlas (--frame N,S,W,E,
// --centre GRID [--span DEGREES], --region NAME). The window, the script
// runner and the command-line computations take the same choices.
#pragma once

#include <string>

#include "kernel/Program.h"

namespace app {

struct MapChoice {
    std::string mapName;  // MAP: a map file's name or path, or a region's name
    std::string frame, centre, span, region;
};

// The bundled map names and the regions, for messages about an unknown map.
std::string knownMaps();

// Turns the choice into the map request, reading the atlas for a frame or a
// region (a region's name is then taken off choice.mapName; --region with
// the name of a map file the lookup finds, a bundled map's, is moved to
// choice.mapName and opens that map). False with a
// one-line message for bad input or a missing or damaged atlas; an unknown
// map name is no error here (the program says so on its screen).
bool resolveMapChoice(MapChoice& choice, kernel::MapRequest& request, std::string& error);

// --azimuthal [GRID] and --radius KM into the request: the grid square's
// centre and the radius checked (map::checkAzimuthal). False with a one-line
// message for a centre that is not a grid square, a pole, a radius that is
// not a number of km from 500 to 20000, or --radius without --azimuthal.
bool resolveAzimuthal(bool azimuthal, const std::string& centre, const std::string& radius,
                      kernel::MapRequest& request, std::string& error);

}  // namespace app
