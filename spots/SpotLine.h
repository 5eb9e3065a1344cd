// One line of a DX cluster or a Reverse Beacon Network node:
//   DX de SPOTTER:   FREQ  CALL   comment   HHMMZ [LOC]
// (FREQ in kHz; the spotter may carry its square as "SPOTTER(LOC):" and a
// node may put it after the time), and the words of a spot's comment.
#pragma once

#include <cstddef>
#include <string_view>

#include "spots/Spot.h"

namespace spots {

// A line longer than this (without its end of line) is not read.
constexpr std::size_t maxLineBytes = 512;

enum class LineVerdict {
    Spot,       // read into `spot`
    Blank,      // nothing but blanks: neither a spot nor counted against the source
    NotSpot,    // something else (a prompt, an announcement, binary, too long)
    OutOfBand,  // a spot on HF (or none of the bands) that was not asked for
};

struct LineResult {
    LineVerdict verdict = LineVerdict::NotSpot;
    Spot spot;
};

// Reads one line (without or with its CR/LF). HF spots are OutOfBand unless
// keepHf. The spot comes back with `said` from its comment, not classified.
LineResult readSpotLine(std::string_view line, bool keepHf = false);

// What a comment says, added into `spot`: the squares (the first of a pair
// such as "IO91<>JO62", "IO91>JO62", "IO91-JO62", "IO91<ES>JO62" is the
// spotter's, the second the heard station's; a single square is the heard
// station's), the propagation words (AU, AUR, aurora, a report such as 55a;
// FAI; ES, Es, E-skip; TR, tropo; MS, meteor; EME; the first one found
// counts), the beam heading (qtf20, QTF 20, 20deg) and the mode (CW, FT8, ...).
// A square already known in `spot` is kept.
void readComment(std::string_view comment, Spot& spot);

// Whether a token names a propagation, and which (Unknown when it does not).
Propagation propagationWord(std::string_view token);

}  // namespace spots
