// F1, isoflection loci: the paired loci of equal field angle around a scatterer.
#pragma once

#include "kernel/Program.h"

namespace features {

// The partners of the user's own location.
constexpr int partnerColour = 15;

// Ends at the menu (ReturnToMenu), however it ends.
[[noreturn]] void plotIsoflectionLoci(kernel::Program& program);

}  // namespace features
