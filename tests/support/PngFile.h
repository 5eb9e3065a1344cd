// Reading back the PNG pictures the program writes (screenshots, exports),
// as RGB bytes and as the palette colours of the screen.
#pragma once

#include <png.h>

#include <cstddef>
#include <filesystem>
#include <utility>
#include <vector>

#include "display/Screen.h"

namespace testsupport {

struct RgbPicture {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;  // three bytes a pixel, row by row

    bool empty() const { return rgb.empty(); }
    // The pixel as 0xRRGGBB; -1 outside the picture.
    long rgbAt(int x, int y) const {
        if (x < 0 || y < 0 || unsigned(x) >= width || unsigned(y) >= height) return -1;
        const unsigned char* at = &rgb[(std::size_t(y) * width + std::size_t(x)) * 3];
        return (long(at[0]) << 16) | (long(at[1]) << 8) | long(at[2]);
    }
    // The palette colour number of the pixel; -1 outside the picture or when no colour matches.
    int paletteColourAt(int x, int y) const {
        const long value = rgbAt(x, y);
        for (int k = 0; k < 16 && value >= 0; ++k) {
            const display::Rgb& c = display::palette[k];
            if (value == ((long(c.red) << 16) | (long(c.green) << 8) | long(c.blue))) return k;
        }
        return -1;
    }
};

// Empty when the file cannot be read as a PNG.
inline RgbPicture readPng(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    return RgbPicture{image.width, image.height, std::move(rgb)};
}

}  // namespace testsupport
