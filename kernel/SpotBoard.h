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
    long dropped = 0;                  // spots a full mailbox let go before they were taken
};

// The spots' mailbox. The reports of files and logs are kept as posted
// (what they hold is bounded by the file's size, and none is lost). Those
// of the sources on the network are too while there is no bound
// (`quorvane spots`, whose reader writes each report as it comes); with one
// (the window's) only what the key loop needs of them is kept: their spots
// in the order heard, at most `spotBound` of them (the oldest let go and
// counted), the lines not read summed and each source's last state. So a
// burst can neither grow it without limit nor make the key loop's next
// pass long.
struct SpotMailbox {
    std::size_t spotBound = 0;      // 0: none; set before the first post
    Mailbox<SpotReport> posted;     // its mutex guards the rest too
    std::deque<spots::Spot> spots;  // the network's, with a bound
    long notRead = 0;
    long dropped = 0;
    std::vector<std::optional<std::string>> states;  // by source, since last taken
};

// A report of a file or a log.
void postSpotReport(SpotMailbox& mailbox, SpotReport report);
// A report of a source on the network, within the mailbox's bound.
void postLiveSpotReport(SpotMailbox& mailbox, SpotReport report);
// Everything posted since the last take: the reports kept as posted, in
// order, then (with a bound) a report for each source whose state changed
// and one with the network's spots, the lines not read and the spots let go.
std::vector<SpotReport> takeSpotReports(SpotMailbox& mailbox);

// The user's square as the key loop last saw it, for the sources that
// follow it (PSK Reporter's topics): the key loop writes, a source reads.
struct SpotInterest {
    std::mutex mutex;
    bool known = false;    // set at the key loop's first pass
    std::string square;    // 4 characters; empty without a location
    bool changed = false;  // since a source last read it
};

// How many spots the board keeps (the oldest go first), and as many as the
// window's mailbox holds between two passes of the key loop.
constexpr std::size_t spotsKept = 500;

struct SpotBoard {
    std::vector<std::string> sourceNames;   // "file", "adif", "cluster": the status line's words
    std::vector<std::string> sourceStates;  // each source's state, as last reported
    std::deque<spots::Spot> recent;         // newest first
    long heard = 0;                         // every spot taken, kept or not
    std::array<long, 7> byClass{};          // indexed by spots::Propagation
    long notRead = 0;
    long dropped = 0;                       // let go by a full mailbox
    std::shared_ptr<SpotMailbox> mailbox;   // null without sources
    std::shared_ptr<SpotInterest> interest;  // null unless a source follows the square
    std::string shownStatus;                // the status as last printed
};

// Takes a report into the board.
void takeSpotReport(SpotBoard& board, SpotReport report);

// "Spots 12, 3 AU, cluster ok": the count, the aurora spots, "3 not read"
// when lines were not read, "40 dropped" when a burst overran the mailbox,
// then each source's state (what matters most first: the screen may cut
// the end).
std::string spotStatus(const SpotBoard& board);

}  // namespace kernel
