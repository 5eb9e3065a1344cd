/*
 * Drives an antenna rotator through the rotator link and shows its reading on the screen. The beam
 * on the map is a line from the antenna site along the reported bearing, the status read-out sits
 * on row 20 and notices appear on row 21. openRotator connects once at start, and rotatorIdle then
 * works without blocking: it collects a background open or position read, starts the next one once
 * a second, and retries a lost connection after waits that double. The R, S and P keys use
 * needRotator, which opens at once and blocks, then command the rotator and read the position back
 * through takeReading. That step keeps the beam, the status and program.rotator.position in step.
 */
#include "features/Rotator.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <vector>

#include "display/Screen.h"
#include "geodesy/GridSquare.h"
#include "geodesy/SphericalGeometry.h"
#include "scatter/Constants.h"
#include "ui/MapView.h"
#include "ui/ScatterDrawing.h"

namespace features {

namespace {

constexpr int noticeRow = 21;
constexpr int statusRow = 20;
constexpr int statusColumn = 38;   // between F2's grid squares and its click prompt
constexpr std::size_t statusWidth = 13;
// The beam runs 1500 km in 20 km steps, which gives 75 segments. Each step's distance is divided
// by the earth radius to get the angular distance that destinationPoint takes.
constexpr double beamLengthKm = 1500;
constexpr double beamStepKm = 20;
constexpr double earthRadiusKm = 6365;
constexpr auto pollInterval = std::chrono::milliseconds(1000);
// A connection that is down is tried again after these waits, doubled from
// the first up to the longest; R, S and P try at once.
constexpr auto firstRetryDelay = std::chrono::milliseconds(1000);
constexpr auto longestRetryDelay = std::chrono::milliseconds(16000);

// Gives "model N" when no port was given, or "model N at PORT" when one was.
std::string rotatorName(const rotator::Request& request) {
    return "model " + std::to_string(request.model) + (request.port.empty() ? "" : " at " + request.port);
}

// A zero delay starts at the first wait. After that the waits run 1 s, 2 s, 4 s, 8 s, then 16 s
// from then on, each counted from now into nextTry.
void scheduleRetry(kernel::RotatorState& r) {
    r.retryDelay = r.retryDelay.count() == 0 ? firstRetryDelay : std::min(r.retryDelay * 2, longestRetryDelay);
    r.nextTry = std::chrono::steady_clock::now() + r.retryDelay;
}

// Keeps the bare text in rotator.notice. The row is padded to the last column but one, so a
// shorter notice wipes out a longer one. The colours and cursor are saved and put back, so the
// caller's text goes on where it left off.
void showNotice(kernel::Program& program, const std::string& text) {
    display::Screen& screen = program.screen();
    std::string line = "Rotator: " + text;
    line.resize(display::textColumns - 1, ' ');
    program.rotator.notice = text;
    const int fg = screen.foreground, bg = screen.background;
    const int row = screen.cursorRow, col = screen.cursorCol;
    display::setTextColor(screen, display::errorColour, display::backgroundColour);
    display::setTextPosition(screen, noticeRow, 1);
    display::printText(screen, line);
    display::setTextColor(screen, fg, bg);
    screen.cursorRow = row;
    screen.cursorCol = col;
}

// Whose antenna: the user location (F7) when set, else F2's first station.
bool antennaSite(const kernel::Program& program, scatter::StationRecord& site) {
    const kernel::ProgramState& state = program.state;
    // A user location of exactly 0, 0 counts as unset.
    if (state.userLocation.latitude != 0 || state.userLocation.longitude != 0) {
        site.latitude = state.userLocation.latitude;
        site.longitude = state.userLocation.longitude;
        site.gridSquare = geodesy::geoToGridSquare(site.latitude, site.longitude);
        return true;
    }
    // F2's first station counts only when its grid square holds a character other than a blank.
    if (state.stations[0].gridSquare.find_first_not_of(' ') != std::string::npos) {
        site = state.stations[0];
        return true;
    }
    return false;
}

// Each recorded pixel is restored only while it still has the beam colour, so anything drawn over
// the beam since then stays. The generation is bumped only when pixels were recorded.
void eraseBeam(kernel::Program& program) {
    display::Screen& screen = program.screen();
    for (const auto& [index, under] : program.rotator.beamUnder)
        if (screen.pixels[index] == rotatorBeamColour) screen.pixels[index] = under;
    if (!program.rotator.beamUnder.empty()) ++screen.generation;
    program.rotator.beamUnder.clear();
}

// Snapshots the whole pixel buffer before drawing. Afterwards every pixel that changed is kept
// with its old value in beamUnder, which is what eraseBeam undoes.
void drawBeam(kernel::Program& program) {
    eraseBeam(program);
    scatter::StationRecord site;
    if (!program.rotator.positionKnown || !antennaSite(program, site)) return;
    display::Screen& screen = program.screen();
    const std::vector<std::uint8_t> before(screen.pixels.begin(), screen.pixels.end());
    const float bearing = rotator::bearingOf(program.rotator.position.azimuth, program.rotator.azimuthOffset);
    // destinationPoint works in west-positive longitude radians, which is why the result's
    // longitude is negated below.
    const geodesy::GeoPoint start = geodesy::westRadianOf({site.latitude, site.longitude});
    const float bearingRad = static_cast<float>(bearing * scatter::degToRad);
    double lastLon = site.longitude, lastLat = site.latitude;
    const display::Viewport viewport = screen.viewport;
    const display::WorldWindow world = screen.world;
    // setMapView changes the viewport and world window. Both are saved above and restored after
    // the line is drawn.
    ui::setMapView(program);
    for (double km = beamStepKm; km <= beamLengthKm; km += beamStepKm) {
        const geodesy::GeoPoint p =
            geodesy::destinationPoint(bearingRad, static_cast<float>(km / earthRadiusKm), start.latitude, start.longitude);
        const double lat = p.latitude * scatter::radToDeg;
        // Each point is kept within 180 degrees of the last one, so the line does not cross the
        // whole map at the date line. For example, a last longitude of 179 and a new one of -179
        // become 179 and 181.
        double lon = -p.longitude * scatter::radToDeg;
        while (lon < lastLon - 180) lon += 360;
        while (lon > lastLon + 180) lon -= 360;
        display::drawLine(screen, lastLon, lastLat, lon, lat, rotatorBeamColour);
        lastLon = lon, lastLat = lat;
    }
    screen.viewport = viewport;
    screen.world = world;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (screen.pixels[i] != before[i]) program.rotator.beamUnder.emplace_back(i, before[i]);
}

std::string statusText(const kernel::Program& program) {
    char text[32] = "Rot ---";
    if (program.rotator.positionKnown) {
        const double az = std::nearbyint(rotator::bearingOf(program.rotator.position.azimuth, program.rotator.azimuthOffset));
        if (program.rotator.link.capabilities.elevationAxis)
            std::snprintf(text, sizeof text, "Rot %d%c/%d%c", int(az) % 360, display::degreeSign,
                          int(std::nearbyint(program.rotator.position.elevation)), display::degreeSign);
        else
            std::snprintf(text, sizeof text, "Rot %d%c", int(az) % 360, display::degreeSign);
    }
    std::string line = text;
    line.resize(statusWidth, ' ');
    return line;
}

// The cursor is restored here but the colours are not.
void showStatus(kernel::Program& program) {
    display::Screen& screen = program.screen();
    const std::string line = statusText(program);
    const int row = screen.cursorRow, col = screen.cursorCol;
    display::setTextPosition(screen, statusRow, statusColumn);
    display::printText(screen, line);
    screen.cursorRow = row;
    screen.cursorCol = col;
}

// No reading: neither a position on row 20 nor a beam on the map.
void loseReading(kernel::Program& program) {
    program.rotator.positionKnown = false;
    eraseBeam(program);
    showStatus(program);
}

// A call that failed: its notice; a lost connection also loses the reading
// and is tried again from the first wait on.
void callFailed(kernel::Program& program, const rotator::Reply& reply) {
    if (!reply.lost) {
        showNotice(program, reply.notice);
        return;
    }
    loseReading(program);
    program.rotator.retryDelay = {};
    scheduleRetry(program.rotator);
    showNotice(program, "lost (" + reply.notice + "), reconnecting");
}

// A connection made after the first (or after a failed first): said once.
void connectionMade(kernel::Program& program) {
    kernel::RotatorState& r = program.rotator;
    r.retryDelay = {};
    r.openFailure.clear();
    showNotice(program, (r.connectedOnce ? "back (" : "connected (") + rotatorName(r.request) + ")");
    r.connectedOnce = true;
}

// A failure that is not a lost connection loses the reading here. For a lost connection,
// callFailed does that itself. A good reading stores the position, redraws the beam and rewrites
// the status.
void takeReading(kernel::Program& program, const rotator::Reply& reply) {
    if (!reply.ok) {
        if (!reply.lost) loseReading(program);  // a lost connection loses it too
        callFailed(program, reply);
        return;
    }
    program.rotator.positionKnown = true;
    program.rotator.position = reply.position;
    drawBeam(program);
    showStatus(program);
}

// Sends the antenna to `bearing` and `elevation` (degrees) and waits for the
// rotator's reply (at most its time limit), then reads the position back.
void turnTo(kernel::Program& program, float bearing, float elevation) {
    kernel::RotatorState& r = program.rotator;
    const rotator::Capabilities& caps = r.link.capabilities;
    rotator::Position target;
    // The elevation is clamped into the rotator's range when it has an elevation axis, and is 0
    // when it has none.
    target.azimuth = rotator::azimuthFor(caps, bearing, r.azimuthOffset);
    target.elevation = caps.elevationAxis ? std::fmin(std::fmax(elevation, caps.minElevation), caps.maxElevation) : 0.0f;
    const rotator::Reply reply = rotator::setPosition(r.link, target);
    // When the set fails, no read-back is made.
    if (!reply.ok) {
        callFailed(program, reply);
        return;
    }
    // Setting lastPoll stops rotatorIdle from starting another read within the poll interval.
    r.lastPoll = std::chrono::steady_clock::now();
    takeReading(program, rotator::getPosition(r.link));
}

// True when the rotator is connected for a key's call; a connection that
// is down is tried at once, whatever the wait before the next try.
bool needRotator(kernel::Program& program) {
    kernel::RotatorState& r = program.rotator;
    if (!r.configured) {
        showNotice(program, "none (start with --rotator MODEL[,PORT])");
        return false;
    }
    // When the link is down, the open is tried right away and blocks, whatever nextTry says.
    if (r.link.open) return true;
    const rotator::Reply reply = rotator::open(r.link, r.request);
    if (!reply.ok) {
        r.openFailure = reply.notice;
        scheduleRetry(r);
        showNotice(program, "not connected: " + reply.notice);
        return false;
    }
    connectionMade(program);
    takeReading(program, rotator::getPosition(r.link));
    r.lastPoll = std::chrono::steady_clock::now();
    // Returns whether the link is still open, because the first read may already have lost the
    // connection.
    return r.link.open;
}

// Accepts only digits and dots, so signs, exponents and blanks fail. The end check rejects text
// such as "1.2.3" or ".". The range check takes 0 up to 360, so "360" passes and "361" does not.
bool parseBearing(const std::string& text, float& bearing) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return false;
    if (!(value >= 0 && value <= 360)) return false;
    bearing = static_cast<float>(value);
    return true;
}

}  // namespace

