// Makes the program's desktop icon from its own drawing: the FAI path from
// FN31PR to EM79UT over the bundled map, run in-process on the headless front
// end, a square of the map around the marks, scaled to each size asked.
//
//   quorvane-icons DATA_DIR OUTPUT_DIR SIZE...
// writes OUTPUT_DIR/SIZExSIZE/apps/quorvane.png (the hicolor theme layout).
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "display/Screen.h"
#include "platform/headless/ScriptPlatform.h"
#include "kernel/Program.h"
#include "app/StartUp.h"

namespace {

// The square of the screen the icon shows (screen pixels): the Great Lakes
// and the east coast with the marks of the analysis; for the small sizes a
// closer square around the marks, so that they still show.
struct Crop {
    int left, top, side;
};
constexpr Crop wideCrop{300, 18, 240};
constexpr Crop closeCrop{380, 70, 120};
constexpr int largestCloseSize = 64;

constexpr const char* script =
    "key k\n"
    "key F2\n"
    "type FN31PR\n"
    "enter\n"
    "type EM79UT\n"
    "enter\n";

struct Rgb {
    double red = 0, green = 0, blue = 0;
};

Rgb screenColour(const display::Screen& screen, int x, int y) {
    const display::Rgb& c = display::palette[screen.pixel(x, y) & 15];
    return Rgb{static_cast<double>(c.red), static_cast<double>(c.green), static_cast<double>(c.blue)};
}

// Each icon pixel is the mean of the screen pixels its area covers (at least one).
std::vector<png_byte> scaled(const display::Screen& screen, int size) {
    const Crop crop = size <= largestCloseSize ? closeCrop : wideCrop;
    const int cropLeft = crop.left, cropTop = crop.top, cropSide = crop.side;
    std::vector<png_byte> rgb(static_cast<std::size_t>(size) * size * 3);
    for (int j = 0; j < size; ++j) {
        const int y0 = cropTop + j * cropSide / size;
        const int y1 = std::max(y0 + 1, cropTop + (j + 1) * cropSide / size);
        for (int i = 0; i < size; ++i) {
            const int x0 = cropLeft + i * cropSide / size;
            const int x1 = std::max(x0 + 1, cropLeft + (i + 1) * cropSide / size);
            Rgb sum;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const Rgb c = screenColour(screen, x, y);
                    sum.red += c.red;
                    sum.green += c.green;
                    sum.blue += c.blue;
                }
            }
            const double count = static_cast<double>((x1 - x0) * (y1 - y0));
            const std::size_t at = (static_cast<std::size_t>(j) * size + i) * 3;
            rgb[at] = static_cast<png_byte>(sum.red / count + 0.5);
            rgb[at + 1] = static_cast<png_byte>(sum.green / count + 0.5);
            rgb[at + 2] = static_cast<png_byte>(sum.blue / count + 0.5);
        }
    }
    return rgb;
}

bool writePng(const std::string& path, const std::vector<png_byte>& rgb, int size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    bool ok = info != nullptr;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < size; ++y) {
            png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * size * 3);
        }
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: quorvane-icons DATA_DIR OUTPUT_DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path output = std::filesystem::absolute(argv[2]);
    const auto parsed = platform::parseScript(script, "icon");
    // With a mouse, as a user at the window: "k" switches to typed grid squares.
    platform::ScriptPlatform io(parsed.commands, platform::ScriptOptions{true, 0});
    io.dataFolders = {std::filesystem::absolute(argv[1]).string()};
    kernel::Program program(io);
    const int status = app::runProgram(program);
    if (status != 0) {
        std::fprintf(stderr, "quorvane-icons: the drawing failed (status %d)\n", status);
        return 1;
    }
    for (int k = 3; k < argc; ++k) {
        const int size = std::atoi(argv[k]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "quorvane-icons: bad size %s\n", argv[k]);
            return 2;
        }
        const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = output / sizeName / "apps";
        std::filesystem::create_directories(folder);
        if (!writePng((folder / "quorvane.png").string(), scaled(io.screen, size), size)) {
            std::fprintf(stderr, "quorvane-icons: cannot write %s\n", (folder / "quorvane.png").string().c_str());
            return 1;
        }
    }
    return 0;
}
