// F2, FAI path analysis: the common scatter points of two stations, then bearings to clicked scatterers.
#pragma once

#include "shell/Program.h"

namespace analyses {

void analyseFaiPath(shell::Program& program);

}  // namespace analyses