// Runs once at start and blocks. On success no notice is shown, but connectedOnce is set, so a
// later reconnect says "back".
void openRotator(kernel::Program& program) {
    kernel::RotatorState& r = program.rotator;
    if (!r.configured) return;
    const rotator::Reply reply = rotator::open(r.link, r.request);
    // loseReading puts "Rot ---" on row 20 while the retries run.
    if (!reply.ok) {
        // Tried again in the background until it comes up.
        r.openFailure = reply.notice;
        scheduleRetry(r);
        loseReading(program);
        showNotice(program, "cannot open model " + std::to_string(r.request.model) + ": " + reply.notice);
        return;
    }
    r.connectedOnce = true;
    takeReading(program, rotator::getPosition(r.link));
    r.lastPoll = std::chrono::steady_clock::now();
}

void rotatorIdle(kernel::Program& program) {
    kernel::RotatorState& r = program.rotator;
    if (!r.configured) return;
    const auto now = std::chrono::steady_clock::now();
    rotator::Reply reply;
    // Collects the result of a background open started on an earlier call, if one has finished.
    if (rotator::takeOpen(r.link, reply)) {
        if (reply.ok) {
            connectionMade(program);
            // Moving lastPoll back by a whole interval makes the check at the end start a position
            // read on this same call.
            r.lastPoll = now - pollInterval;  // read at once
        } else {
            // Quietly: the notice of the loss stands until it comes back.
            r.openFailure = reply.notice;
            scheduleRetry(r);
        }
    }
    if (!r.link.open) {
        // A new background open starts once the retry wait has run out.
        if (now >= r.nextTry) rotator::startOpen(r.link, r.request);
        // The read-out says "none" while there is none, though the screen
        // below it was drawn anew (an entry's prompt on row 20).
        if (now - r.lastPoll >= pollInterval) {
            r.lastPoll = now;
            // Once a second, the status is rewritten only if the text on row 20 differs from what
            // it should show.
            if (display::textRow(program.screen(), statusRow).substr(statusColumn - 1, statusWidth) != statusText(program))
                showStatus(program);
        }
        return;
    }
    // A finished read is taken first. The next read starts only while the link is still open and
    // the interval has passed, and lastPoll moves only when that start succeeds.
    if (rotator::takePositionRead(r.link, reply)) takeReading(program, reply);
    if (r.link.open && now - r.lastPoll >= pollInterval && rotator::startPositionRead(r.link)) r.lastPoll = now;
}

