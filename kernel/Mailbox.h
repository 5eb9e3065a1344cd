// Reports from a background reader (a feed, a spot source) to the key loop:
// the reader posts, the key loop takes all that has come, in order.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace kernel {

template <typename Report>
struct Mailbox {
    std::mutex mutex;
    std::vector<Report> reports;
};

template <typename Report>
void postReport(Mailbox<Report>& mailbox, Report report) {
    const std::lock_guard<std::mutex> lock(mailbox.mutex);
    mailbox.reports.push_back(std::move(report));
}

template <typename Report>
std::vector<Report> takeReports(Mailbox<Report>& mailbox) {
    const std::lock_guard<std::mutex> lock(mailbox.mutex);
    std::vector<Report> taken;
    taken.swap(mailbox.reports);
    return taken;
}

}  // namespace kernel
