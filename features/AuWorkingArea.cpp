#include "features/AuWorkingArea.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "features/AuScan.h"
#include "scatter/DipTable.h"
#include "scatter/FieldGeometry.h"

namespace features {

namespace {

// The meridian spacing and dip increment, by the machine speed.
constexpr ScanSteps workingAreaScanSteps{0.33f, 0.66f, 1.0f};

constexpr float highestIsocline = 80.0f;

// The meridians' table readings of the last table sweep, kept for the next:
// a live pick sweeps again at every pointer move, over the same meridians.
// They are used again only while the table is the same, value for value (its
// own copy is kept to compare with); a changed table starts them afresh.
struct KeptSearches {
    scatter::DipTable table;
    std::unique_ptr<scatter::DipSearchCache> searches;
};

scatter::DipSearchCache& searchesFor(const scatter::DipTable& table) {
    thread_local KeptSearches kept;
    if (!kept.searches || std::memcmp(kept.table.values.data(), table.values.data(), sizeof table.values) != 0) {
        kept.searches.reset();
        kept.table = table;
        kept.searches = std::make_unique<scatter::DipSearchCache>(kept.table);
    }
    return *kept.searches;
}
constexpr float colourChangeDip = 71.0f;  // auLowDipColour below it, auHighDipColour from it

}  // namespace

// True when any isocline point was in range (always in the dip-table
// sweep, which has no such message).
bool sweepAuWorkingArea(kernel::Program& program, const AuStation& station) {
    kernel::ProgramState& state = program.state;
    const float step = scanStepFor(state.timingSeconds, workingAreaScanSteps);
    if (state.fieldModel == scatter::FieldModelKind::Exact) {
        // The same sweep over |dip|: poleward in the station's hemisphere.
        ExactAuScan scan = startExactAuScan(program, station);
        float dip = scatter::firstExactAuIsocline(scan.stationDip);
        bool found = false;
        bool any = false;
        do {
            const int colour = dip < colourChangeDip ? auLowDipColour : auHighDipColour;
            found = scanIsoclineExact(program, station, scan, dip, step, colour);
            any = any || found;
            dip = static_cast<float>(dip + step);
        } while (found && dip < highestIsocline);
        return any;
    }
    // The station's own dip: the nearest node of its refined cell, as for any point.
    const float stationDip = scatter::nearestNodeDip(station.mapForm.latitude, station.mapForm.longitude,
                                                     state.dipTable, state.dipCell);
    float dip = static_cast<float>(std::floor(stationDip) + 1);
    bool found = false;
    // Every isocline is followed over the same meridians.
    scatter::DipSearchCache& searches = searchesFor(state.dipTable);
    do {
        const int colour = dip < colourChangeDip ? auLowDipColour : auHighDipColour;
        found = scanIsocline(program, station, dip, step, colour, &searches);
        dip = static_cast<float>(dip + step);
    } while (found && dip < highestIsocline);
    return true;
}

void plotAuWorkingArea(kernel::Program& program) {
    program.state.analysisRunning = true;
    const AuStation station = setUpAuStation(program, "Grid Square: &", {}, auPreview(sweepAuWorkingArea));
    const std::size_t lociBefore = program.state.results.loci.size();
    const bool found = sweepAuWorkingArea(program, station);
    finishAuFeature(program, station, found, lociBefore);
}

kernel::Feature auWorkingAreaEntry() {
    return {
        .functionKey = 3,
        .menuText = "F3: AU (max. working area)",
        .menuRow = 25,
        .menuCol = 2,
        .helpKey = "F3",
        .helpText = "AU maximum working area",
        .legendKey = "F3",
        .legend = {kernel::LegendRow{"",
                                     {{isoclinePointColour, "isocline points in range"},
                                      {auLowDipColour, std::string("loci below 71") + display::degreeSign + " of dip"},
                                      {auHighDipColour, std::string("from 71") + display::degreeSign}},
                                     true}},
        .handler = plotAuWorkingArea,
        .usageKeys = "F3",
        .usageText = "AU maximum working area of a station",
    };
}

}  // namespace features
