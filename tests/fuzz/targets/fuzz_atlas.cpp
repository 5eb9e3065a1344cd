// The world atlas reader on any bytes, and every atlas it accepts drawn on a
// frame, one across 180 degrees and a small one.
#include <cstdint>
#include <span>
#include <string>

#include "map/Atlas.h"
#include "map/Rasterise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    map::Atlas atlas;
    std::string error;
    if (!map::decodeAtlas(std::span<const std::uint8_t>(data, size), atlas, error)) return 0;
    for (const map::MapRect& rect : {map::MapRect{90, -90, -180, 180}, map::MapRect{10, -30, 160, 220},
                                     map::MapRect{42, 41, -74, -72}})
        (void)map::renderMap(atlas, rect);
    return 0;
}
