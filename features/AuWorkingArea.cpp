#include "features/AuWorkingArea.h"

#include <cmath>

#include "features/AuScan.h"
#include "scatter/DipTable.h"
#include "scatter/FieldGeometry.h"

namespace features {

namespace {

// The meridian spacing and dip increment follow the machine speed measured at
// start-up: finer on a faster machine (a negative time counts as fast).
float scanStepFor(float timingSeconds) {
    if (timingSeconds <= 0.5f) return 0.33f;
    if (timingSeconds <= 1.0f) return 0.66f;
    return 1.0f;
}

constexpr float highestIsocline = 80.0f;
constexpr float colourChangeDip = 71.0f;  // auLowDipColour below it, auHighDipColour from it

}  // namespace

void sweepAuWorkingArea(kernel::Program& program, const AuStation& station) {
    kernel::ProgramState& state = program.state;
    const float step = scanStepFor(state.timingSeconds);
    if (state.fieldModel == scatter::FieldModelKind::Exact) {
        // The same sweep over |dip|: poleward in the station's hemisphere.
        ExactAuScan scan = startExactAuScan(program, station);
        float dip = static_cast<float>(std::floor(scan.stationDip) + 1);
        bool found = false;
        do {
            const int colour = dip < colourChangeDip ? auLowDipColour : auHighDipColour;
            found = scanIsoclineExact(program, station, scan, dip, step, colour);
            dip = static_cast<float>(dip + step);
        } while (found && dip < highestIsocline);
        return;
    }
    // The station's own dip: the nearest node of its refined cell, as for any point.
    const float stationDip = scatter::nearestNodeDip(station.mapForm.latitude, station.mapForm.longitude,
                                                     state.dipTable, state.dipCell);
    float dip = static_cast<float>(std::floor(stationDip) + 1);
    bool found = false;
    // Every isocline is followed over the same meridians.
    scatter::DipSearchCache searches(state.dipTable);
    do {
        const int colour = dip < colourChangeDip ? auLowDipColour : auHighDipColour;
        found = scanIsocline(program, station, dip, step, colour, &searches);
        dip = static_cast<float>(dip + step);
    } while (found && dip < highestIsocline);
}

void plotAuWorkingArea(kernel::Program& program) {
    program.state.analysisRunning = true;
    const AuStation station = setUpAuStation(program, "Grid Square: &", {}, auPreview(sweepAuWorkingArea));
    sweepAuWorkingArea(program, station);
    finishAuFeature(program, station);
}

}  // namespace features
