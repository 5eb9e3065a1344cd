/*
 * Writes the screen model to a file, either as an indexed PNG of its colour numbers or as its text
 * rows in UTF-8. Both go through writeReplacing, whose body writes into NAME.part. Only a file
 * that was written, flushed and closed is renamed onto NAME. On failure, `error` holds the path
 * and a system message, and the temporary file is removed.
 */
#include "platform/Png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <array>

namespace platform {

namespace {

// Writes through a temporary name and renames it, so that a failed write
// never leaves a partial file under the name asked for.
template <typename WriteBody>
bool writeReplacing(const std::string& path, std::string& error, const char* mode, WriteBody body) {
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), mode);
    if (file == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = body(file);
    if (std::fflush(file) != 0) ok = false;
    // The errno from the body or fflush is kept before fclose can change it; if none was set, the
    // message reports EIO.
    const int savedErrno = errno;
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        error = path + ": " + std::strerror(savedErrno != 0 ? savedErrno : EIO);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool writeScreenPng(const Screen& screen, const std::string& path, std::string& error) {
    return writeReplacing(path, error, "wb", [&](std::FILE* file) {
        std::array<png_color, 16> colours{};
        for (std::size_t k = 0; k < palette.size(); ++k) {
            colours[k] = png_color{palette[k].red, palette[k].green, palette[k].blue};
        }
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png == nullptr) return false;
        png_infop info = png_create_info_struct(png);
        // libpng reports an error by jumping back here, and then the structs are destroyed and the
        // body returns false.
        if (info == nullptr || setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_init_io(png, file);
        // Bit depth 8 gives one byte per pixel, so each colour number of the screen is used as its
        // palette index.
        png_set_IHDR(png, info, screenWidthPx, screenHeightPx, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        png_write_info(png, info);
        for (int y = 0; y < screenHeightPx; ++y) {
            // Row y starts at y * screenWidthPx. png_write_row takes a non-const pointer, hence
            // the const_cast.
            png_write_row(png, const_cast<png_bytep>(&screen.pixels[static_cast<std::size_t>(y) * screenWidthPx]));
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return true;
    });
}

bool writeScreenText(const Screen& screen, const std::string& path, std::string& error) {
    return writeReplacing(path, error, "wb", [&](std::FILE* file) {
        // A short fwrite makes the body return false, so the file under `path` is left as it was.
        for (int row = 1; row <= textRows; ++row) {
            const std::string line = textRowUtf8(screen, row) + "\n";
            if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) return false;
        }
        return true;
    });
}

}  // namespace platform
