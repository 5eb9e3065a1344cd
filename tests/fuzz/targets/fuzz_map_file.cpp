// The map file loader on any bytes, and every map it accepts drawn on the
// screen with markers and read back through the pixel-to-position conversion.
#include <cstdint>
#include <span>

#include "geodesy/SphericalGeometry.h"
#include "map/MapFile.h"
#include "ui/MapView.h"
#include "platform/headless/ScriptPlatform.h"
#include "kernel/Program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > map::mapFileMaxBytes) return -1;  // the loader never reads further
    map::MapLoadResult loaded = map::parseMapFile(std::span<const std::uint8_t>(data, size));
    if (loaded.status != map::MapLoadStatus::Loaded) return 0;

    platform::ScriptPlatform io({}, {});
    kernel::Program program(io);
    program.state.mapFrame = loaded.frame;
    program.state.mapPicture = std::move(loaded.picture);
    display::setGraphicsMode(io.screen);
    ui::drawMap(program, display::PutMode::Copy);
    ui::drawMap(program, display::PutMode::And);
    const map::MapFrame& frame = program.state.mapFrame;
    ui::drawMarker(program, frame.topLatitude, frame.leftLongitude, 15);
    ui::drawMarker(program, (frame.topLatitude + frame.bottomLatitude) / 2,
                    (frame.leftLongitude + frame.rightLongitude) / 2, 15);
    for (int y : {0, 14, 100, 262, 349})
        for (int x : {0, 20, 300, 619, 639}) (void)map::pixelToGeo(x, y, frame);
    return 0;
}
