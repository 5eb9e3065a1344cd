/*
 * The text is formatted through base::formatUsing first and printed in one printText call, before
 * any newLine.
 */
#include "display/PrintFormatted.h"

namespace display {

void printFormatted(Screen& screen, std::string_view format, const std::vector<base::FormatValue>& values, bool stay) {
    printText(screen, base::formatUsing(format, values));
    if (!stay) newLine(screen);
}

}  // namespace display
