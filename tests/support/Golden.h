// Golden pictures: the screen of a run compared with a checked-in PNG.
// After an intended change, re-make them with
//   QUORVANE_UPDATE_GOLDEN=1 ctest --test-dir build-test -R Golden
// Update mode writes the new picture and fails the test ("re-made: review and
// commit"), so a variable left set can never pass a run; look at the new
// pictures, commit them, and run again without it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <png.h>
#include <string>
#include <vector>

#include "display/Png.h"
#include "display/Screen.h"

namespace testsupport {

inline std::filesystem::path goldenPath(const std::string& name) {
    return std::filesystem::path(QUORVANE_SOURCE_DIR) / "tests" / "golden" / name;
}

inline bool updatingGoldens() {
    const char* update = std::getenv("QUORVANE_UPDATE_GOLDEN");
    return update != nullptr && *update == '1';
}

// What a comparison says in update mode, after writing the new golden file.
inline std::string goldenRemade(const std::string& name) {
    return "tests/golden/" + name + " re-made: review and commit it, then run again without QUORVANE_UPDATE_GOLDEN";
}

// Empty when the screen matches the golden picture, else what differs.
inline std::string compareWithGolden(const display::Screen& screen, const std::string& name) {
    const auto path = goldenPath(name);
    if (updatingGoldens()) {
        std::filesystem::create_directories(path.parent_path());
        std::string error;
        if (!display::writeScreenPng(screen, path.string(), error)) return error;
        return goldenRemade(name);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return "cannot read " + path.string();
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return "cannot decode " + path.string();
    if (image.width != display::screenWidthPx || image.height != display::screenHeightPx)
        return name + " has the wrong size";
    int differing = 0;
    std::string first;
    for (int y = 0; y < display::screenHeightPx; ++y) {
        for (int x = 0; x < display::screenWidthPx; ++x) {
            const display::Rgb colour = display::palette[screen.pixel(x, y)];
            const png_byte* golden = &rgb[3 * (static_cast<std::size_t>(y) * display::screenWidthPx + x)];
            if (golden[0] != colour.red || golden[1] != colour.green || golden[2] != colour.blue) {
                if (differing++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    if (differing == 0) return {};
    return std::to_string(differing) + " pixels differ from " + name + ", the first at " + first +
           "; re-make with QUORVANE_UPDATE_GOLDEN=1 after an intended change";
}

}  // namespace testsupport
