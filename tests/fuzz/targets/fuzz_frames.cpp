// Frames from the atlas as the command line and the saved settings give them
// (--frame N,S,W,E, --centre GRID with --span, a region's name), then zoom and
// pan steps as the menu takes them: zoom in and out at a pixel of the map
// (as under the pointer), at a typed location or at the middle; pan a quarter
// of the frame each way; Home. Nothing may crash or hang, every frame stays a
// whole-degree frame within the world's limits, and its frame record gives the
// same rectangle back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "map/Frames.h"
#include "map/MapFrame.h"
#include "tests/fuzz/targets/FuzzInput.h"

namespace {

void checkFrame(const map::MapRect& rect) {
    const int width = rect.right - rect.left, height = rect.top - rect.bottom;
    if (width < map::narrowestFrame || width > map::widestFrame) std::abort();
    if (height < map::lowestFrame || height > map::tallestFrame) std::abort();
    if (rect.top > 90 || rect.bottom < -90) std::abort();
    if (rect.left < -180 || rect.left >= 180) std::abort();
    if (map::normalisedFrame(rect) != rect) std::abort();
    const map::MapFrame frame = map::frameOfRect(rect);
    if (map::rectOfFrame(frame) != rect) std::abort();
    if (!(frame.lonPerPixel > 0 && frame.latPerPixel >= 0)) std::abort();
}

// A reason for a refused value is one line.
void checkReason(const std::string& reason) {
    if (reason.find('\n') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input in(data, size);
    map::MapRect rect{90, -90, -180, 180};
    const std::uint8_t start = in.byte();
    std::string reason;
    switch (start % 3) {
    case 0:
        reason = map::parseFrame(in.text(64), rect);
        break;
    case 1: {
        const std::string grid = in.text(12);
        double span = 40;
        reason = map::parseSpan(in.text(24), span);
        checkReason(reason);
        if (!reason.empty()) span = 40;
        reason = map::frameAroundGrid(grid, span, rect);
        break;
    }
    default:
        if (const map::NamedRegion* region = map::findRegion(in.text(40))) rect = region->rect;
        break;
    }
    checkReason(reason);
    if (!reason.empty()) return 0;
    checkFrame(rect);

    const map::MapRect home = rect;
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const std::uint8_t action = in.byte();
        switch (action % 8) {
        case 0:
        case 1: {  // at a pixel of the map view, as the pointer gives it
            const map::MapFrame frame = map::frameOfRect(rect);
            const int x = frame.viewLeft + in.take<std::uint16_t>() % (frame.viewRight - frame.viewLeft + 1);
            const int y = frame.viewTop + in.take<std::uint16_t>() % (frame.viewBottom - frame.viewTop + 1);
            const map::PixelPosition p = map::pixelToGeo(x, y, frame);
            map::zoomFrame(rect, p.point.latitude, p.point.longitude, action % 8 == 0);
            break;
        }
        case 2: {  // at the user's location, anywhere on the earth
            const double latitude = -90.0 + 180.0 * in.take<std::uint16_t>() / 65535.0;
            const double longitude = -180.0 + 360.0 * in.take<std::uint16_t>() / 65535.0;
            map::zoomFrame(rect, latitude, longitude, (action & 8) != 0);
            break;
        }
        case 3:  // at the middle
            map::zoomFrame(rect, (rect.top + rect.bottom) / 2.0, (rect.left + rect.right) / 2.0, (action & 8) != 0);
            break;
        case 4: map::panFrame(rect, -1, 0); break;
        case 5: map::panFrame(rect, 1, 0); break;
        case 6: map::panFrame(rect, 0, (action & 8) != 0 ? -1 : 1); break;
        default: rect = home; break;
        }
        checkFrame(rect);
    }
    return 0;
}
