// The page's spots: a block of spot lines pasted into the page, or a log
// (ADIF, .adi or .adx) or file of lines the page was given, read by the same
// readers as --spots and --adif (spots/SpotLog.h) and posted to the
// program's spot mailbox as the source "page", which the key loop empties
// (classed with the K-index of the moment, counted on row 20, listed on the
// spot page, D). A page has no sockets: no cluster, no telnet.
//
// The page writes the bytes to `pageSpotsFile` in the working folder and
// calls qv_take_spots(), which reads and removes it; the program the spots
// go to is the one acceptPageSpots named.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kernel/Program.h"

namespace app {

constexpr const char* pageSpotsFile = ".page-spots";
// A paste or a file larger than this is not read.
constexpr std::size_t pageSpotsMaxBytes = 16u << 20;

// The program the page's spots go to; null when it has ended.
void acceptPageSpots(kernel::Program* program);

// Reads `bytes` (spot lines or an ADIF log, told apart by the content) into
// a report of the source "page" (added to the board on the first), posted
// to the board's mailbox. Returns the line the page shows: "12 spots read,
// 3 lines not read", or why nothing was.
std::string takePageSpots(kernel::Program& program, std::string_view bytes);

}  // namespace app

// The page's call: reads and removes `pageSpotsFile`, hands it to the
// accepted program; returns the line to show (valid until the next call).
extern "C" const char* qv_take_spots();
