// The screen's colour numbers as the 32-bit pixels a front end hands on:
// the window's XRGB8888 words (0xFFRRGGBB, the unused byte set) or the
// canvas's RGBA bytes (red, green, blue, 255 in memory order). Only the low
// four bits of a colour number count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

enum class PixelLayout { Xrgb8888, RgbaBytes };

using PaletteWords = std::array<std::uint32_t, 16>;

// display::palette in `layout`.
PaletteWords paletteWords(PixelLayout layout);

// `count` colour numbers into as many pixels.
inline void colourPixels(const std::uint8_t* colours, std::size_t count, const PaletteWords& words, std::uint32_t* pixels) {
    for (std::size_t k = 0; k < count; ++k) pixels[k] = words[colours[k] & 0x0F];
}

}  // namespace platform
