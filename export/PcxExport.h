// F6: the map area of the screen saved as a 16-colour PCX picture.
#pragma once

#include "shell/Program.h"

namespace exporting {

void exportPicture(shell::Program& program);

}  // namespace exporting
