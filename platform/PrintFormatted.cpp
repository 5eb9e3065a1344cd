/*
 * Prints values formatted after `format` at the cursor, then starts a new line unless `stay` is
 * set.
 */
#include "platform/Format.h"
#include "platform/Screen.h"

namespace platform {

void printFormatted(Screen& screen, std::string_view format, const std::vector<FormatValue>& values, bool stay) {
    printText(screen, formatUsing(format, values));
    if (!stay) newLine(screen);
}

}  // namespace platform
