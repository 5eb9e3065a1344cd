// The help page: the keys, what the colours of each analysis mean, the
// scattering height and the data files in use, shown over the whole screen.
#pragma once

#include <string>
#include <vector>

#include "shell/Program.h"

namespace shell {

// One key of the help page's key list, in the order shown (two columns,
// filled top to bottom). A key added to the program gets one entry here.
struct HelpKey {
    const char* key;
    const char* what;
};
const std::vector<HelpKey>& helpKeys();

// Draws the help page over the whole screen (what was there is lost: the
// caller keeps it). `mapFile` and `dipFile` are the data files as found.
void drawHelpPage(Program& program, const std::string& mapFile, const std::string& dipFile);

// F9, and ? or H at the menu: shows the help page until a key is pressed,
// then puts back exactly the screen that was there (pixels, text, cursor,
// colours, view). A handler like the others: whatever it interrupted goes on
// unchanged afterwards. A function key ends the page and is then acted on as
// usual; F9 itself only ends it.
void showHelp(Program& program);

}  // namespace shell
