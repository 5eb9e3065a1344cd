// The fixed 8 x 14 font, one glyph per code page 437 byte: 14 rows of 8
// pixels, the leftmost pixel in the most significant bit. Generated at build
// time from the console font installed by Debian's console-setup-linux.
#pragma once

#include <array>
#include <cstdint>

namespace display {

extern const std::array<std::array<std::uint8_t, 14>, 256> fontGlyphs;

}  // namespace display
