// A PSK Reporter reception report as its MQTT feed publishes it: one JSON
// object a message, with the fields
//   sq  sequence number        f   frequency, Hz       md  mode ("FT8")
//   rp  report, dB             t   time, Unix seconds
//   sc  sender's call          sl  sender's locator
//   rc  receiver's call        rl  receiver's locator
//   sa, ra  the ADIF entities; b  the band ("2m")
// The receiver is the spotter, the sender the station heard. Both builds:
// the browser's page brings the messages over a WebSocket of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "spots/Spot.h"

namespace spotnet {

// A message longer than this is not read.
constexpr std::size_t maxPskMessageBytes = 4096;

// The spot of one message (not classified; `said` from its mode, MSK144 and
// FSK441 saying meteor scatter); nothing for a message that is not a JSON
// object with sc, rc and a number f, or is longer than the bound. HF
// reports are nothing unless keepHf.
std::optional<spots::Spot> readPskReport(std::string_view message, bool keepHf = false);

}  // namespace spotnet
