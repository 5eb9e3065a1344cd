#include "kernel/SpotBoard.h"

#include <iterator>

namespace kernel {

void postSpotReport(SpotMailbox& mailbox, SpotReport report) { postReport(mailbox.posted, std::move(report)); }

void postLiveSpotReport(SpotMailbox& mailbox, SpotReport report) {
    const std::lock_guard<std::mutex> lock(mailbox.posted.mutex);
    if (mailbox.spotBound == 0) {
        mailbox.posted.reports.push_back(std::move(report));
        return;
    }
    for (spots::Spot& spot : report.spots) mailbox.spots.push_back(std::move(spot));
    while (mailbox.spots.size() > mailbox.spotBound) {
        mailbox.spots.pop_front();
        ++mailbox.dropped;
    }
    mailbox.notRead += report.notRead;
    mailbox.dropped += report.dropped;
    if (report.state) {
        if (mailbox.states.size() <= report.source) mailbox.states.resize(report.source + 1);
        mailbox.states[report.source] = std::move(report.state);
    }
}

std::vector<SpotReport> takeSpotReports(SpotMailbox& mailbox) {
    const std::lock_guard<std::mutex> lock(mailbox.posted.mutex);
    std::vector<SpotReport> taken;
    taken.swap(mailbox.posted.reports);
    for (std::size_t source = 0; source < mailbox.states.size(); ++source) {
        if (!mailbox.states[source]) continue;
        SpotReport report;
        report.source = source;
        report.state = std::move(mailbox.states[source]);
        taken.push_back(std::move(report));
    }
    mailbox.states.clear();
    if (!mailbox.spots.empty() || mailbox.notRead > 0 || mailbox.dropped > 0) {
        SpotReport report;
        report.spots.assign(std::make_move_iterator(mailbox.spots.begin()), std::make_move_iterator(mailbox.spots.end()));
        report.notRead = mailbox.notRead;
        report.dropped = mailbox.dropped;
        taken.push_back(std::move(report));
    }
    mailbox.spots.clear();
    mailbox.notRead = 0;
    mailbox.dropped = 0;
    return taken;
}

void takeSpotReport(SpotBoard& board, SpotReport report) {
    for (spots::Spot& spot : report.spots) {
        ++board.heard;
        ++board.byClass[static_cast<std::size_t>(spot.propagation)];
        board.recent.push_front(std::move(spot));
        if (board.recent.size() > spotsKept) board.recent.pop_back();
    }
    board.notRead += report.notRead;
    board.dropped += report.dropped;
    if (report.state && report.source < board.sourceStates.size()) board.sourceStates[report.source] = *report.state;
}

std::string spotStatus(const SpotBoard& board) {
    std::string text = "Spots " + std::to_string(board.heard);
    const long aurora = board.byClass[static_cast<std::size_t>(spots::Propagation::Aurora)];
    if (aurora > 0) text += ", " + std::to_string(aurora) + " AU";
    if (board.notRead > 0) text += ", " + std::to_string(board.notRead) + " not read";
    if (board.dropped > 0) text += ", " + std::to_string(board.dropped) + " dropped";
    for (std::size_t k = 0; k < board.sourceNames.size(); ++k) {
        const std::string& state = k < board.sourceStates.size() ? board.sourceStates[k] : std::string();
        text += ", " + board.sourceNames[k] + " " + (state.empty() ? "..." : state);
    }
    return text;
}

}  // namespace kernel
