// Zoom and pan at the menu, Home, and saving the frame as a map file. A new
// frame is made from the world atlas at once; what was drawn is cleared as
// F5 does.
#pragma once

#include "kernel/Program.h"

namespace features {

[[noreturn]] void zoomIn(kernel::Program& program);   // + = Page Up: half the frame, about the pointer
[[noreturn]] void zoomOut(kernel::Program& program);  // - Page Down: twice the frame
[[noreturn]] void panWest(kernel::Program& program);  // the arrows: a quarter of the frame
[[noreturn]] void panEast(kernel::Program& program);
[[noreturn]] void panNorth(kernel::Program& program);
[[noreturn]] void panSouth(kernel::Program& program);
[[noreturn]] void goHome(kernel::Program& program);   // Home: the start frame and its map
// V: the azimuthal view about the user's location (asked for when not set),
// at the radius it had last (5,000 km at first), or back to the frame. In the
// azimuthal view zoom halves or doubles the radius (500 to 20,000 km) and the
// arrows are refused with a message.
[[noreturn]] void switchView(kernel::Program& program);
// W: asks for a name and writes the frame's map as NAME.esp in the working
// folder, then names its full path and the command that opens it. A name
// starting with -, or a bundled map's, a region's or a map's of another data
// folder (which the saved file would hide) is refused; a file of that name
// here is replaced only when the user answers Y (a script never replaces it).
// A refusal is kept in state.mapSaveFailure. In the browser the map is
// offered as a download.
[[noreturn]] void saveFrame(kernel::Program& program);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature switchViewEntry();  // V
kernel::Feature zoomInEntry();  // + (= and Page Up too)
kernel::Feature zoomOutEntry();  // - (Page Down too)
kernel::Feature panNorthEntry();  // the up arrow; its line stands for all four
kernel::Feature panSouthEntry();  // the down arrow
kernel::Feature panWestEntry();  // the left arrow
kernel::Feature panEastEntry();  // the right arrow
kernel::Feature homeEntry();  // Home
kernel::Feature saveFrameEntry();  // W, the map written as a file

}  // namespace features
