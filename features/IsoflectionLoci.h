// F1, isoflection loci: the paired loci of equal field angle around a scatterer.
#pragma once

#include "kernel/Program.h"
#include "ui/LocationEntry.h"

namespace features {

// The partners of the user's own location.
constexpr int partnerColour = 15;

// What F1 draws for a scatterer at `at`: the loci and the user location's
// partners (the live preview of the scatterer's pick, and the analysis
// after it). Ends at the menu when F10 stopped it between two pairs.
void drawIsoflectionLoci(kernel::Program& program, const ui::EntryResult& at);

// Ends at the menu (ReturnToMenu), however it ends.
[[noreturn]] void plotIsoflectionLoci(kernel::Program& program);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature isoflectionLociEntry();  // F1, isoflection loci

}  // namespace features
