#include "features/MapFrames.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/Files.h"
#include "base/Folders.h"
#include "kernel/DataFiles.h"
#include "features/MenuKeys.h"
#include "map/Frames.h"
#include "map/MapEncode.h"
#include "map/MapFile.h"
#include "map/ViewProjection.h"
#include "ui/AtlasMap.h"
#include "ui/LocationEntry.h"
#include "ui/MapView.h"
#include "ui/Menu.h"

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

[[noreturn]] void showAzimuthal(kernel::Program& program, double latitude, double longitude, double radiusKm) {
    const std::string wrong = map::checkAzimuthal(latitude, radiusKm);
    if (!wrong.empty()) refuse(program, "No azimuthal view: " + wrong + ".");
    std::string error;
    if (!ui::useAzimuthalView(program, latitude, longitude, radiusKm, error)) refuse(program, error);
    ui::readPointerOnNewFrame(program);
    clearMap(program);
}

[[noreturn]] void zoom(kernel::Program& program, bool in) {
    const kernel::ProgramState& state = program.state;
    if (kernel::azimuthalShown(state)) {
        const double radius = map::zoomedRadius(state.azimuthal.radiusKm, in);
        if (radius == state.azimuthal.radiusKm)
            refuse(program, in ? "The view is as close as it goes (500 km)." : "The view shows the whole Earth already.");
        showAzimuthal(program, state.azimuthal.centreLatitudeDeg, state.azimuthal.centreLongitudeDeg, radius);
    }
    double latitude = 0, longitude = 0;
    zoomPoint(program, latitude, longitude);
    map::MapRect rect = program.state.mapRect;
    if (!map::zoomFrame(rect, latitude, longitude, in))
        refuse(program, in ? "The map is as close as it goes (one grid square)."
                           : "The map shows the whole world already.");
    showFrame(program, rect);
}

