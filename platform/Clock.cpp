#include "platform/Clock.h"

#include <chrono>
#include <ctime>

namespace platform {

std::int64_t localHundredthsSinceMidnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::int64_t wholeSeconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
    return wholeSeconds * 100 + (sinceEpoch_ms % 1000) / 10;
}

}  // namespace platform
