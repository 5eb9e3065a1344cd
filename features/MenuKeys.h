// The small handlers behind the menu's own keys: F5 clears the map, F8
// changes the scattering height, F10 and Q end, K switches the entry mode,
// M the field model.
#pragma once

#include "kernel/Program.h"

namespace features {

// F5: the bare map, the user's marker, the menu; then back to the menu.
[[noreturn]] void clearMap(kernel::Program& program);
// F8: the next scattering height (110, 120, 90, 100, ...), then resume.
void adjustScatteringHeight(kernel::Program& program);
// F10: stops a running analysis (it notices at its next check), or ends the program.
void endKeyHandler(kernel::Program& program);
// Q at the menu: ends the program.
// Q at the menu (and F10 there): ends the program. In a window or page
// (Platform::asksBeforeQuit) with a drawing F6, E or Ctrl+S has not saved, asks first;
// any answer but Y returns to the menu.
[[noreturn]] void endProgram(kernel::Program& program);

// Whether the map holds a drawing that F6, E or Ctrl+S has not saved since it was drawn.
bool drawingUnsaved(const kernel::ProgramState& state);
// K at the menu: typed grid squares ("kybd") or mouse clicks.
void toggleEntryMode(kernel::Program& program);
// M at the menu: the other field model, its label shown from then on.
void toggleFieldModel(kernel::Program& program);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature clearMapEntry();  // F5, clear the map
kernel::Feature scatteringHeightEntry();  // F8, the scattering height
kernel::Feature endKeyEntry();  // F10: stop an analysis, end a feature, or at the menu the program
kernel::Feature quitEntry();  // Q at the menu (F10's line names it)
kernel::Feature entryModeEntry();  // K, typed squares or clicks
kernel::Feature fieldModelEntry();  // M, the field model

}  // namespace features
