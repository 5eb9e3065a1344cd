#include "features/MapFrames.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "base/Files.h"
#include "features/MenuKeys.h"
#include "map/Frames.h"
#include "map/MapEncode.h"
#include "ui/AtlasMap.h"
#include "ui/LocationEntry.h"
#include "ui/MapView.h"

namespace features {

namespace {

constexpr int messageRow = 21;
constexpr std::size_t longestMapName = 32;

// A one-line message under the map (the prompt rows), then the menu.
[[noreturn]] void refuse(kernel::Program& program, const std::string& message) {
    program.platform.beep();
    ui::clearPromptRows(program);
    display::Screen& screen = program.screen();
    display::setTextPosition(screen, messageRow, 1);
    display::setTextColor(screen, display::errorColour, display::backgroundColour);
    display::printText(screen, message.substr(0, display::textColumns - 1));
    display::setTextColor(screen, display::textColour, display::backgroundColour);
    kernel::returnToMenu();
}

[[noreturn]] void showFrame(kernel::Program& program, const map::MapRect& rect) {
    std::string error;
    if (!ui::ensureAtlas(program, error)) refuse(program, error);
    ui::useAtlasFrame(program, rect);
    ui::readPointerOnNewFrame(program);
    clearMap(program);
}

// The point zoom keeps in place: the pointer on the map, else the user's
// location, else the middle of the frame.
void zoomPoint(kernel::Program& program, double& latitude, double& longitude) {
    const kernel::ProgramState& state = program.state;
    const map::MapFrame& frame = state.mapFrame;
    if (state.mousePresent) {
        const platform::MouseState mouse = program.platform.mouseState();
        if (mouse.x >= frame.viewLeft && mouse.x <= frame.viewRight && mouse.y >= frame.viewTop &&
            mouse.y <= frame.viewBottom) {
            const map::PixelPosition p = map::pixelToGeo(mouse.x, mouse.y, frame);
            latitude = p.point.latitude;
            longitude = p.point.longitude;
            return;
        }
    }
    if (state.userLocation.latitude != 0) {
        latitude = state.userLocation.latitude;
        longitude = state.userLocation.longitude;
        return;
    }
    latitude = (state.mapRect.top + state.mapRect.bottom) / 2.0;
    longitude = (state.mapRect.left + state.mapRect.right) / 2.0;
}

[[noreturn]] void zoom(kernel::Program& program, bool in) {
    double latitude = 0, longitude = 0;
    zoomPoint(program, latitude, longitude);
    map::MapRect rect = program.state.mapRect;
    if (!map::zoomFrame(rect, latitude, longitude, in))
        refuse(program, in ? "The map is as close as it goes (one grid square)."
                           : "The map shows the whole world already.");
    showFrame(program, rect);
}

[[noreturn]] void pan(kernel::Program& program, int columns, int rows) {
    map::MapRect rect = program.state.mapRect;
    if (!map::panFrame(rect, columns, rows)) refuse(program, "The map cannot move further that way.");
    showFrame(program, rect);
}

bool plainName(const std::string& name) {
    if (name.empty() || name.size() > longestMapName) return false;
    for (char ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_') return false;
    return true;
}

}  // namespace

void zoomIn(kernel::Program& program) { zoom(program, true); }
void zoomOut(kernel::Program& program) { zoom(program, false); }
void panWest(kernel::Program& program) { pan(program, -1, 0); }
void panEast(kernel::Program& program) { pan(program, 1, 0); }
void panNorth(kernel::Program& program) { pan(program, 0, -1); }
void panSouth(kernel::Program& program) { pan(program, 0, 1); }

void goHome(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    state.mapRect = state.startRect;
    state.mapFrame = state.startFrame;
    state.mapPicture = state.startPicture;
    state.mapFromAtlas = state.startFromAtlas;
    state.fieldModel = state.startFieldModel;
    state.fieldModelShown = state.fieldModelShown || state.startFieldModelShown;
    ui::setMapView(program);
    ui::readPointerOnNewFrame(program);
    clearMap(program);
}

void saveFrame(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    display::Screen& screen = program.screen();
    if (state.pointerShown && state.mousePresent) kernel::mouseHide(program);
    ui::clearPromptRows(program);
    display::setTextColor(screen, display::textColour, display::backgroundColour);
    display::setTextPosition(screen, 20, 1);
    const std::string name = kernel::readLine(program, "Save this map as (a name): ", platform::ReplyKind::Text).text;
    if (name.empty()) {
        ui::clearPromptRows(program);
        kernel::returnToMenu();
    }
    if (!plainName(name)) refuse(program, "A map name is letters, digits, - and _ (at most 32).");
    const std::string fileName = name + ".esp";
    const map::MapRect& r = state.mapRect;
    // The map file keeps the edges in -180..180: a frame across 180 degrees
    // has its right edge west of its left one.
    map::MapRect stored = r;
    if (stored.right > 180) stored.right -= 360;
    // Made from the atlas, which draws every bundled map as it ships.
    std::string error;
    if (!ui::ensureAtlas(program, error)) refuse(program, error);
    const std::vector<std::uint8_t> bytes = map::encodeMapFile(stored, map::renderMap(*state.atlas, r));
    const int failure = base::writeOutputFile(fileName, base::OnFailure::RemovePartial,
                                              [&](int fd) { return base::writeAll(fd, bytes.data(), bytes.size()); });
    if (failure != 0) refuse(program, "Cannot write " + fileName + ": " + std::strerror(failure));
    ui::clearPromptRows(program);
    display::setTextPosition(screen, messageRow, 1);
    display::printText(screen, "Saved " + fileName + ": quorvane " + name + " opens it.");
    kernel::returnToMenu();
}

namespace {
// The keys' PC scan codes, as the front ends deliver them after a 0 byte
// (platform/Keys.h).
constexpr std::string_view homeScanCode = "\x47", upScanCode = "\x48", pageUpScanCode = "\x49",
                           leftScanCode = "\x4B", rightScanCode = "\x4D", downScanCode = "\x50",
                           pageDownScanCode = "\x51";
}  // namespace

kernel::Feature zoomInEntry() {
    return {
        .menuLetters = "+=",
        .menuScanCodes = pageUpScanCode,
        .helpKey = "+ -",
        .helpText = "zoom at the pointer (PgUp, PgDn)",
        .handler = zoomIn,
        .usageKeys = "+",
        .usageText = "zoom in at the pointer (= and PgUp too)",
    };
}

kernel::Feature zoomOutEntry() {
    return {
        .menuLetters = "-_",
        .menuScanCodes = pageDownScanCode,
        .handler = zoomOut,
        .usageKeys = "-",
        .usageText = "zoom out (PgDn too)",
    };
}

kernel::Feature panNorthEntry() {
    return {
        .menuScanCodes = upScanCode,
        .helpKey = "\x18\x19\x1B\x1A",
        .helpText = "move the map a quarter of its size",
        .handler = panNorth,
        .usageKeys = "arrow keys",
        .usageText = "move the map a quarter of its size",
    };
}

kernel::Feature panSouthEntry() {
    return {.menuScanCodes = downScanCode, .handler = panSouth};
}

kernel::Feature panWestEntry() {
    return {.menuScanCodes = leftScanCode, .handler = panWest};
}

kernel::Feature panEastEntry() {
    return {.menuScanCodes = rightScanCode, .handler = panEast};
}

kernel::Feature homeEntry() {
    return {
        .menuScanCodes = homeScanCode,
        .helpKey = "Home",
        .helpText = "back to the map begun with",
        .handler = goHome,
        .usageKeys = "Home",
        .usageText = "back to the map the program began with",
    };
}

kernel::Feature saveFrameEntry() {
    return {
        .menuLetters = "Ww",
        .helpKey = "W",
        .helpText = "write this map as NAME.esp",
        .handler = saveFrame,
        .usageKeys = "W",
        .usageText = "write this map as NAME.esp",
    };
}

}  // namespace features
