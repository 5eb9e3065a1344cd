// F6: the map area of the screen saved as a 16-colour PCX picture.
#pragma once

#include "kernel/Program.h"

namespace features {

void exportPicture(kernel::Program& program);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature pcxExportEntry();  // F6, the PCX picture

}  // namespace features
