// G: F2 shades the expected echo loss of every pixel in reach of both
// stations (exact field model).
#pragma once

#include "kernel/Feature.h"
#include "kernel/Program.h"

namespace features {

void toggleLossShading(kernel::Program& program);
kernel::Feature lossShadingEntry();

}  // namespace features
