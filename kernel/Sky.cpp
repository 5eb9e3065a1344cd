#include "kernel/Sky.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace kernel {

void postSkyReport(SkyMailbox& mailbox, SkyReport report) {
    const std::lock_guard<std::mutex> lock(mailbox.mutex);
    mailbox.reports.push_back(std::move(report));
}

std::vector<SkyReport> takeSkyReports(SkyMailbox& mailbox) {
    const std::lock_guard<std::mutex> lock(mailbox.mutex);
    std::vector<SkyReport> taken;
    taken.swap(mailbox.reports);
    return taken;
}

spaceweather::UnixSeconds skyNow(const Sky& sky) {
    if (sky.fixedNow) return *sky.fixedNow;
    return static_cast<spaceweather::UnixSeconds>(std::time(nullptr));
}

std::string kpReadout(const Sky& sky, bool compact) {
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
    if (!sky.kp) return {};
    const long k = std::lround(sky.kp->kp);
    if (k < 3 || k > 9) return {};
    return std::to_string(k);
}

}  // namespace kernel
