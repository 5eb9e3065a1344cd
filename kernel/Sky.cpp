#include "kernel/Sky.h"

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
    if (!sky.kp) return "Kp --";
    char value[16];
    std::snprintf(value, sizeof value, compact ? "%.1f" : "%.2f", sky.kp->kp);
    const spaceweather::UnixSeconds age = skyNow(sky) - sky.kp->time;
    if (compact) return std::string("Kp") + value + " " + (age >= kpStaleAfter ? "old" : spaceweather::formatAge(age));
    return std::string("Kp ") + value + " " + spaceweather::formatAge(age) + (age >= kpStaleAfter ? "!" : "");
}

std::string kpDefaultAnswer(const Sky& sky) {
    if (!sky.kp) return {};
    const long k = std::lround(sky.kp->kp);
    if (k < 3 || k > 9) return {};
    return std::to_string(k);
}

}  // namespace kernel
