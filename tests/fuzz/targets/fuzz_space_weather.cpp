// The space-weather readers on any bytes: the K-index feeds, the aurora
// nowcast, the settings file and the K-index cache. None may crash, read
// outside the bytes, accept a K-index outside 0 to 9 or a time outside the
// feeds' span.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "spaceweather/AuroraOval.h"
#include "spaceweather/KpIndex.h"
#include "spaceweather/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const spaceweather::UnixSeconds now = 1780000000;  // 2026-05-28
    const spaceweather::KpRead kp = spaceweather::readKpIndex(bytes, now);
    if (kp.ok && !(kp.value.kp >= 0 && kp.value.kp <= 9)) std::abort();
    if (kp.ok && kp.value.time > now + spaceweather::futureTolerance) std::abort();
    if (kp.ok && kp.value.time < now - spaceweather::feedSpan) std::abort();
    const spaceweather::AuroraRead aurora = spaceweather::readAuroraOval(bytes, now);
    if (aurora.ok) {
        if (aurora.oval.forecastTime > now + spaceweather::forecastReach) std::abort();
        if (aurora.oval.observationTime < now - spaceweather::feedSpan) std::abort();
        for (std::uint8_t p : aurora.oval.probability)
            if (p > 100) std::abort();
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)spaceweather::parseSettings(text);
    if (const auto cached = spaceweather::parseKpCache(text); cached && !(cached->value.kp >= 0 && cached->value.kp <= 9))
        std::abort();
    return 0;
}