void turnRotator(kernel::Program& program) {
    if (!needRotator(program)) return;
    display::Screen& screen = program.screen();
    // Row 21 is blanked before the prompt and again after the reply, so neither an old notice nor
    // the typed reply stays there.
    display::setTextPosition(screen, noticeRow, 1);
    display::printText(screen, std::string(display::textColumns - 1, ' '));
    display::setTextPosition(screen, noticeRow, 1);
    const platform::Reply reply = kernel::readLine(program, "Bearing in degrees or grid square", platform::ReplyKind::Text);
    display::setTextPosition(screen, noticeRow, 1);
    display::printText(screen, std::string(display::textColumns - 1, ' '));
    float bearing = 0;
    // The reply is tried as a number of degrees first, and only then as a grid square.
    if (parseBearing(reply.text, bearing)) {
        turnTo(program, bearing, 0);
    } else if (geodesy::isGridSquare(reply.text)) {
        // A grid square's course is from the antenna: that needs its place.
        scatter::StationRecord site;
        if (!antennaSite(program, site)) {
            showNotice(program, "a grid square needs your location: set it (F7) or run F2 first");
            return;
        }
        // The grid square is upper-cased before it is converted to a place.
        std::string text = reply.text;
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        geodesy::GridSquareCodes codes;
        const geodesy::GeoPoint target = geodesy::gridSquareToGeo(text, codes, [](int) {});
        const geodesy::GeoPoint from = geodesy::radianOf({site.latitude, site.longitude});
        const geodesy::BearingDistance course =
            geodesy::bearingAndDistance(from.latitude, from.longitude, target.latitude, target.longitude);
        turnTo(program, static_cast<float>(course.bearing * scatter::radToDeg), 0);
    } else {
        // The echo of an unusable reply is cut to 20 characters.
        showNotice(program, "not a bearing (0 to 360) or a grid square: " + reply.text.substr(0, 20));
    }
}

