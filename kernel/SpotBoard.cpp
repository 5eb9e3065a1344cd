#include "kernel/SpotBoard.h"

namespace kernel {

void takeSpotReport(SpotBoard& board, SpotReport report) {
    for (spots::Spot& spot : report.spots) {
        ++board.heard;
        ++board.byClass[static_cast<std::size_t>(spot.propagation)];
        board.recent.push_front(std::move(spot));
        if (board.recent.size() > spotsKept) board.recent.pop_back();
    }
    board.notRead += report.notRead;
    if (report.state && report.source < board.sourceStates.size()) board.sourceStates[report.source] = *report.state;
}

std::string spotStatus(const SpotBoard& board) {
    std::string text = "Spots " + std::to_string(board.heard);
    const long aurora = board.byClass[static_cast<std::size_t>(spots::Propagation::Aurora)];
    if (aurora > 0) text += ", " + std::to_string(aurora) + " AU";
    if (board.notRead > 0) text += ", " + std::to_string(board.notRead) + " not read";
    for (std::size_t k = 0; k < board.sourceNames.size(); ++k) {
        const std::string& state = k < board.sourceStates.size() ? board.sourceStates[k] : std::string();
        text += ", " + board.sourceNames[k] + " " + (state.empty() ? "..." : state);
    }
    return text;
}

}  // namespace kernel
