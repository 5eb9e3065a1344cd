// The K-index forecast reader on any bytes: it may not crash, read outside
// the bytes, or give a timeline with a slot off the three-hour grid, a
// K-index outside 0 to 9, two slots of one start, slots out of order, an
// observed slot in the future or a newest slot older than the feeds' span;
// its counts add up.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "spaceweather/KpForecast.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const spaceweather::UnixSeconds now = 1780000000;  // 2026-05-28
    const spaceweather::KpForecastRead read = spaceweather::readKpForecast(bytes, now);
    if (!read.ok) {
        if (read.error.empty() || read.error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    const std::vector<spaceweather::KpSlot>& slots = read.forecast.slots;
    if (slots.empty() || slots.back().start < now - spaceweather::feedSpan) std::abort();
    if (read.skipped > 0 && read.skippedWhy.empty()) std::abort();
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const spaceweather::KpSlot& slot = slots[k];
        if (slot.start % spaceweather::kpInterval != 0) std::abort();
        if (!(slot.kp >= 0 && slot.kp <= 9)) std::abort();
        if (slot.kind != spaceweather::KpSlotKind::Predicted && slot.start > now + spaceweather::futureTolerance)
            std::abort();
        if (k > 0 && slot.start <= slots[k - 1].start) std::abort();
        if (spaceweather::slotAt(read.forecast, slot.start) != k) std::abort();
    }
    return 0;
}
