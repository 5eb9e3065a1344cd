// The native build's rotators: Hamlib's rot_* calls, on the worker thread.
#include <hamlib/rotator.h>

#include <cstring>
#include <mutex>
#include <string>

#include "rotator/Backend.h"

namespace rotator {

// Holds the ROT made by rot_init in backendOpen; the caller owns the Connection until it passes it
// to backendClose.
struct Connection {
    ROT* rot = nullptr;
};

namespace {

// Hamlib's rigerror() text carries its debug trail: the program names the
// error codes itself, one line each.
std::string hamlibError(int code) {
    // Hamlib status codes may come negated, so the switch uses the magnitude: -RIG_ETIMEOUT and
    // RIG_ETIMEOUT both read "timed out". The default text shows the code as passed, sign
    // included.
    switch (code < 0 ? -code : code) {
    case RIG_EINVAL: return "invalid parameter";
    case RIG_ECONF: return "invalid configuration";
    case RIG_ENOMEM: return "out of memory";
    case RIG_ENIMPL: return "not implemented";
    case RIG_ETIMEOUT: return "timed out";
    case RIG_EIO: return "connection failed or lost";
    case RIG_EINTERNAL: return "internal Hamlib error";
    case RIG_EPROTO: return "protocol error (not a rotator's answer)";
    case RIG_ERJCTED: return "command rejected";
    case RIG_ENAVAIL: return "not available on this rotator";
    case RIG_EDOM: return "out of the rotator's range";
    default: return "Hamlib error " + std::to_string(code);
    }
}

// True for RIG_OK; else the reply says why, and whether the connection is
// gone: it failed (the daemon ended), went silent, or answered out of step.
bool outcome(int status, Reply& reply) {
    if (status == RIG_OK) return true;
    reply.notice = hamlibError(status);
    const int code = status < 0 ? -status : status;
    // Only I/O failure, timeout and protocol error mark the connection lost; any other code, such
    // as a rejected command, sets lost to false and keeps the connection.
    reply.lost = code == RIG_EIO || code == RIG_ETIMEOUT || code == RIG_EPROTO;
    return false;
}

void quietHamlib() {
    static std::once_flag once;
    // call_once sets Hamlib's debug level once per process, however many opens run or race.
    std::call_once(once, [] { rig_set_debug(RIG_DEBUG_NONE); });
}

}  // namespace

bool backendAvailable() { return true; }

Connection* backendOpen(const Request& request, int timeoutMs, Capabilities& capabilities, std::string& error) {
    quietHamlib();
    ROT* rot = rot_init(request.model);
    if (rot == nullptr) {
        error = "no Hamlib rotator model " + std::to_string(request.model);
        return nullptr;
    }
    // With an empty port, the model's own default pathname from rot_init stays.
    if (!request.port.empty()) {
        std::strncpy(rot->state.rotport.pathname, request.port.c_str(), HAMLIB_FILPATHLEN - 1);
        // strncpy leaves no terminator when it truncates, so the last byte is set by hand.
        rot->state.rotport.pathname[HAMLIB_FILPATHLEN - 1] = '\0';
    }
    rot->state.rotport.timeout = timeoutMs;
    // No retries, so a silent rotator fails after one timeout of timeoutMs.
    rot->state.rotport.retry = 0;
    const int status = rot_open(rot);
    if (status != RIG_OK) {
        error = hamlibError(status);
        // The ROT from rot_init is freed here because no Connection will own it.
        rot_cleanup(rot);
        return nullptr;
    }
    const rot_state& state = rot->state;
    capabilities.minAzimuth = static_cast<float>(state.min_az);
    capabilities.maxAzimuth = static_cast<float>(state.max_az);
    capabilities.minElevation = static_cast<float>(state.min_el);
    capabilities.maxElevation = static_cast<float>(state.max_el);
    capabilities.elevationAxis =
        (rot->caps->rot_type & ROT_FLAG_ELEVATION) != 0 || (request.model == 2 && state.max_el > state.min_el);
    // An empty or inverted azimuth range, e.g. 0..0, becomes 0..360.
    if (capabilities.maxAzimuth <= capabilities.minAzimuth) {
        capabilities.minAzimuth = 0;
        capabilities.maxAzimuth = 360;
    }
    return new Connection{rot};
}

bool backendSet(Connection* connection, Position position, Reply& reply) {
    return outcome(rot_set_position(connection->rot, position.azimuth, position.elevation), reply);
}

bool backendGet(Connection* connection, Reply& reply) {
    azimuth_t az = 0;
    elevation_t el = 0;
    // On failure reply.position is left as it was.
    if (!outcome(rot_get_position(connection->rot, &az, &el), reply)) return false;
    reply.position.azimuth = static_cast<float>(az);
    reply.position.elevation = static_cast<float>(el);
    return true;
}

bool backendStop(Connection* connection, Reply& reply) { return outcome(rot_stop(connection->rot), reply); }

bool backendPark(Connection* connection, Reply& reply) { return outcome(rot_park(connection->rot), reply); }

void backendClose(Connection* connection) {
    // A null Connection is accepted, so callers may close without checking that the open
    // succeeded.
    if (connection == nullptr) return;
    // The port is closed before rot_cleanup frees the ROT, and the Connection is deleted last.
    rot_close(connection->rot);
    rot_cleanup(connection->rot);
    delete connection;
}

}  // namespace rotator
