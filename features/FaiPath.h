// F2, FAI path analysis: the common scatter points of two stations, then bearings to clicked scatterers.
#pragma once

#include "kernel/Program.h"
#include "ui/LocationEntry.h"

namespace features {

// The live preview of the second station's pick: the scatter area that
// state.stations[0] and a second station at `at` share, drawn as the search
// after the pick draws it ("No solution." on row 22 when there is none).
void drawFaiAreaFor(kernel::Program& program, const ui::EntryResult& at);

// Ends at the menu (ReturnToMenu), however it ends.
[[noreturn]] void analyseFaiPath(kernel::Program& program);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature faiPathEntry();  // F2, FAI path analysis

}  // namespace features
