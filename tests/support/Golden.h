// Golden pictures: the screen of a run (or a file it wrote) compared with a
// checked-in file of tests/golden/. After an intended change, re-make them
// with the command in README's development notes (the test golden_remake
// checks that it re-makes every file there):
//   QUORVANE_UPDATE_GOLDEN=1 ctest --test-dir build-test -R '...'
// Update mode writes the new file and fails the test ("re-made: review and
// commit"), so a variable left set can never pass a run; look at the new
// pictures, commit them, and run again without it. Every golden goes through
// this header: compareWithGolden for a screen, remakeGoldenFile for a file.
// QUORVANE_GOLDEN_DIR names another folder of goldens (read, and written in
// update mode) in place of tests/golden.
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
    if (const char* dir = std::getenv("QUORVANE_GOLDEN_DIR"); dir != nullptr && *dir != '\0')
        return std::filesystem::path(dir) / name;
    return std::filesystem::path(QUORVANE_SOURCE_DIR) / "tests" / "golden" / name;
}

inline bool updatingGoldens() {
    const char* update = std::getenv("QUORVANE_UPDATE_GOLDEN");
    return update != nullptr && *update == '1';
}

// What a comparison says in update mode, after writing the new golden file.
inline std::string goldenRemade(const std::string& name) {
    return goldenPath(name).string() + " re-made: review and commit it, then run again without QUORVANE_UPDATE_GOLDEN";
}

// Update mode for a golden the run wrote as a file: copies `made` over the
// golden and says so (the test then fails with that), or says why it could
// not. Call only when updatingGoldens(); compare the file otherwise.
inline std::string remakeGoldenFile(const std::filesystem::path& made, const std::string& name) {
    const auto path = goldenPath(name);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::copy_file(made, path, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return "cannot re-make " + path.string() + " from " + made.string() + ": " + error.message();
    return goldenRemade(name);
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
