#include "ui/SkyView.h"

#include "map/ViewProjection.h"

#include <memory>
#include <string>

#include "map/MapFrame.h"
#include "scatter/FieldModel.h"
#include "spaceweather/AuroraOval.h"

namespace ui {

namespace {
constexpr int upperImageTop = 14;
constexpr int lowerImageTop = 229;

// The map as drawn with nothing on it.
std::unique_ptr<display::Screen> bareMap(const kernel::Program& program) {
    auto bare = std::make_unique<display::Screen>();
    const map::MapPicture& picture = program.state.mapPicture;
    display::putImage(*bare, program.state.mapFrame.viewLeft, upperImageTop, picture.upperImage.bytes,
                      display::PutMode::Copy);
    display::putImage(*bare, program.state.mapFrame.viewLeft, lowerImageTop, picture.lowerImage.bytes,
                      display::PutMode::Copy);
    return bare;
}
}  // namespace

void printOnStatusRow(kernel::Program& program, std::string text, int colour) {
    display::Screen& screen = program.screen();
    text.resize(40, ' ');
    display::setTextColor(screen, colour, display::backgroundColour);
    display::setTextPosition(screen, 1, 1);
    display::printText(screen, text);
    display::setTextColor(screen, display::textColour, display::backgroundColour);
}

void printKpReadout(kernel::Program& program) {
    if (!kernel::kpReadoutShown(program.sky)) return;
    display::Screen& screen = program.screen();
    const int row = screen.cursorRow, col = screen.cursorCol, fg = screen.foreground, bg = screen.background;
    const bool shared = program.state.fieldModelShown;
    std::string text = kernel::kpReadout(program.sky, shared);
    program.sky.shownReadout = text;
    if (shared) {
        text = scatter::fieldModelShortName(program.state.fieldModel) + " " + text;
        text.resize(kpSharedWidth, ' ');  // covers the wide form's columns too
        display::setTextPosition(screen, 1, kpSharedColumn);
    } else {
        text.resize(kpReadoutWidth, ' ');
        display::setTextPosition(screen, 1, kpReadoutColumn);
    }
    display::setTextColor(screen, display::textColour, display::backgroundColour);
    display::printText(screen, text);
    display::setTextColor(screen, fg, bg);
    screen.cursorRow = row;
    screen.cursorCol = col;
}

void drawAuroraOverlay(kernel::Program& program) {
    kernel::Sky& sky = program.sky;
    sky.overlayPixels.clear();
    if (!sky.aurora) return;
    const std::unique_ptr<display::Screen> bare = bareMap(program);
    display::Screen& screen = program.screen();
    const map::MapFrame& frame = program.state.mapFrame;
    const map::ViewProjection view = kernel::viewOf(program.state);
    for (int y = frame.viewTop; y <= frame.viewBottom; ++y) {
        for (int x = frame.viewLeft; x <= frame.viewRight; ++x) {
            const bool high = (x + y) % 2 == 0;
            const bool low = x % 2 == 0 && y % 2 == 0;
            if (!high && !low) continue;
            const std::size_t at = static_cast<std::size_t>(y) * display::screenWidthPx + static_cast<std::size_t>(x);
            if (screen.pixels[at] != bare->pixels[at]) continue;  // a mark of an analysis
            // Off the azimuthal disc there is no position.
            const std::optional<map::ViewPosition> where = map::positionOfPixel(view, x, y);
            if (!where) continue;
            const int percent = spaceweather::auroraProbabilityAt(*sky.aurora, where->latitude, where->longitude);
            int colour = -1;
            if (percent >= auroraHighPercent && high) colour = auroraHighColour;
            else if (percent >= auroraLowPercent && low) colour = auroraLowColour;
            if (colour < 0) continue;
            screen.pixels[at] = static_cast<std::uint8_t>(colour);
            sky.overlayPixels.push_back(static_cast<std::uint32_t>(at));
        }
    }
    ++screen.generation;
}

void removeAuroraOverlay(kernel::Program& program) {
    kernel::Sky& sky = program.sky;
    const std::unique_ptr<display::Screen> bare = bareMap(program);
    display::Screen& screen = program.screen();
    for (std::uint32_t at : sky.overlayPixels) {
        if (screen.pixels[at] == auroraLowColour || screen.pixels[at] == auroraHighColour)
            screen.pixels[at] = bare->pixels[at];
    }
    sky.overlayPixels.clear();
    ++screen.generation;
}

}  // namespace ui
