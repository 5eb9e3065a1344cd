// The antenna rotator of a run (--rotator): the connection, the last
// position read, the beam line on the map with the pixels it covers, and
// when a connection that is down is tried again.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rotator/Rotator.h"

namespace kernel {

struct RotatorState {
    bool configured = false;  // --rotator given
    rotator::Request request;
    float azimuthOffset = 0;  // --rotator-offset: added to every bearing sent
    rotator::Rotator link;
    bool positionKnown = false;
    rotator::Position position;
    std::chrono::steady_clock::time_point lastPoll{};
    // The beam drawn now: each covered pixel's index and the colour under it.
    std::vector<std::pair<std::size_t, std::uint8_t>> beamUnder;
    std::string notice;       // the last notice, as shown
    std::string openFailure;  // why the rotator could not be opened
    bool connectedOnce = false;  // open at some time of this run: a new connection is its coming back
    // While not connected: the next try, and the wait before it, doubled
    // after each failed try up to a limit (zero before the first failure).
    std::chrono::steady_clock::time_point nextTry{};
    std::chrono::milliseconds retryDelay{0};

    RotatorState() = default;
    RotatorState(const RotatorState&) = delete;
    RotatorState& operator=(const RotatorState&) = delete;
    ~RotatorState() { rotator::close(link); }
};

}  // namespace kernel
