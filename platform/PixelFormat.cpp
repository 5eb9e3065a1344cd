/*
 * Turns the sixteen colours of display::palette into 32-bit pixels in either layout, so that
 * colourPixels can turn each colour number into a pixel with one table lookup.
 */
#include "platform/PixelFormat.h"

#include <cstring>

#include "display/Screen.h"

namespace platform {

PaletteWords paletteWords(PixelLayout layout) {
    PaletteWords words{};
    for (std::size_t k = 0; k < words.size(); ++k) {
        const display::Rgb& c = display::palette[k];
        if (layout == PixelLayout::Xrgb8888) {
            // Packed as a number, so byte order does not matter: red 0x12, green 0x34, blue 0x56
            // give 0xFF123456.
            words[k] = 0xFF000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
        } else {
            // Bytes in memory order, whatever the machine's byte order.
            const std::uint8_t bytes[4] = {c.red, c.green, c.blue, 0xFF};
            std::memcpy(&words[k], bytes, sizeof bytes);
        }
    }
    return words;
}

}  // namespace platform
