// Saving the screen as a picture file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/Screen.h"

namespace display {

// Writes the whole 640 x 350 screen as an 8-bit palette PNG. Returns false
// (with the reason in `error`) when the file cannot be written; no partial
// file is left under the name.
bool writeScreenPng(const Screen& screen, const std::string& path, std::string& error);

// Writes `width` x `height` colour numbers (row-major, the 16-colour
// palette) as an 8-bit palette PNG, by the same rules.
bool writeIndexedPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels,
                     std::string& error);

// Writes the 25 text rows from the shadow as UTF-8, one line each.
bool writeScreenText(const Screen& screen, const std::string& path, std::string& error);

}  // namespace display
