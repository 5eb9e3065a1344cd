// A PNG picture made without a compression library: 8-bit palette pixels
// in uncompressed (stored) deflate blocks. For the browser build, which has
// no PNG library; larger than a compressed file, read by every PNG reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace display {

// The bytes of a `width` x `height` palette PNG of colour numbers (row-major,
// the 16-colour palette). Empty when the size and the pixels disagree.
std::string storedPng(int width, int height, const std::vector<std::uint8_t>& pixels);

}  // namespace display
