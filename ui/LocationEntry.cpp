#include "ui/LocationEntry.h"

#include <algorithm>
#include <string_view>

#include "geodesy/Constants.h"
#include "geodesy/GridSquare.h"
#include "geodesy/SphericalGeometry.h"
#include "ui/MapView.h"
#include "display/PrintFormatted.h"
#include "kernel/ErrorHandler.h"

namespace ui {

namespace {

constexpr int markerColour = 15;
constexpr char escapeKey = '\x1b';

struct EntryTexts {
    int promptRow;
    std::string_view prompt;
    std::string_view clickText;  // F2's is built from its three parts
    bool markerAtOnce;           // keyboard mode draws the marker right after the answer
};

EntryTexts textsFor(EntryFor who) {
    switch (who) {
    case EntryFor::Scatterer:
        return {20, "Enter Grid Square: ", "Click on scatterer location.              ", true};
    case EntryFor::FirstStation:
        return {20, "Enter Grid Square of first location: ", {}, true};
    case EntryFor::SecondStation:
        return {21, "Enter Grid Square of second location: ", {}, true};
    case EntryFor::AuStation:
        return {20, "Enter Grid Square of station location: ", "Click on station location.                ", false};
    case EntryFor::UserLocation:
        break;
    }
    return {20, "Enter Grid Square: ", "Click on user location.                   ", true};
}

bool isStation(EntryFor who) { return who == EntryFor::FirstStation || who == EntryFor::SecondStation; }

std::string upperCased(std::string text) {
    for (char& ch : text) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return text;
}

// The fixed 6-character grid field of a station record.
std::string gridField(const std::string& text) {
    std::string field = text.substr(0, std::min<std::size_t>(text.size(), 6));
    field.resize(6, ' ');
    return field;
}

// One poll of the pickers: the pointer's position (map form) and grid square
// into the caller's variables and the live read-out on row 1.
platform::MouseState readPointer(kernel::Program& program, float& latitude, float& longitude, std::string& gridSquare) {
    const platform::MouseState mouse = program.platform.mouseState();
    const map::MapFrame& frame = program.state.mapFrame;
    const map::PixelPosition position = map::pixelToGeo(mouse.x, mouse.y, frame);
    latitude = position.point.latitude;
    longitude = position.point.longitude;
    gridSquare = position.gridSquare;
    display::Screen& screen = program.screen();
    display::setTextPosition(screen, 1, 1);
    // South of the equator the latitude needs a place for its sign.
    const bool southern = std::min(frame.topLatitude, frame.bottomLatitude) < 0;
    display::printFormatted(screen,
                             southern ? "Lat.: ###.###\xF8 Long.: ####.###\xF8 \\    \\"
                                      : "Lat.: ##.###\xF8 Long.: ####.###\xF8 \\    \\",
                             {double(latitude), double(longitude), gridSquare}, false);
    return mouse;
}

}  // namespace

void followPointerAtMenu(kernel::Program& program, platform::MouseState& last) {
    if (!program.state.mousePresent) return;
    const platform::MouseState mouse = program.platform.mouseState();
    if (mouse.x == last.x && mouse.y == last.y) return;
    last = mouse;
    const map::MapFrame& frame = program.state.mapFrame;
    if (mouse.x < frame.viewLeft || mouse.x > frame.viewRight || mouse.y < frame.viewTop || mouse.y > frame.viewBottom)
        return;
    display::Screen& screen = program.screen();
    // In the menu's colours, the text cursor put back where it was.
    const int row = screen.cursorRow, col = screen.cursorCol;
    const int foreground = screen.foreground, background = screen.background;
    display::setTextColor(screen, 7, 0);
    float latitude = 0, longitude = 0;
    std::string gridSquare;
    readPointer(program, latitude, longitude, gridSquare);
    display::setTextColor(screen, foreground, background);
    display::setTextPosition(screen, row, col);
}

namespace {

// Waits, polling, until the left button is up: one press makes one pick.
void waitForLeftRelease(kernel::Program& program) {
    while (program.platform.mouseState().left) kernel::waitStep(program);
}

// Why a typed square of 4 or 6 characters is refused, or nothing. Other
// texts, and squares on the map, are converted by the usual arithmetic even
// when their characters are unusual.
// The user's own location (F7) may lie off the map: only what cannot be a grid
// square is refused there.
std::string refusalFor(const kernel::ProgramState& state, EntryFor who, const std::string& typed) {
    const std::string text = upperCased(typed);
    if (text.size() != 4 && text.size() != 6) return {};
    std::string converted = text;
    geodesy::GridSquareCodes codes = state.gridSquareCodes;
    const geodesy::GeoPoint radian = geodesy::gridSquareToGeo(converted, codes, {});
    const double latitude = static_cast<float>(radian.latitude * geodesy::radToDeg);
    const double longitude = static_cast<float>(radian.longitude * geodesy::radToDeg);
    const map::MapFrame& frame = state.mapFrame;
    // A map across 180 degrees has its right edge beyond 180: a square east of
    // 180 lies on it one turn further east.
    const auto acrossMap = [&frame](double lon) {
        return lon >= std::min(frame.leftLongitude, frame.rightLongitude) &&
               lon <= std::max(frame.leftLongitude, frame.rightLongitude);
    };
    const bool inside = latitude >= std::min(frame.topLatitude, frame.bottomLatitude) &&
                        latitude <= std::max(frame.topLatitude, frame.bottomLatitude) &&
                        (acrossMap(longitude) || acrossMap(longitude + 360));
    if (inside) return {};
    auto within = [](char ch, char first, char last) { return ch >= first && ch <= last; };
    bool square = within(text[0], 'A', 'R') && within(text[1], 'A', 'R') && within(text[2], '0', '9') &&
                  within(text[3], '0', '9');
    if (text.size() == 6) square = square && within(text[4], 'A', 'X') && within(text[5], 'A', 'X');
    if (square && who == EntryFor::UserLocation) return {};
    return text + (square ? " is outside this map. " : " is not a grid square. ");
}

EntryResult typedEntry(kernel::Program& program, EntryFor who, const EntryTexts& texts) {
    display::Screen& screen = program.screen();
    kernel::ProgramState& state = program.state;
    display::setTextColor(screen, 7, 0);
    std::string typed;
    std::string refusal;  // why the last reply was refused: shown before the prompt
    for (;;) {
        if (texts.promptRow == 20 || !refusal.empty()) {
            display::setTextPosition(screen, texts.promptRow, 1);
            display::printText(screen, std::string(79, ' '));
        }
        display::setTextPosition(screen, texts.promptRow, 1);
        if (!refusal.empty()) display::printText(screen, refusal);
        const platform::Reply reply = kernel::readLine(program, texts.prompt, platform::ReplyKind::Text);
        typed = reply.text;
        if (typed.empty() || reply.ended) cancelEntry(program, who);
        refusal = refusalFor(state, who, typed);
        if (refusal.empty()) break;
    }

    auto raiseError = [&program](int number) { kernel::handleError(program, number); };
    EntryResult result;
    geodesy::GeoPoint radian;
    if (isStation(who)) {
        // F2 keeps the typed form (upper-cased, 4 characters stay 4) in the
        // record and converts its own text: the conversion folds case itself.
        state.stations[who == EntryFor::FirstStation ? 0 : 1].gridSquare = gridField(upperCased(typed));
        radian = geodesy::gridSquareToGeo(typed, state.gridSquareCodes, raiseError);
        result.gridSquare = upperCased(typed);
    } else {
        state.entryText = upperCased(typed);
        radian = geodesy::gridSquareToGeo(state.entryText, state.gridSquareCodes, raiseError);
        result.gridSquare = state.entryText;
    }
    result.mapForm = {static_cast<float>(radian.latitude * geodesy::radToDeg),
                      static_cast<float>(radian.longitude * geodesy::radToDeg)};
    result.westRadian = {radian.latitude, -radian.longitude};
    if (isStation(who)) {
        scatter::StationRecord& record = state.stations[who == EntryFor::FirstStation ? 0 : 1];
        record.latitude = result.mapForm.latitude;
        record.longitude = result.mapForm.longitude;
    }
    if (texts.markerAtOnce) ui::drawMarker(program, result.mapForm.latitude, result.mapForm.longitude, markerColour);
    return result;
}

EntryResult clickedEntry(kernel::Program& program, EntryFor who, const EntryTexts& texts) {
    display::Screen& screen = program.screen();
    kernel::ProgramState& state = program.state;
    display::setTextPosition(screen, 20, 1);
    if (isStation(who)) {
        display::printText(screen, "Click on");
        display::printText(screen, state.stationNames[who == EntryFor::FirstStation ? 0 : 1]);
        display::printText(screen, "station location.             ");
    } else {
        display::printText(screen, texts.clickText);
    }
    kernel::mouseShow(program);

    EntryResult result;
    std::string picked;
    if (isStation(who)) {
        scatter::StationRecord& record = state.stations[who == EntryFor::FirstStation ? 0 : 1];
        pickLocation(program, record.latitude, record.longitude, picked);
        record.gridSquare = gridField(picked);
        if (record.gridSquare == std::string(6, ' ')) cancelEntry(program, who);
        result.mapForm = {record.latitude, record.longitude};
        // F2 hides the pointer only after its second station.
    } else {
        // The picked grid square goes straight into the entry text: a cancel
        // leaves it empty.
        float latitude = 0, longitude = 0;
        if (who == EntryFor::UserLocation) {
            pickLocation(program, state.userLocation.latitude, state.userLocation.longitude, state.entryText);
            latitude = state.userLocation.latitude;
            longitude = state.userLocation.longitude;
        } else {
            pickLocation(program, latitude, longitude, state.entryText);
        }
        picked = state.entryText;
        if (picked.empty()) cancelEntry(program, who);
        result.mapForm = {latitude, longitude};
        if (state.pointerShown) kernel::mouseHide(program);
    }
    result.gridSquare = picked;
    result.westRadian = geodesy::westRadianOf(result.mapForm);
    return result;
}

}  // namespace

EntryResult askLocation(kernel::Program& program, EntryFor who) {
    const EntryTexts texts = textsFor(who);
    const kernel::AwaitingEntry waiting(program.state);
    return program.state.keyboardEntry ? typedEntry(program, who, texts) : clickedEntry(program, who, texts);
}

void cancelEntry(kernel::Program& program, EntryFor who) {
    // F1, F3, F4 and F7 take their entry in the entry text, so a cancelled
    // entry leaves it empty; F2 keeps its stations' texts apart.
    if (!isStation(who)) program.state.entryText.clear();
    ui::clearPromptRows(program);
    if (who == EntryFor::UserLocation) program.state.userLocation = {0, 0};
    if (!program.state.keyboardEntry) kernel::mouseHide(program);
    kernel::returnToMenu();
}

void pickLocation(kernel::Program& program, float& latitude, float& longitude, std::string& gridSquare) {
    kernel::mouseShow(program);
    bool escaped = false;
    for (;;) {
        const platform::MouseState mouse = readPointer(program, latitude, longitude, gridSquare);
        if (mouse.left) {
            if (program.state.pointerShown) kernel::mouseHide(program);
            ui::drawMarker(program, latitude, longitude, markerColour);
            kernel::mouseShow(program);
            break;
        }
        if (mouse.right) {
            gridSquare.clear();
            return;  // without waiting for the button's release
        }
        const std::string key = kernel::pollKey(program);
        if (key.size() == 1 && key[0] == escapeKey) {
            escaped = true;
            break;
        }
        kernel::waitStep(program);
        if (program.state.awaitingEntry && program.state.entryEnded) {
            gridSquare.clear();  // F10: as a cancel
            return;
        }
    }
    if (escaped) gridSquare.clear();
    waitForLeftRelease(program);
}

void trackLocation(kernel::Program& program, float& latitude, float& longitude, std::string& gridSquare,
                   int* pixelX, int* pixelY) {
    for (;;) {
        const platform::MouseState mouse = readPointer(program, latitude, longitude, gridSquare);
        if (pixelX != nullptr) *pixelX = mouse.x;
        if (pixelY != nullptr) *pixelY = mouse.y;
        if (mouse.left) {
            if (program.state.pointerShown) kernel::mouseHide(program);
            kernel::mouseShow(program);
            break;
        }
        if (!program.state.analysisRunning || mouse.right) {
            gridSquare.clear();
            return;
        }
        const std::string key = kernel::pollKey(program);
        if (key.size() == 1 && key[0] == escapeKey) break;  // the point under the pointer, as if clicked
        kernel::waitStep(program);
    }
    waitForLeftRelease(program);
}

}  // namespace ui
