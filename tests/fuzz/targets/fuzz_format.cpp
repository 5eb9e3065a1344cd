// The format language of printed results: any format with any numbers and
// texts, formatted and printed on the screen at any cursor position.
#include <cstdint>
#include <string>
#include <vector>

#include "display/PrintFormatted.h"
#include "display/Screen.h"
#include "tests/fuzz/targets/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input in(data, size);
    const std::string format = in.text(120);
    std::vector<base::FormatValue> values;
    for (int n = in.byte() % 6; n > 0 && !in.empty(); --n) {
        if (in.byte() % 3 == 0) values.emplace_back(in.text(40));
        else if (in.byte() % 2 == 0) values.emplace_back(static_cast<double>(in.anyFloat()));
        else values.emplace_back(in.take<double>());
    }
    (void)base::formatUsing(format, values);
    display::Screen screen;
    display::setTextPosition(screen, 1 + in.byte() % 25, 1 + in.byte() % 80);
    display::printFormatted(screen, format, values, in.byte() % 2 == 0);
    return 0;
}
