// The page's spots: a block of spot lines pasted into the page, or a log
// (ADIF, .adi or .adx) or file of lines the page was given, read by the same
// readers as --spots and --adif (spots/SpotLog.h) and posted to the
// program's spot mailbox as the source "page", which the key loop empties
// (classed with the K-index of the moment, counted on row 20, listed on the
// spot page, D). A page has no sockets: no cluster, no telnet.
//
// PSK Reporter's reports come over MQTT on a WebSocket that the page opens
// to the broker its address names (?pskreporter=ws://HOST:PORT), subscribed
// to the topics of --pskreporter (spotnet::pskReporterTopics); each
// message is read by spotnet::readPskReport into the source "psk".
//
// The page writes the bytes to `pageSpotsFile` (the messages to
// `pagePskFile`, one a line) in the working folder and calls qv_take_spots()
// (qv_take_psk()), which reads and removes it; the program the spots go to
// is the one acceptPageSpots named.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kernel/Program.h"

namespace app {

constexpr const char* pageSpotsFile = ".page-spots";
constexpr const char* pagePskFile = ".page-psk";
// A paste or a file larger than this is not read.
constexpr std::size_t pageSpotsMaxBytes = 16u << 20;

// The program the page's spots go to; null when it has ended.
void acceptPageSpots(kernel::Program* program);

// Reads `bytes` (spot lines or an ADIF log, told apart by the content) into
// a report of the source "page" (added to the board on the first), posted
// to the board's mailbox. Returns the line the page shows: "12 spots read,
// 3 lines not read", or why nothing was.
std::string takePageSpots(kernel::Program& program, std::string_view bytes);

// PSK Reporter's messages, one a line, into a report of the source "psk":
// a message that is not a report of the bands followed is one not read.
// Adds to `read` and `notRead`.
void takePagePskMessages(kernel::Program& program, std::string_view lines, long& read, long& notRead);
// The state of the page's connection to the broker ("connecting", "ok",
// "closed, retry 10s"), for row 20.
void setPagePskState(kernel::Program& program, const std::string& state);

}  // namespace app

// The page's call: reads and removes `pageSpotsFile`, hands it to the
// accepted program; returns the line to show (valid until the next call).
extern "C" const char* qv_take_spots();
// Reads and removes `pagePskFile` into the accepted program; returns the
// line the page shows, counting since the program started: "PSK Reporter:
// 3 spots read, 2 messages not read".
extern "C" const char* qv_take_psk();
// The connection's state: 0 connecting, 1 ok, 2 closed (the page tries
// again after `seconds`).
extern "C" void qv_psk_state(int state, int seconds);
// The topics to subscribe to, one a line.
extern "C" const char* qv_psk_topics();
