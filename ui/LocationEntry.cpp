#include "ui/LocationEntry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>
#include <string_view>

#include "geodesy/Constants.h"
#include "geodesy/GridSquare.h"
#include "geodesy/SphericalGeometry.h"
#include "map/Frames.h"
#include "map/ViewProjection.h"
#include "ui/MapView.h"
#include "display/PrintFormatted.h"
#include "kernel/ErrorHandler.h"
#include "platform/Keys.h"

namespace ui {

namespace {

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

// How the read-out on row 1 begins.
constexpr std::string_view readoutStart = "Lat.:";
// The azimuthal view's read-out, with the bearing and distance from its
// centre, in the frame read-out's 40 columns (the field model's label follows).
constexpr std::size_t azimuthalReadoutWidth = 40;

// Where the pointer is: its position (map form) and grid square.
struct PointerAt {
    float latitude = 0, longitude = 0;
    std::string gridSquare;
    // The azimuthal view: off the disc there is no position (no read-out,
    // no click); on it, the bearing and distance from its centre.
    bool onView = true;
    bool azimuthal = false;
    double bearingDeg = 0, distanceKm = 0;
};

PointerAt pointerAt(const kernel::Program& program, int x, int y) {
    if (kernel::azimuthalShown(program.state)) {
        const map::ViewProjection& view = program.state.azimuthal;
        PointerAt at;
        at.azimuthal = true;
        const std::optional<map::PixelPosition> position = map::readOutOf(view, x, y);
        at.onView = position.has_value();
        if (!position) return at;
        at.latitude = position->point.latitude;
        at.longitude = position->point.longitude;
        at.gridSquare = position->gridSquare;
        const map::BearingRange fromCentre = map::bearingRangeOfPixel(view, x, y);
        at.bearingDeg = fromCentre.bearingDeg;
        at.distanceKm = fromCentre.distanceKm;
        return at;
    }
    const map::MapFrame& frame = program.state.mapFrame;
    const map::PixelPosition position = map::pixelToGeo(x, y, frame);
    PointerAt at{position.point.latitude, position.point.longitude, position.gridSquare};
    // The exact model names, over the map, the very point the view draws the
    // pixel at: the point a click evaluates and a mark stands for.
    const bool overMap = x >= frame.viewLeft && x <= frame.viewRight && y >= frame.viewTop && y <= frame.viewBottom;
    if (program.state.fieldModel == scatter::FieldModelKind::Exact && overMap) {
        const map::ViewPosition drawn = map::viewPixelToGeo(frame, x, y);
        at.latitude = static_cast<float>(drawn.latitude);
        // A frame across 180 degrees runs on past it: the read-out names
        // the longitude as the world does (179 W, not 181 E).
        at.longitude = static_cast<float>(std::fabs(drawn.longitude) > 180 ? map::wrapLongitude(drawn.longitude)
                                                                           : drawn.longitude);
        // A pixel on 180 E or 90 N lies on the map's edge: it is named by
        // the square inside the map that it borders (a thousandth of a
        // degree inside, which the square's single-precision steps keep).
        at.gridSquare = geodesy::geoToGridSquare(std::min(at.latitude, 89.999f), std::min(at.longitude, 179.999f));
    }
    return at;
}

// The live read-out of the pickers on row 1: on the screen and, while a
// live result is shown, on the fixed screen under it (the read-out belongs
// to the pick, not to the result).
void printReadout(kernel::Program& program, const PointerAt& at) {
    const map::MapFrame& frame = program.state.mapFrame;
    // South of the equator the latitude needs a place for its sign.
    const bool southern = std::min(frame.topLatitude, frame.bottomLatitude) < 0;
    const auto print = [&](display::Screen& screen) {
        display::setTextPosition(screen, 1, 1);
        if (at.azimuthal) {
            // Off the disc: no read-out (the last one is blanked).
            if (!at.onView) {
                display::printText(screen, std::string(azimuthalReadoutWidth, ' '));
                return;
            }
            // Columns 1 to 40 as the frame's read-out: latitude, longitude,
            // square, then the bearing and distance from the centre.
            const std::string format = std::string("###.##") + display::degreeSign + " ####.##" +
                                       display::degreeSign + " \\    \\ ###" + display::degreeSign + " #####km";
            display::printFormatted(screen, format,
                                    {double(at.latitude), double(at.longitude), at.gridSquare,
                                     std::round(at.bearingDeg) == 360 ? 0.0 : at.bearingDeg, at.distanceKm},
                                    false);
            return;
        }
        const std::string format = std::string(readoutStart) + (southern ? " ###.###" : " ##.###") + display::degreeSign +
                                   " Long.: ####.###" + display::degreeSign + " \\    \\";
        display::printFormatted(screen, format, {double(at.latitude), double(at.longitude), at.gridSquare}, false);
    };
    print(program.screen());
    if (program.live.shown) print(*program.live.under);
}

// One poll of the pickers: the pointer's position (map form) and grid square
// into the caller's variables and the live read-out on row 1.
platform::MouseState readPointer(kernel::Program& program, float& latitude, float& longitude, std::string& gridSquare) {
    const platform::MouseState mouse = program.platform.mouseState();
    const PointerAt at = pointerAt(program, mouse.x, mouse.y);
    latitude = at.latitude;
    longitude = at.longitude;
    gridSquare = at.gridSquare;
    printReadout(program, at);
    return mouse;
}

// What a live drawing may change in the state, put back when it is done:
// the drawing shows, the state keeps only what was fixed (the results record
// above all, which the exports write).
class LiveScratch {
public:
    explicit LiveScratch(kernel::Program& program)
        : program_(program), state_(program.state), scatterPoint_(state_.scatterPoint), dipCell_(state_.dipCell),
          stations_(state_.stations), entryText_(state_.entryText), pictureBaseName_(state_.pictureBaseName),
          analysisRunning_(state_.analysisRunning) {
        std::swap(results_, state_.results);
        // Drawn whole even after F10 in the pick: F10 stops the analysis that
        // follows the click, as without live mode.
        state_.analysisRunning = true;
        program_.live.drawing = true;
    }
    ~LiveScratch() {
        program_.live.drawing = false;
        std::swap(results_, state_.results);
        state_.scatterPoint = scatterPoint_;
        state_.dipCell = dipCell_;
        state_.stations = stations_;
        state_.entryText = entryText_;
        state_.pictureBaseName = pictureBaseName_;
        state_.analysisRunning = analysisRunning_;
    }
    LiveScratch(const LiveScratch&) = delete;
    LiveScratch& operator=(const LiveScratch&) = delete;

private:
    kernel::Program& program_;
    kernel::ProgramState& state_;
    formats::ResultRecord results_;
    scatter::ScatterPoint scatterPoint_;
    scatter::DipCell dipCell_;
    std::array<scatter::StationRecord, 2> stations_;
    std::string entryText_, pictureBaseName_;
    bool analysisRunning_;
};

// A live pick that ends by a throw (a handler's ReturnToMenu took the result
// away already; EndProgram ends the run) leaves no layer behind for the next pick.
struct LiveLayerForgotten {
    kernel::Program& program;
    ~LiveLayerForgotten() {
        program.live.shown = false;
        program.live.drawing = false;
    }
};

}  // namespace

namespace {

bool overMapView(const map::MapFrame& frame, const platform::MouseState& mouse) {
    return mouse.x >= frame.viewLeft && mouse.x <= frame.viewRight && mouse.y >= frame.viewTop &&
           mouse.y <= frame.viewBottom;
}

// The menu's read-out on row 1 for the pointer where it is now.
void printMenuReadout(kernel::Program& program) {
    display::Screen& screen = program.screen();
    // In the menu's colours, the text cursor put back where it was.
    const int row = screen.cursorRow, col = screen.cursorCol;
    const int foreground = screen.foreground, background = screen.background;
    display::setTextColor(screen, display::textColour, display::backgroundColour);
    float latitude = 0, longitude = 0;
    std::string gridSquare;
    readPointer(program, latitude, longitude, gridSquare);
    display::setTextColor(screen, foreground, background);
    display::setTextPosition(screen, row, col);
}

}  // namespace

void followPointerAtMenu(kernel::Program& program, platform::MouseState& last) {
    if (!program.state.mousePresent) return;
    const platform::MouseState mouse = program.platform.mouseState();
    if (mouse.x == last.x && mouse.y == last.y) return;
    last = mouse;
    if (overMapView(program.state.mapFrame, mouse)) printMenuReadout(program);
}

void readPointerOnNewFrame(kernel::Program& program) {
    if (!program.state.mousePresent) return;
    // Only a read-out that is shown: one the analyses blanked stays blank
    // until the pointer moves.
    if (!kernel::azimuthalShown(program.state) && display::textRow(program.screen(), 1).rfind(readoutStart, 0) != 0)
        return;
    const platform::MouseState mouse = program.platform.mouseState();
    if (overMapView(program.state.mapFrame, mouse)) printMenuReadout(program);
}

namespace {

// Waits, polling, until the left button is up: one press makes one pick.
void waitForLeftRelease(kernel::Program& program) {
    while (program.platform.mouseState().left) kernel::waitStep(program);
}

// Why a typed square of 4 or 6 characters (`text`, upper-cased, at `radian`)
// is refused, or nothing. Other texts, and squares on the map, are converted
// by the usual arithmetic even when their characters are unusual.
// The user's own location (F7) may lie off the map: only what cannot be a grid
// square is refused there.
std::string refusalFor(const map::ViewProjection& view, EntryFor who, const std::string& text,
                       const geodesy::GeoPoint& radian) {
    const map::MapFrame& frame = view.frame;
    if (text.size() != 4 && text.size() != 6) return {};
    const double latitude = static_cast<float>(radian.latitude * geodesy::radToDeg);
    const double longitude = static_cast<float>(radian.longitude * geodesy::radToDeg);
    // A map across 180 degrees has its right edge beyond 180: a square east of
    // 180 lies on it one turn further east.
    const auto acrossMap = [&frame](double lon) {
        return lon >= std::min(frame.leftLongitude, frame.rightLongitude) &&
               lon <= std::max(frame.leftLongitude, frame.rightLongitude);
    };
    // The azimuthal view: on the disc.
    const bool inside = view.kind == map::ViewKind::Azimuthal ? map::screenPointOf(view, latitude, longitude).has_value() :
                        latitude >= std::min(frame.topLatitude, frame.bottomLatitude) &&
                        latitude <= std::max(frame.topLatitude, frame.bottomLatitude) &&
                        (acrossMap(longitude) || acrossMap(longitude + 360));
    if (inside) return {};
    const bool square = geodesy::isGridSquare(text);
    if (square && who == EntryFor::UserLocation) return {};
    return text + (square ? " is outside this map. " : " is not a grid square. ");
}

// A typed reply read once: upper-cased, converted on a copy of the run's
// codes table (missing characters reported as the conversion goes), and
// judged.
struct TypedSquare {
    std::string asTyped;             // upper-cased
    std::string completed;           // as converted: 4 characters completed with "MM"
    geodesy::GeoPoint radian;        // latitude north, longitude east
    geodesy::GridSquareCodes codes;  // the table after this conversion
    std::string refusal;             // why it is refused, or nothing
};

TypedSquare readTypedSquare(kernel::Program& program, EntryFor who, const std::string& typed) {
    TypedSquare square;
    square.asTyped = upperCased(typed);
    // F2 converts its stations' text as typed (the conversion folds the
    // letters' case itself); the others convert the upper-cased text. Where
    // a square is judged and where it is placed is the same conversion.
    square.completed = isStation(who) ? typed : square.asTyped;
    square.codes = program.state.gridSquareCodes;
    square.radian = geodesy::gridSquareToGeo(square.completed, square.codes,
                                             [&program](int number) { kernel::handleError(program, number); });
    square.refusal = refusalFor(kernel::viewOf(program.state), who, square.asTyped, square.radian);
    return square;
}

EntryResult typedEntry(kernel::Program& program, EntryFor who, const EntryTexts& texts) {
    display::Screen& screen = program.screen();
    display::setTextColor(screen, display::textColour, display::backgroundColour);
    TypedSquare square;
    std::string refusal;  // why the last reply was refused: shown before the prompt
    for (;;) {
        if (texts.promptRow == 20 || !refusal.empty()) {
            display::setTextPosition(screen, texts.promptRow, 1);
            display::printText(screen, std::string(79, ' '));
        }
        display::setTextPosition(screen, texts.promptRow, 1);
        if (!refusal.empty()) display::printText(screen, refusal);
        const platform::Reply reply = kernel::readLine(program, texts.prompt, platform::ReplyKind::Text);
        if (reply.text.empty() || reply.ended) {
            EntryResult cancelled;
            cancelled.cancelled = true;
            cancelled.typed = true;
            return cancelled;
        }
        square = readTypedSquare(program, who, reply.text);
        refusal = square.refusal;
        if (refusal.empty()) break;
    }

    program.state.gridSquareCodes = square.codes;
    EntryResult result;
    result.typed = true;
    // F2 keeps its stations' squares as typed (4 characters stay 4).
    result.gridSquare = isStation(who) ? square.asTyped : square.completed;
    result.mapForm = {static_cast<float>(square.radian.latitude * geodesy::radToDeg),
                      static_cast<float>(square.radian.longitude * geodesy::radToDeg)};
    result.pointWestRad = {square.radian.latitude, -square.radian.longitude};
    if (texts.markerAtOnce) ui::drawMarker(program, result.mapForm.latitude, result.mapForm.longitude, display::markerColour);
    return result;
}

EntryResult clickedEntry(kernel::Program& program, EntryFor who, const EntryTexts& texts, const LivePreview& preview) {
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
    std::string typedLetter;
    pickLocation(program, result.mapForm.latitude, result.mapForm.longitude, result.gridSquare,
                 who == EntryFor::UserLocation ? LivePreview{} : preview, &typedLetter);
    if (!typedLetter.empty()) {
        // A square is being typed: this entry goes on as a typed one, from
        // the letter typed, its prompt in place of the click text.
        if (state.pointerShown) kernel::mouseHide(program);
        program.platform.input.keys.push_front(typedLetter);
        EntryTexts typed = texts;
        typed.promptRow = 20;
        return typedEntry(program, who, typed);
    }
    result.pointWestRad = geodesy::westRadianOf(result.mapForm);
    result.cancelled = result.gridSquare.empty();
    // F2 hides the pointer only after its second station.
    if (!result.cancelled && !isStation(who) && state.pointerShown) kernel::mouseHide(program);
    return result;
}

}  // namespace

EntryResult askLocation(kernel::Program& program, EntryFor who, const LivePreview& preview) {
    const EntryTexts texts = textsFor(who);
    const kernel::AwaitingEntry waiting(program.state);
    return program.state.keyboardEntry ? typedEntry(program, who, texts) : clickedEntry(program, who, texts, preview);
}

void cancelEntry(kernel::Program& program) {
    ui::clearPromptRows(program);
    if (!program.state.keyboardEntry) kernel::mouseHide(program);
    kernel::returnToMenu();
}

void showLiveResult(kernel::Program& program, const LivePreview& preview, int x, int y) {
    display::Screen& screen = program.screen();
    const PointerAt pointer = pointerAt(program, x, y);
    EntryResult at;
    at.mapForm = {pointer.latitude, pointer.longitude};
    at.pointWestRad = geodesy::westRadianOf(at.mapForm);
    at.gridSquare = pointer.gridSquare;
    kernel::beginLiveResult(program.live, screen);
    program.live.x = x;
    program.live.y = y;
    // The text and drawing settings of the pick go on as they were: the
    // drawing leaves only its pixels and texts.
    const int cursorRow = screen.cursorRow, cursorCol = screen.cursorCol;
    const int foreground = screen.foreground, background = screen.background;
    const display::Viewport viewport = screen.viewport;
    const display::WorldWindow world = screen.world;
    const bool pointerShown = program.state.pointerShown;
    try {
        LiveScratch scratch(program);
        // The marker a click draws, then what the feature draws after it.
        ui::drawMarker(program, at.mapForm.latitude, at.mapForm.longitude, display::markerColour);
        preview(program, at);
    } catch (...) {
        // Whatever ended the drawing, the fixed screen stays as it was.
        kernel::removeLiveResult(program);
        throw;
    }
    screen.cursorRow = cursorRow;
    screen.cursorCol = cursorCol;
    screen.foreground = foreground;
    screen.background = background;
    screen.viewport = viewport;
    screen.world = world;
    if (pointerShown && !program.state.pointerShown) kernel::mouseShow(program);
}

void pickLocation(kernel::Program& program, float& latitude, float& longitude, std::string& gridSquare,
                  const LivePreview& preview, std::string* typedLetter) {
    kernel::mouseShow(program);
    // Live: the newest pointer position at each pass (a front end takes all
    // the motion that has queued up in one pass), one drawing a pass at the
    // most and none while the pointer stays on its pixel.
    const bool live = preview && program.state.liveMode;
    LiveLayerForgotten forgotten{program};
    bool escaped = false;
    for (;;) {
        const platform::MouseState mouse = program.platform.mouseState();
        const PointerAt at = pointerAt(program, mouse.x, mouse.y);
        latitude = at.latitude;
        longitude = at.longitude;
        gridSquare = at.gridSquare;
        if (live && !at.onView) {
            kernel::removeLiveResult(program);
        } else if (live) {
            if (mouse.left || mouse.right) kernel::removeLiveResult(program);  // the pick goes on as without live mode
            else if (!program.live.shown || program.live.x != mouse.x || program.live.y != mouse.y)
                showLiveResult(program, preview, mouse.x, mouse.y);
        }
        printReadout(program, at);
        if (mouse.left && !at.onView) {
            // A click off the azimuthal disc picks nothing.
            waitForLeftRelease(program);
        } else if (mouse.left) {
            if (program.state.pointerShown) kernel::mouseHide(program);
            ui::drawMarker(program, latitude, longitude, display::markerColour);
            kernel::mouseShow(program);
            break;
        }
        if (mouse.right) {
            gridSquare.clear();
            return;  // without waiting for the button's release
        }
        const std::string key = kernel::pollKey(program);
        if (key.size() == 1 && key[0] == platform::escapeKey) {
            escaped = true;
            break;
        }
        if (typedLetter != nullptr && key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0]))) {
            kernel::removeLiveResult(program);
            *typedLetter = key;
            gridSquare.clear();
            return;
        }
        kernel::stepBoundary(program);
        if (program.state.awaitingEntry && program.state.entryEnded) {
            // F10: as a cancel
            kernel::removeLiveResult(program);
            gridSquare.clear();
            return;
        }
        // A handler that ran there (F6, F8, F9) took the live result away
        // and returned: it is drawn again at once, for the height as it is now.
        if (live && at.onView && !program.live.shown) showLiveResult(program, preview, mouse.x, mouse.y);
        kernel::waitForInput(program);
    }
    kernel::removeLiveResult(program);
    if (escaped) gridSquare.clear();
    waitForLeftRelease(program);
}

void trackLocation(kernel::Program& program, float& latitude, float& longitude, std::string& gridSquare,
                   int* pixelX, int* pixelY, const std::function<void(const std::string&)>& onKey) {
    for (;;) {
        const platform::MouseState mouse = readPointer(program, latitude, longitude, gridSquare);
        if (pixelX != nullptr) *pixelX = mouse.x;
        if (pixelY != nullptr) *pixelY = mouse.y;
        const bool offView = !pointerAt(program, mouse.x, mouse.y).onView;
        if (mouse.left && offView) {
            // A click off the azimuthal disc names nothing.
            waitForLeftRelease(program);
        } else if (mouse.left) {
            if (program.state.pointerShown) kernel::mouseHide(program);
            kernel::mouseShow(program);
            break;
        }
        if (!program.state.analysisRunning || mouse.right) {
            gridSquare.clear();
            return;
        }
        const std::string key = kernel::pollKey(program);
        // The point under the pointer, as if clicked (off the azimuthal disc there is none).
        if (key.size() == 1 && key[0] == platform::escapeKey && !offView) break;
        if (onKey) onKey(key);
        kernel::waitStep(program);
    }
    waitForLeftRelease(program);
}

}  // namespace ui
