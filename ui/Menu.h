// The main menu in the bottom three text rows and the status line on row 1.
#pragma once

#include <string>

#include "kernel/Program.h"

namespace ui {

// The menu texts of the program's features and their frame in colour 3; the
// map view is set again.
void drawMainMenu(kernel::Program& program);
// "Scattering height: ### km" at row 1, column 55, in the current colours.
void printStatusLine(kernel::Program& program);
// The field model and its epoch ("WMM 2026.0", "Dip table") at row 1,
// column 43, between the pointer read-out and the scattering height.
void printFieldModelLabel(kernel::Program& program);
// "kybd" at row 20, column 76.
void showKeyboardMark(kernel::Program& program);
// "live" at row 20, column 71 while live mode is on, four blanks otherwise.
void showLiveMark(kernel::Program& program);
// "shade" on row 20 while G's loss shading is on.
void showShadeMark(kernel::Program& program);
// `question` on row 20 (the prompt rows cleared first), then waits for a
// key: true for Y, false for N, Esc, Enter or any other key.
bool askYesNo(kernel::Program& program, const std::string& question);
// The menu's re-entry point: status line, menu, no analysis running.
void enterMenu(kernel::Program& program);

}  // namespace ui
