// F1, isoflection loci: the paired loci of equal field angle around a scatterer.
#pragma once

#include "shell/Program.h"

namespace analyses {

void plotIsoflectionLoci(shell::Program& program);

}  // namespace analyses
