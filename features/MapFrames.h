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

}  // namespace features