[[noreturn]] void pan(kernel::Program& program, int columns, int rows) {
    if (kernel::azimuthalShown(program.state))
        refuse(program, "The azimuthal view stays about your location: V goes back to the map.");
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

// A map W was asked to save and did not: said under the map, and kept for
// the end of a script, which then ends with status 3.
[[noreturn]] void refuseSaving(kernel::Program& program, const std::string& message) {
    program.state.mapSaveFailure = message;
    refuse(program, message);
}

// Why `name` is not a map name, empty when it is one. `quorvane NAME` must
// reach the saved map: a name that starts like an option would not.
std::string nameMalformed(const std::string& name) {
    if (!plainName(name)) return "A map name is letters, digits, - and _ (at most 32).";
    if (name.front() == '-') return "A map name cannot start with - (quorvane would take it for an option).";
    return {};
}

// Why the map cannot be saved under `name`, empty when it can: a bundled
// map's, a region's or a map's in another data folder would be hidden by it,
// since the working folder is searched first. Refusing keeps them all as
// they were; nothing needs undoing.
std::string nameTaken(const kernel::Program& program, const std::string& name) {
    if (kernel::isBundledMapName(name)) return name + " is a bundled map: saved, it would hide it. Choose another name.";
    if (map::findRegion(name) != nullptr) return name + " is a region: saved, it would hide it. Choose another name.";
    std::vector<std::string> others;
    for (const std::string& folder : program.platform.dataFolders)
        if (folder != base::currentFolder) others.push_back(folder);
    const std::string hidden = kernel::findDataFile(others, map::mapFileNameFor(name));
    if (!hidden.empty()) {
        const std::string folder = base::folderForDisplay(std::filesystem::path(hidden).parent_path().string());
        return "A map " + name + " is in " + folder + ": choose another name.";
    }
    return {};
}

// A path as a shell takes it: quoted when it holds anything but letters,
// digits and / . - _.
std::string shellWord(const std::string& path) {
    for (char ch : path) {
        const bool plain = std::isalnum(static_cast<unsigned char>(ch)) || std::string_view("/.-_").find(ch) != std::string_view::npos;
        if (!plain) {
            std::string quoted = "'";
            for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
            return quoted + "'";
        }
    }
    return path;
}

// Rows 21 and 22 after a save: where the map is and the command that opens
// it from any folder (its full path without ".esp": the lookup takes a name
// with a folder in that folder only).
void sayWhereSaved(kernel::Program& program, const std::string& name, const std::string& fileName) {
    display::Screen& screen = program.screen();
    constexpr std::size_t room = display::textColumns - 1;
    ui::clearPromptRows(program);
    if (program.platform.offerDownload(fileName)) {
        display::setTextPosition(screen, messageRow, 1);
        display::printText(screen, "Saved " + fileName + " as a download.");
        display::setTextPosition(screen, messageRow + 1, 1);
        display::printText(screen, "quorvane " + name + " opens it in the folder you keep it in.");
        return;
    }
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(fileName, error).lexically_normal();
    const std::string path = error ? fileName : full.string();
    const std::string saved = "Saved " + path;
    display::setTextPosition(screen, messageRow, 1);
    display::printText(screen, saved.size() <= room ? saved : "Saved ..." + path.substr(path.size() - (room - 9)));
    const std::string command = "quorvane " + shellWord(path.substr(0, path.size() - 4));
    const std::string open = "Open it with: " + command;
    display::setTextPosition(screen, messageRow + 1, 1);
    display::printText(screen, open.size() <= room ? open : "Open it with quorvane " + name + " in its folder.");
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
    ui::leaveAzimuthalView(program);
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

void switchView(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    if (kernel::azimuthalShown(state)) {
        ui::leaveAzimuthalView(program);
        ui::readPointerOnNewFrame(program);
        clearMap(program);
    }
    if (state.userLocation.latitude == 0 && state.userLocation.longitude == 0) {
        // Asked for as F7 asks: the view is about the user's own location.
        state.analysisRunning = true;
        const ui::EntryResult entry = ui::askLocation(program, ui::EntryFor::UserLocation);
        if (entry.cancelled) ui::cancelEntry(program);
        state.entryText = entry.gridSquare;
        state.userLocation = entry.mapForm;
        ui::clearPromptRows(program);
    }
    // The radius the view had last, else 5,000 km.
    const double radius = state.azimuthal.radiusKm > 0 ? state.azimuthal.radiusKm : map::azimuthalDefaultRadiusKm;
    showAzimuthal(program, state.userLocation.latitude, state.userLocation.longitude, radius);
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
    // A malformed name is a typing slip, said at once (a script's savemap
    // never gets this far with one).
    if (const std::string why = nameMalformed(name); !why.empty()) refuse(program, why);
    if (const std::string why = nameTaken(program, name); !why.empty()) refuseSaving(program, why);
    std::string fileName = name + ".esp";
    // The map `quorvane NAME` would open here (any case of its letters) is
    // replaced only when the user says so; a script never replaces one.
    const std::string existing = kernel::findDataFile({base::currentFolder}, map::mapFileNameFor(name));
    if (!existing.empty()) {
        const std::string existingName = std::filesystem::path(existing).filename().string();
        if (!program.platform.asksBeforeReplacing)
            refuseSaving(program, existingName + " exists: not replaced (save under another name).");
        if (!ui::askYesNo(program, base::printableExcerpt(existingName, 40) + " exists. Replace it? (Y/N) ")) {
            ui::clearPromptRows(program);
            display::setTextPosition(screen, messageRow, 1);
            display::printText(screen, "Not saved: " + existingName + " kept.");
            kernel::returnToMenu();
        }
        fileName = existingName;
    }
    const map::MapRect& r = state.mapRect;
    // The map file keeps the edges in -180..180: a frame across 180 degrees
    // has its right edge west of its left one.
    map::MapRect stored = r;
    if (stored.right > 180) stored.right -= 360;
    // Made from the atlas, which draws every bundled map as it ships.
    std::string error;
    if (!ui::ensureAtlas(program, error)) refuseSaving(program, error);
    const std::vector<std::uint8_t> bytes = map::encodeMapFile(stored, map::renderMap(*state.atlas, r));
    const int failure = base::writeOutputFile(fileName, base::OnFailure::RemovePartial,
                                              [&](int fd) { return base::writeAll(fd, bytes.data(), bytes.size()); });
    if (failure != 0) refuseSaving(program, "Cannot write " + fileName + ": " + std::strerror(failure));
    sayWhereSaved(program, name, fileName);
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

kernel::Feature switchViewEntry() {
    return {
        .menuLetters = "Vv",
        // One line of the help page for V and W, as for + and -: the page is full.
        .helpKey = "V W",
        .helpText = "azimuthal view; W: save as NAME.esp",
        .handler = switchView,
        .usageKeys = "V",
        .usageText = "switch between the map and the azimuthal view about your location (F7)",
    };
}

kernel::Feature saveFrameEntry() {
    return {
        .menuLetters = "Ww",
        .handler = saveFrame,
        .usageKeys = "W",
        .usageText = "write this map as NAME.esp",
    };
}

}  // namespace features
