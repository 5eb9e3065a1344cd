// What the two AU features share: the station, and one isocline followed
// across the map with the partner loci of its points within range.
#pragma once

#include <cstddef>

#include <functional>
#include <string>
#include <vector>

#include "geodesy/GeoPoint.h"
#include "base/Format.h"
#include "scatter/AuSweep.h"
#include "scatter/DipTable.h"
#include "kernel/Program.h"
#include "ui/LocationEntry.h"

namespace features {

// The isocline points within reach, drawn combined with the map.
constexpr int isoclinePointColour = 11;

using AuStation = scatter::AuStation;

// The meridian steps of a sweep (degrees) for each machine speed: up to 0.5 s
// measured at start-up, up to 1 s, and slower.
struct ScanSteps {
    float fast, medium, slow;
};

// The step for the machine speed measured at start-up (state.timingSeconds):
// finer on a faster machine (a negative time counts as fast).
constexpr float scanStepFor(float timingSeconds, const ScanSteps& steps) {
    if (timingSeconds <= 0.5f) return steps.fast;
    if (timingSeconds <= 1.0f) return steps.medium;
    return steps.slow;
}

// The user location when it is set, else a station asked for (its grid
// square kept as the entry text; a cancel empties that and ends the
// feature). Names the picture ("...au" after F-A, else "tulven"), clears
// the prompt rows, marks the station and prints the label with `labelValues`
// (entryText is put first). With the dip table, a station outside the
// magnetic data area ends the feature with a message on row 21.
// `preview` is the live preview of the station's pick (see auPreview).
AuStation setUpAuStation(kernel::Program& program, const char* labelFormat,
                         std::vector<base::FormatValue> extraLabelValues, const ui::LivePreview& preview = {});

// A live preview of an AU feature for a station at the pointer: `sweep`
// draws the feature's isoclines for it, then the drawing is combined with
// the map and the station marked, as the feature ends. With the dip table,
// a station outside the magnetic data area shows only the message on row 21.
ui::LivePreview auPreview(std::function<void(kernel::Program&, const AuStation&)> sweep);

// Draws the sweep of scatter::sweepIsocline over state.dipTable: the
// isocline of dip `dip` degrees over the meridians 55.1 W, 55.1 + step, ...
// up to 134.9 W; marks its points within the station's range in colour 11
// and traces each point's partner locus in `locusColour` around it (left in
// state.scatterPoint), with a step boundary after every meridian. Returns
// whether any point was in range. Ends the feature (back to the menu) when
// F10 stopped the analysis. A sweep over many dips passes one `searches` for
// all of them (made on state.dipTable): the meridians' table readings are
// then kept from one isocline to the next.
bool scanIsocline(kernel::Program& program, const AuStation& station, float dip, float step, int locusColour,
                  scatter::DipSearchCache* searches = nullptr);

// The exact model's side of the AU features (scatter::startExactAuSweep)
// for the run's model, height and range.
using ExactAuScan = scatter::ExactAuSweep;
ExactAuScan startExactAuScan(kernel::Program& program, const AuStation& station);

// scanIsocline for the exact model (scatter::sweepIsoclineExact over the
// map's frame): the isocline of |dip| `dip` degrees over meridians `step`
// degrees apart from 0.1 degree inside the map's eastern edge to 0.1 degree
// inside its western edge; each point's field from the model. Returns whether
// any point was in range; ends the feature after F10.
bool scanIsoclineExact(kernel::Program& program, const AuStation& station, ExactAuScan& scan, float dip, float step,
                       int locusColour);

// The drawing combined with the map (only what lies over land keeps its
// colour), the station marked again.
void combineAuDrawing(kernel::Program& program, const AuStation& station);

// The last steps of both features: the drawing combined with the map (only
// what lies over land keeps its colour), the station marked again, the menu;
// when the sweep found no isocline point in range (`found` false), a line on
// the prompt row says so; when it found some but none of the partner loci it
// traced (the record's loci from `lociBefore` on) has a point, the line says
// that instead: aurora in reach, and no ground point in reach that sees the
// field steeply enough to be its partner.
[[noreturn]] void finishAuFeature(kernel::Program& program, const AuStation& station, bool found,
                                  std::size_t lociBefore);

}  // namespace features
