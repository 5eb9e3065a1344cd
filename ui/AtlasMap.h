// Maps made from the world atlas (map/Atlas.h, map/Rasterise.h): the frame
// asked for at start, and the new frames of zoom and pan.
#pragma once

#include <string>

#include "kernel/Program.h"
#include "map/Rasterise.h"

namespace ui {

// Reads data/world.atlas (found like every data file) into the state unless
// it is there already. False with a one-line reason when it is missing or damaged.
bool ensureAtlas(kernel::Program& program, std::string& error);

// Makes the map of `rect` from the atlas in the state and makes it the
// program's map (frame, picture, view). The field model follows the frame
// unless the command line chose one: the dip table where the whole frame
// lies inside the table's area, the exact model elsewhere.
void useAtlasFrame(kernel::Program& program, const map::MapRect& rect);

// Makes the azimuthal view about (latitudeDeg, longitudeDeg), map form, with
// its rim `radiusKm` away, from the atlas in the state (read first) and shows
// it (picture, view): the frame's picture is kept for leaving it. The values
// must pass map::checkAzimuthal. False with a one-line reason when the atlas
// cannot be read. The field model is the exact one unless the command line
// chose one (the disc reaches beyond the dip table's area).
bool useAzimuthalView(kernel::Program& program, double latitudeDeg, double longitudeDeg, double radiusKm,
                      std::string& error);
// Back to the frame's own view and picture.
void leaveAzimuthalView(kernel::Program& program);

// Where the dip table has values: 10 N to 65 N, 135 W to 55 W.
bool dipTableCoversFrame(const map::MapRect& rect);

}  // namespace ui
