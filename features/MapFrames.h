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
// S: asks for a name and writes the frame's map as NAME.esp in the working
// folder, which `quorvane NAME` opens.
[[noreturn]] void saveFrame(kernel::Program& program);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature zoomInEntry();  // + (= and Page Up too)
kernel::Feature zoomOutEntry();  // - (Page Down too)
kernel::Feature panNorthEntry();  // the up arrow; its line stands for all four
kernel::Feature panSouthEntry();  // the down arrow
kernel::Feature panWestEntry();  // the left arrow
kernel::Feature panEastEntry();  // the right arrow
kernel::Feature homeEntry();  // Home
kernel::Feature saveFrameEntry();  // W, the map written as a file

}  // namespace features