void stopRotator(kernel::Program& program) {
    if (!needRotator(program)) return;
    const rotator::Reply reply = rotator::stop(program.rotator.link);
    if (!reply.ok) callFailed(program, reply);
    else takeReading(program, rotator::getPosition(program.rotator.link));
}

void parkRotator(kernel::Program& program) {
    if (!needRotator(program)) return;
    const rotator::Reply reply = rotator::park(program.rotator.link);
    if (!reply.ok) callFailed(program, reply);
    else takeReading(program, rotator::getPosition(program.rotator.link));
}

void rotatorKeyAtScatterer(kernel::Program& program, const std::string& key, float latitude, float longitude,
                           const scatter::ScattererView& view) {
    if (!program.rotator.configured) return;
    // Any key other than R keeps the rotator polled while F2's click loop waits.
    if (key != "R" && key != "r") {
        rotatorIdle(program);
        return;
    }
    if (!needRotator(program)) return;
    if (!view.reflects) {
        showNotice(program, "click a scatterer first");
        return;
    }
    scatter::StationRecord site;
    antennaSite(program, site);
    // view0 is the scatterer as seen from F2's first station, and it is used as it stands when the
    // antenna is that station.
    scatter::StationView seen = view.view0;
    if (site.latitude != program.state.stations[0].latitude || site.longitude != program.state.stations[0].longitude) {
        // The user's own antenna: the scatterer as seen from there.
        seen = scatter::viewScatterer(latitude, longitude, site, program.state.stations[1],
                                      program.state.scatterGeometry, ui::fieldModelOf(program.state))
                   .view0;
    }
    turnTo(program, static_cast<float>(seen.bearing * scatter::radToDeg),
           static_cast<float>(seen.elevation * scatter::radToDeg));
}

