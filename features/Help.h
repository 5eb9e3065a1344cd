// The help page: the keys, what the colours of each analysis mean, the
// scattering height and the data files in use, shown over the whole screen.
#pragma once

#include <string>

#include "kernel/Program.h"

namespace features {

// F9 starts the help page (a function key the page itself ends on).
constexpr int helpFunctionKey = 9;

// Draws the help page over the whole screen: the keys and legends of the
// program's features, in table order (what was there is lost: the
// caller keeps it). `mapFile` and `dipFile` are the data files as found.
void drawHelpPage(kernel::Program& program, const std::string& mapFile, const std::string& dipFile);

// F9, and ? or H at the menu: shows the help page until a key is pressed,
// then puts back exactly the screen that was there (pixels, text, cursor,
// colours, view). A handler like the others: whatever it interrupted goes on
// unchanged afterwards. A function key ends the page and is then acted on as
// usual; F9 itself only ends it.
void showHelp(kernel::Program& program);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature helpEntry();  // F9, and ? or H at the menu

}  // namespace features
