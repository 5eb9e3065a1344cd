// The spots as the program knows them: the last ones heard, counted by
// class, and the state of each spot source (--spots, --adif, --cluster).
// The sources are read apart from the program (a file, a socket); what they
// deliver is posted as reports to a mailbox that the key loop empties, as
// the sky's are (kernel/Sky.h).
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kernel/Mailbox.h"
#include "spots/Spot.h"

namespace kernel {

// What a source delivered since its last report.
struct SpotReport {
    std::size_t source = 0;            // index into SpotBoard::sourceNames
    std::vector<spots::Spot> spots;    // classified, in the order heard
    long notRead = 0;                  // lines or records that were not spots
    std::optional<std::string> state;  // the source's new state ("ok", "retry 4s", ...)
};

using SpotMailbox = Mailbox<SpotReport>;

inline void postSpotReport(SpotMailbox& mailbox, SpotReport report) { postReport(mailbox, std::move(report)); }
inline std::vector<SpotReport> takeSpotReports(SpotMailbox& mailbox) { return takeReports(mailbox); }

// How many spots the board keeps (the oldest go first).
constexpr std::size_t spotsKept = 500;

struct SpotBoard {
    std::vector<std::string> sourceNames;   // "file", "adif", "cluster": the status line's words
    std::vector<std::string> sourceStates;  // each source's state, as last reported
    std::deque<spots::Spot> recent;         // newest first
    long heard = 0;                         // every spot taken, kept or not
    std::array<long, 7> byClass{};          // indexed by spots::Propagation
    long notRead = 0;
    std::shared_ptr<SpotMailbox> mailbox;   // null without sources
    std::string shownStatus;                // the status as last printed
};

// Takes a report into the board.
void takeSpotReport(SpotBoard& board, SpotReport report);

// "Spots 12, 3 AU, cluster ok": the count, the aurora spots, "3 not read"
// when lines were not read, then each source's state (what matters most
// first: the screen may cut the end).
std::string spotStatus(const SpotBoard& board);

}  // namespace kernel
