// The map file encoder lives in the program's map layer (map/MapEncode.h):
// the program saves its frames with it too.
#pragma once

#include "map/MapEncode.h"
#include "mapgen/Render.h"
