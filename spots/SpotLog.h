// A whole source read at once: a file of spot lines, or an ADIF log (.adi
// or .adx, told apart from spot lines by the content, not the name).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "spots/Spot.h"

namespace spots {

struct SpotLog {
    std::vector<Spot> spots;  // in the order read, each classified
    long notRead = 0;         // lines or records that are not spots (blank lines not counted)
    long outOfBand = 0;       // spots on HF (or no band) that were not asked for
};

struct ReadOptions {
    bool keepHf = false;
    std::optional<int> kIndex;  // for the guess of a spot without words
};

// Whether the bytes are an ADIF log: an ADI header or record end
// (<EOH>, <EOR>), or an ADX document (<ADX>).
bool looksLikeAdif(std::string_view bytes);

// Spot lines or an ADIF log, whichever the bytes are.
SpotLog readSpotSource(std::string_view bytes, const ReadOptions& options);

// An ADIF log in either form (spots/Adif.cpp). A record is read when it has
// a call and a band (BAND or FREQ); a record without <EOR> (or </RECORD>),
// with a field longer than the bytes left, a bad date or time, or a known
// field too long to be one, is not read and counted.
SpotLog readAdif(std::string_view bytes, const ReadOptions& options);

}  // namespace spots
