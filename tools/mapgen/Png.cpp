/*
 * Encodes a map raster as an in-memory, paletted, 8-bit PNG through libpng. The raster's colour
 * numbers go straight into the image bytes and index the 16-entry palette. The write callback
 * appends each chunk libpng hands it to a byte vector. Each raster pixel is repeated scaleX times
 * across and each raster row scaleY times down. A libpng error jumps back to the setjmp point,
 * where the writer is freed and an exception is thrown.
 */
#include "mapgen/Png.h"

#include <png.h>

#include <stdexcept>

namespace mapgen {

// Row k holds the red, green and blue of colour number k; encodePng copies all 16 into the PNG
// palette.
const std::uint8_t paletteRgb[16][3] = {
    {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 170, 0}, {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

namespace {

// libpng's write callback: the I/O pointer is the vector that png_set_write_fn registered, and
// each chunk is appended to it.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered outside the vector, so flushing has nothing to do.
void noFlush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> encodePng(const Raster& raster, int scaleX, int scaleY) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) throw std::runtime_error("libpng: cannot create a writer");
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this setjmp; the second return lands here, frees
    // the writer and turns the error into an exception.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng: encoding failed");
    }
    // For the 600 x 249 map of the usage text at 2 x 3, the image is 1200 x 747 pixels.
    const int width = mapWidth * scaleX, height = mapHeight * scaleY;
    png_set_write_fn(png, &out, appendBytes, noFlush);
    // With bit depth 8 and a palette, each byte of a row is one colour number, so raster values
    // need no packing.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int k = 0; k < 16; ++k) palette[k] = {paletteRgb[k][0], paletteRgb[k][1], paletteRgb[k][2]};
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(width));
    // Each output row is built once per raster row, with every pixel repeated scaleX times, and
    // then written scaleY times.
    for (int r = 0; r < mapHeight; ++r) {
        for (int c = 0; c < mapWidth; ++c)
            for (int s = 0; s < scaleX; ++s) row[static_cast<std::size_t>(c * scaleX + s)] = raster.at(c, r);
        for (int s = 0; s < scaleY; ++s) png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace mapgen
