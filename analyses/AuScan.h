// What the two AU features share: the station, and one isocline followed
// across the map with the partner loci of its points within range.
#pragma once

#include <string>
#include <vector>

#include "geodesy/GeoPoint.h"
#include "platform/Format.h"
#include "shell/Program.h"

namespace analyses {

struct AuStation {
    geodesy::GeoPoint mapForm;     // degrees, longitude east positive
    geodesy::GeoPoint westRadian;  // radians, longitude west positive
};

// The user location when it is set, else a station asked for (a cancel ends
// the feature). Names the picture ("...au" after F-A, else "tulven"), clears
// the prompt rows, marks the station and prints the label with `labelValues`
// (entryText is put first). A station outside the magnetic data area ends
// the feature with a message on row 21.
AuStation setUpAuStation(shell::Program& program, const char* labelFormat,
                         std::vector<platform::FormatValue> extraLabelValues);

// Follows the isocline of dip `dip` degrees over the meridians 55.1 W,
// 55.1 + step, ... up to 134.9 W; marks its points within the station's
// range in colour 11 and traces each point's partner locus in
// `locusColour`. Returns whether any point was in range. Ends the feature
// (back to the menu) when F10 stopped the analysis.
bool scanIsocline(shell::Program& program, const AuStation& station, float dip, float step, int locusColour);

// The last steps of both features: the drawing combined with the map (only
// what lies over land keeps its colour), the station marked again, the menu.
[[noreturn]] void finishAuFeature(shell::Program& program, const AuStation& station);

}  // namespace analyses
