// A picture of the map worth sharing: the map as the screen shows it (its
// pixels stretched to 4:3, 640 x 350 shown as 640 x 480), a caption strip
// (stations, height, field model and epoch, K-index, date and time in UTC)
// and a legend of what is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/Screen.h"
#include "formats/Results.h"

namespace formats {

struct IndexedPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // colour numbers of the 16-colour palette, row-major
};

// The map rows top..bottom (screen pixels) of `screen` with the caption and
// legend of `record`; `utc` is the date and time written in the caption.
IndexedPicture captionedPicture(const display::Screen& screen, int top, int bottom, const ResultRecord& record,
                                const std::string& utc);

}  // namespace formats
