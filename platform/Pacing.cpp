#include "platform/Pacing.h"

#include <algorithm>

namespace platform {

namespace {

constexpr double clockReadSpacing_ms = 1.0;
constexpr unsigned maxCallsPerReading = 256;

}  // namespace

void PumpThrottle::waited(double now) {
    looked(now);
    calls_ = 0;
    callsPerReading_ = 1;
}

PumpThrottle::Due PumpThrottle::reading(double now) {
    const double sinceRead = now - readAt_;
    readAt_ = now;
    if (sinceRead < clockReadSpacing_ms / 2)
        callsPerReading_ = std::min(callsPerReading_ * 2, maxCallsPerReading);
    else if (sinceRead > clockReadSpacing_ms * 2)
        callsPerReading_ = std::max(callsPerReading_ / 4, 1u);
    if (now - lookedAt_ < pacing_.look_ms) return Due::Nothing;
    lookedAt_ = now;
    return now - presentedAt_ >= pacing_.present_ms ? Due::LookAndPresent : Due::Look;
}

}  // namespace platform
