/*
 * Writes the screen, or any picture of 16-colour numbers, as an 8-bit palette PNG through libpng,
 * and writes the screen's text rows as UTF-8 lines. Both writers go through writeReplacing. It
 * gives base::writeOutputFile a body that wraps a duplicate of the file's descriptor in a stdio
 * stream, so that libpng and fwrite can write to it. A failure in the body, the flush or the close
 * becomes an errno value. The partial file is then removed, and the error text names the file.
 */
#include "display/Png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <unistd.h>

#include <array>

#include "base/Files.h"

namespace display {

namespace {

// Writes by the one output-file policy (base/Files.h) through a stdio
// stream; a failed write leaves no partial file under the name.
template <typename WriteBody>
bool writeReplacing(const std::string& path, std::string& error, const char* mode, WriteBody body) {
    const int failure = base::writeOutputFile(path, base::OnFailure::RemovePartial, [&](int fd) {
        // The stream gets a descriptor of its own because fclose closes the one it wraps; the
        // original stays for writeOutputFile to close.
        const int own = ::dup(fd);
        std::FILE* file = own < 0 ? nullptr : ::fdopen(own, mode);
        if (file == nullptr) {
            const int why = errno;
            if (own >= 0) ::close(own);
            return why;
        }
        // errno is cleared first so that a nonzero value afterwards comes from the body, the flush
        // or the close.
        errno = 0;
        bool ok = body(file);
        if (std::fflush(file) != 0) ok = false;
        int why = errno;
        if (std::fclose(file) != 0) {
            ok = false;
            if (why == 0) why = errno;
        }
        // A failure that set no errno, such as a libpng error, is reported as EIO.
        return ok ? 0 : (why != 0 ? why : EIO);
    });
    if (failure != 0) error = base::printableExcerpt(path, 200) + ": " + base::writeErrorText(failure);
    return failure == 0;
}

// libpng's own handlers print "libpng error: ..." on standard error; the
// program reports the failure itself, once, with the file's name.
extern "C" void pngErrorQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped; errors jump back to the setjmp in writeIndexedPng.
extern "C" void pngWarningQuietly(png_structp, png_const_charp) {}

}  // namespace

// The screen's pixels are copied into a vector so that the one indexed writer serves both callers.
bool writeScreenPng(const Screen& screen, const std::string& path, std::string& error) {
    return writeIndexedPng(path, screenWidthPx, screenHeightPx,
                           std::vector<std::uint8_t>(screen.pixels.begin(), screen.pixels.end()), error);
}

bool writeIndexedPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels,
                     std::string& error) {
    // The pixel count must equal width times height. For example, a 640 x 350 picture needs
    // 224,000 bytes, and anything else writes nothing.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        error = base::printableExcerpt(path, 200) + ": no picture to write";
        return false;
    }
    return writeReplacing(path, error, "wb", [&](std::FILE* file) {
        std::array<png_color, 16> colours{};
        for (std::size_t k = 0; k < palette.size(); ++k) {
            colours[k] = png_color{palette[k].red, palette[k].green, palette[k].blue};
        }
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorQuietly, pngWarningQuietly);
        if (png == nullptr) return false;
        png_infop info = png_create_info_struct(png);
        // After any later libpng error, pngErrorQuietly longjmps back here, the structs are freed
        // and the body returns false.
        if (info == nullptr || setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_init_io(png, file);
        // At depth 8 each pixel is one byte, so every row is passed straight from `pixels`.
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            // Row y starts at y times width in the row-major pixels.
            png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)]));
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return true;
    });
}

// Each text row becomes a UTF-8 line ending in a newline, and a short fwrite fails the whole
// write.
bool writeScreenText(const Screen& screen, const std::string& path, std::string& error) {
    return writeReplacing(path, error, "wb", [&](std::FILE* file) {
        for (int row = 1; row <= textRows; ++row) {
            const std::string line = textRowUtf8(screen, row) + "\n";
            if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) return false;
        }
        return true;
    });
}

}  // namespace display
