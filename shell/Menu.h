// The main menu in the bottom three text rows, the status line, the key loop
// and the scattering-height key.
#pragma once

#include "shell/Program.h"

namespace shell {

// The nine menu texts and their frame in colour 3; the map view is set again.
void drawMainMenu(Program& program);
// "Scattering height: ### km" at row 1, column 55, in the current colours.
void printStatusLine(Program& program);
// The field model and its epoch ("WMM 2026.0", "Dip table") at row 1,
// column 43, between the pointer read-out and the scattering height.
void printFieldModelLabel(Program& program);
// M at the menu: the other field model, its label shown from then on.
void toggleFieldModel(Program& program);
// "kybd" at row 20, column 76.
void showKeyboardMark(Program& program);
// The menu's re-entry point: status line, menu, no analysis running.
void enterMenu(Program& program);
// The key loop at the menu: Q ends the program, K switches typed and clicked
// entry, M switches the field model, ? and H show the help page; every other
// key is ignored. Never returns.
[[noreturn]] void keyLoop(Program& program);
// F8: the next scattering height (110, 120, 90, 100, ...), then resume.
void adjustScatteringHeight(Program& program);

}  // namespace shell
