// F6: the map area of the screen saved as a 16-colour PCX picture.
#pragma once

#include "kernel/Program.h"

namespace features {

void exportPicture(kernel::Program& program);

}  // namespace features
