#include "analyses/AuWorkingArea.h"

#include <cmath>

#include "analyses/AuScan.h"
#include "scatter/DipTable.h"

namespace analyses {

namespace {

// The meridian spacing and dip increment follow the machine speed measured at
// start-up: finer on a faster machine (a negative time counts as fast).
float scanStepFor(float timingSeconds) {
    if (timingSeconds <= 0.5f) return 0.33f;
    if (timingSeconds <= 1.0f) return 0.66f;
    return 1.0f;
}

constexpr float highestIsocline = 80.0f;
constexpr float colourChangeDip = 71.0f;

// The dip at the node of the refined cell nearest to the station (degrees).
float stationDip(shell::ProgramState& state, const AuStation& station) {
    const float west = -station.mapForm.longitude;
    const float latitude = station.mapForm.latitude;
    const float westFloor = std::floor(west);
    const float latitudeFloor = std::floor(latitude);
    scatter::refineDipCell(state.dipTable, static_cast<int>(westFloor) - 55, static_cast<int>(latitudeFloor) - 10,
                           state.dipCell);
    const int a = static_cast<int>(std::nearbyint(5.0 * (double(west) - westFloor)));
    const int b = static_cast<int>(std::nearbyint(5.0 * (double(latitude) - latitudeFloor)));
    return state.dipCell.S(a, b);
}

}  // namespace

void plotAuWorkingArea(shell::Program& program) {
    shell::ProgramState& state = program.state;
    state.analysisRunning = true;
    const float step = scanStepFor(state.timingSeconds);
    const AuStation station = setUpAuStation(program, "Grid Square: &", {});
    float dip = static_cast<float>(std::floor(stationDip(state, station)) + 1);
    bool found = false;
    do {
        const int colour = dip < colourChangeDip ? 1 : 5;
        found = scanIsocline(program, station, dip, step, colour);
        dip = static_cast<float>(dip + step);
    } while (found && dip < highestIsocline);
    finishAuFeature(program, station);
}

}  // namespace analyses
