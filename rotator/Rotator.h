// A rotator turning the antenna, through Hamlib: every call runs on a worker
// thread of its own and is awaited at most a time limit, so the program never
// hangs on a rotator that has gone silent. A failure comes back as one line
// of text (a notice) and the program goes on.
//
// The browser build has no Hamlib: there the backend is a stub (chosen in
// CMake) and every open fails with a notice.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace rotator {

// What the rotator can do, as it reports it after opening.
struct Capabilities {
    bool elevationAxis = false;
    float minAzimuth = 0, maxAzimuth = 360;
    float minElevation = 0, maxElevation = 90;
};

struct Position {
    float azimuth = 0;    // degrees, as the rotator counts them
    float elevation = 0;  // degrees
};

struct Reply {
    bool ok = false;
    std::string notice;  // one line when !ok
    // With !ok: the connection failed or the rotator stopped answering. The
    // rotator is then no longer open; open it again (at once or with
    // startOpen) to go on.
    bool lost = false;
    Position position;   // for a position read
};

// What a rotator may report, in degrees: an azimuth range or a position
// beyond these (or not a number) is no real rotator's, and is refused.
// Three turns each way covers every rotator that winds past a full turn.
constexpr double plausibleAzimuthDeg = 3 * 360;
constexpr double plausibleElevationDeg = 360;

// Whether a rotator's reported ranges are ones a rotator can have; false
// with a one-line reason otherwise.
bool plausibleRanges(const Capabilities& capabilities, std::string& why);
// Whether a position read is one a rotator can stand at: finite, within the
// plausible bounds above.
bool plausiblePosition(const Position& position);

// Hamlib's model numbers (rotctl -l): 1 the dummy, 2 NET rotctl (a rotctld).
struct Request {
    int model = 0;
    std::string port;  // serial device or HOST:PORT; empty = the model's default
};

// "MODEL[,PORT]"; false with a one-line error otherwise.
bool parseRequest(std::string_view text, Request& request, std::string& error);

struct Link;  // the worker and the connection, shared with the worker thread

struct Rotator {
    std::shared_ptr<Link> link;
    Capabilities capabilities;
    std::chrono::milliseconds limit{3000};  // how long any call is awaited
    bool open = false;
};

// Each call below waits for its reply at most rotator.limit. A call that
// gets no answer in time leaves the worker busy; until it ends, further calls
// fail at once with a notice. A reply with `lost` set leaves the rotator not
// open. A position read that is not plausible (above) is a failed reading.
// Open refuses a rotator whose ranges are not plausible.
Reply open(Rotator& rotator, const Request& request);
Reply setPosition(Rotator& rotator, Position position);
Reply getPosition(Rotator& rotator);
Reply stop(Rotator& rotator);
Reply park(Rotator& rotator);
void close(Rotator& rotator);

// The position read without waiting: start one (false when the worker is
// busy or the rotator not open), later take its reply once it has come.
bool startPositionRead(Rotator& rotator);
bool takePositionRead(Rotator& rotator, Reply& reply);

// Opening again without waiting, for a rotator that is not open (never
// opened, or its connection lost): start one (false while the worker is
// busy or the rotator is open), later take its reply once it has come; the
// rotator is open from then when the reply is ok.
bool startOpen(Rotator& rotator, const Request& request);
bool takeOpen(Rotator& rotator, Reply& reply);

// The azimuth to send for a bearing (degrees from north): `offset` added
// (for a rotator counting from another zero), then brought into the
// rotator's range where a whole number of turns of 360 degrees does it (the
// turn nearest the end it was beyond), else held to that end. Takes
// constant time whatever the range.
float azimuthFor(const Capabilities& capabilities, float bearing, float offset);
// A bearing 0..360 for the rotator's azimuth.
float bearingOf(float azimuth, float offset);

}  // namespace rotator
