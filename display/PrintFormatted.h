// Printing through the format language (base/Format.h) at the screen's cursor.
#pragma once

#include <string_view>
#include <vector>

#include "base/Format.h"
#include "display/Screen.h"

namespace display {

// Prints the values through the format at the cursor. With `stay` the cursor
// stays behind the output, else it moves to the next row.
void printFormatted(Screen& screen, std::string_view format, const std::vector<base::FormatValue>& values, bool stay);

}  // namespace display
