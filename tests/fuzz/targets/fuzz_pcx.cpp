// The PCX encoder: a screen painted from the input, every row encoded and the
// whole picture decoded again, which must give back the screen's pixels.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/Pcx.h"
#include "display/Screen.h"
#include "tests/export/PcxDecode.h"
#include "tests/fuzz/targets/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input in(data, size);
    // A rectangle of the screen, then its pixels: runs of colours from the input.
    const int x1 = in.byte() % 64 * 10;
    const int y1 = in.byte() % 175 * 2;
    const int x2 = x1 + in.byte() % (640 - x1);
    const int y2 = y1 + in.byte() % (350 - y1) % 40;
    display::Screen screen;
    for (int y = y1, x = x1; y <= y2 && !in.empty();) {
        const std::uint8_t cell = in.byte();
        for (int k = 0; k <= (cell >> 4) * 3 && y <= y2; ++k) {
            screen.pixels[static_cast<std::size_t>(y) * display::screenWidthPx + x] = cell & 0x0F;
            if (++x > x2) x = x1, ++y;
        }
    }
    const auto header = formats::pcxHeader(x1, y1, x2, y2);
    std::vector<std::uint8_t> file(header.begin(), header.end());
    const int words = formats::rowBufferWords(x1, x2);
    for (int y = y1; y <= y2; ++y) {
        const display::Image row = display::getImage(screen, x1, y, x2, y);
        formats::encodePcxRow(row.bytes, words, file);
    }
    const pcxtest::DecodedPcx decoded = pcxtest::decodePcx(file);
    if (!decoded.error.empty()) std::abort();
    if (decoded.width != x2 - x1 + 1 || decoded.height != y2 - y1 + 1) std::abort();
    if (!pcxtest::compareWithScreen(decoded, screen, x1, y1).empty()) std::abort();
    return 0;
}