// Aims at the point on the line of sight at the scattering height set for the analysis, from the
// antenna site.
void aimRotatorAt(kernel::Program& program, float latitude, float longitude) {
    if (!needRotator(program)) return;
    scatter::StationRecord site;
    if (!antennaSite(program, site)) {
        showNotice(program, "set your location first (F7)");
        return;
    }
    const scatter::LineOfSight sight =
        scatter::lineOfSight(site, latitude, longitude, program.state.scatterGeometry.height);
    turnTo(program, static_cast<float>(sight.bearing * scatter::radToDeg),
           static_cast<float>(sight.elevation * scatter::radToDeg));
}

// Registers openRotator to run at start and rotatorIdle to run whenever the program waits for
// input.
kernel::Feature turnRotatorEntry() {
    // R in F2's click loop is read by that loop (features/FaiPath.cpp).
    return {
        .menuLetters = "Rr",
        .helpKey = "R",
        .helpText = "rotator: aim (S stop, P park)",
        .legendKey = "R ",
        .legend = {kernel::LegendRow{"", {{rotatorBeamColour, "antenna beam (yellow); R in F2 aims at a click"}}}},
        .handler = turnRotator,
        .usageKeys = "R",
        .usageText = "with --rotator: turn to a bearing or grid square; in F2's click loop, to the clicked scatterer",
        .atStart = openRotator,
        .whenIdle = rotatorIdle,
    };
}

kernel::Feature stopRotatorEntry() {
    return {
        .menuLetters = "Ss",
        .handler = stopRotator,
        .usageKeys = "S",
        .usageText = "with --rotator: stop the rotator",
    };
}

kernel::Feature parkRotatorEntry() {
    return {
        .menuLetters = "Pp",
        .handler = parkRotator,
        .usageKeys = "P",
        .usageText = "with --rotator: park the rotator",
    };
}

}  // namespace features
