#include "kernel/Sky.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace kernel {

spaceweather::UnixSeconds skyNow(const Sky& sky) {
    if (sky.fixedNow) return *sky.fixedNow;
    return static_cast<spaceweather::UnixSeconds>(std::time(nullptr));
}

bool kpReadoutShown(const Sky& sky) { return sky.kpSource || sky.forecastSource; }

const spaceweather::KpSlot* chosenSlot(const Sky& sky) {
    if (!sky.forecast || !sky.slotStart) return nullptr;
    const std::size_t k = spaceweather::slotAt(*sky.forecast, *sky.slotStart);
    return k < sky.forecast->slots.size() ? &sky.forecast->slots[k] : nullptr;
}

// A forecast stays good through the interval it speaks from: the
// one-minute value of that interval is no newer than it.
bool forecastStale(const Sky& sky) {
    return sky.forecast && sky.kp && sky.forecast->asOf + spaceweather::kpInterval <= sky.kp->time;
}

bool stepSlot(Sky& sky, int step) {
    if (!sky.forecast || sky.forecast->slots.empty()) return false;
    const std::vector<spaceweather::KpSlot>& slots = sky.forecast->slots;
    const long count = static_cast<long>(slots.size());
    long at = -1;
    if (const spaceweather::KpSlot* chosen = chosenSlot(sky)) {
        at = static_cast<long>(chosen - slots.data()) + step;
    } else {
        // From the present: the slot holding it, or the one nearest before
        // (or after) it when it falls in a gap or beyond an end.
        const spaceweather::UnixSeconds now = skyNow(sky);
        long present = -1;
        for (long k = 0; k < count; ++k)
            if (slots[static_cast<std::size_t>(k)].start <= now) present = k;
        if (present >= 0 && now < slots[static_cast<std::size_t>(present)].start + spaceweather::kpInterval)
            at = present + step;
        else at = step > 0 ? present + 1 : present;
    }
    if (at < 0 || at >= count) return false;
    sky.slotStart = slots[static_cast<std::size_t>(at)].start;
    return true;
}

bool chooseSlotAt(Sky& sky, spaceweather::UnixSeconds time) {
    if (!sky.forecast) return false;
    const std::size_t k = spaceweather::slotAt(*sky.forecast, time);
    if (k >= sky.forecast->slots.size()) return false;
    sky.slotStart = sky.forecast->slots[k].start;
    return true;
}

namespace {
// "05-28 03-06Z" of a slot.
std::string slotHours(spaceweather::UnixSeconds start) {
    const std::string utc = spaceweather::formatUtc(start);  // "2026-05-28 03:00 UTC"
    const spaceweather::UnixSeconds endHour = (start + spaceweather::kpInterval) / 3600 % 24;
    char text[24];
    std::snprintf(text, sizeof text, "%s %s-%02dZ", utc.substr(5, 5).c_str(), utc.substr(11, 2).c_str(),
                  static_cast<int>(endHour));
    return text;
}
}  // namespace

std::string slotLine(const Sky& sky) {
    const spaceweather::KpSlot* slot = chosenSlot(sky);
    if (slot == nullptr) return {};
    const spaceweather::UnixSeconds now = skyNow(sky);
    const char* when = slot->start + spaceweather::kpInterval <= now ? "past" : slot->start <= now ? "now" : "ahead";
    char value[16];
    std::snprintf(value, sizeof value, "%.2f", slot->kp);
    return slotHours(slot->start) + " " + when + " Kp " + value + " " + spaceweather::slotKindName(slot->kind) +
           (forecastStale(sky) ? " old" : "");
}

std::string slotCaption(const Sky& sky) {
    const spaceweather::KpSlot* slot = chosenSlot(sky);
    if (slot == nullptr) return {};
    char value[16];
    std::snprintf(value, sizeof value, "%.2f", slot->kp);
    return "Forecast slot " + spaceweather::formatUtc(slot->start) + ", 3 h: Kp " + value + " " +
           spaceweather::slotKindName(slot->kind) + (forecastStale(sky) ? " (stale forecast)" : "");
}

std::string kpReadout(const Sky& sky, bool compact) {
    if (const spaceweather::KpSlot* slot = chosenSlot(sky)) {
        static constexpr const char* shortKinds[] = {"obs", "est", "pred"};
        char value[16];
        std::snprintf(value, sizeof value, compact ? "%.1f" : "%.2f", slot->kp);
        return std::string(compact ? "Kp" : "Kp ") + value + " " + shortKinds[static_cast<int>(slot->kind)];
    }
    const bool failing = !sky.kpFailure.empty();
    if (!sky.kp) {
        if (!failing) return "Kp --";
        return compact ? "Kp -- err" : "Kp --      ?";
    }
    char value[16];
    std::snprintf(value, sizeof value, compact ? "%.1f" : "%.2f", sky.kp->kp);
    // The value of an interval still running is as new as can be.
    const spaceweather::UnixSeconds age = std::max<spaceweather::UnixSeconds>(
        0, skyNow(sky) - spaceweather::kpIntervalEnd(*sky.kp));
    const bool stale = age >= kpStaleAfter;
    if (compact) return std::string("Kp") + value + " " + (failing ? "err" : stale ? "old" : spaceweather::formatAge(age));
    std::string text = std::string("Kp ") + value + " " + spaceweather::formatAge(age);
    if (!failing) return text + (stale ? "!" : "");
    text.resize(11, ' ');
    return text + "?";
}

std::string auroraCaption(const Sky& sky) {
    if (!sky.aurora) return {};
    std::string text = "Aurora " + spaceweather::formatUtc(sky.aurora->forecastTime);
    if (skyNow(sky) - sky.aurora->forecastTime >= auroraStaleAfter) text += " old";
    if (!sky.auroraFailure.empty()) text += " ?";
    return text;
}

std::string kpDefaultAnswer(const Sky& sky) {
    const spaceweather::KpSlot* slot = chosenSlot(sky);
    if (!sky.kp && slot == nullptr) return {};
    const long k = std::lround(slot != nullptr ? slot->kp : sky.kp->kp);
    if (k < 3 || k > 9) return {};
    return std::to_string(k);
}

}  // namespace kernel
