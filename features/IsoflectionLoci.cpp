#include "features/IsoflectionLoci.h"

#include "features/ResultExport.h"
#include "ui/LocationEntry.h"
#include "geodesy/Constants.h"
#include "ui/MapView.h"
#include "scatter/FieldGeometry.h"
#include "ui/ScatterDrawing.h"

namespace features {

namespace {
constexpr int lociPairs = 6;      // 92/88 ... 102/78 degrees
constexpr int pairStepDeg = 2;
}  // namespace

void drawIsoflectionLoci(kernel::Program& program, const ui::EntryResult& scatterer) {
    kernel::ProgramState& state = program.state;
    state.scatterPoint.ground = scatterer.pointWestRad;
    state.scatterPoint.field = scatter::fieldDirectionAt(ui::fieldModelOf(state), scatterer.mapForm.latitude,
                                                         scatterer.mapForm.longitude, state.scatterGeometry.height);

    ui::traceLocus(program, 90, 0);
    for (int k = 1; k <= lociPairs; ++k) {
        // F10 is noticed only between pairs: the pair being traced is finished first.
        if (!state.analysisRunning) kernel::returnToMenu();
        ui::traceLocus(program, static_cast<float>(90 + pairStepDeg * k), k);
        ui::traceLocus(program, static_cast<float>(90 - pairStepDeg * k), k);
    }

    // The partners of the user's own station: 180 degrees minus its field angle.
    const geodesy::GeoPoint user = geodesy::westRadianOf(state.userLocation);
    const scatter::FieldAngle userAngle = scatter::fieldAngle(user, state.scatterPoint, state.scatterGeometry.height);
    const auto partnerAngle = static_cast<float>(90.0 - (double(userAngle.alpha) * geodesy::radToDeg - 90.0));
    if (userAngle.slantRange < static_cast<float>(state.scatterGeometry.maxPathLength / 2.0)) {
        ui::traceLocus(program, partnerAngle, partnerColour);
    }
}

void plotIsoflectionLoci(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    state.analysisRunning = true;
    const ui::EntryResult scatterer = ui::askLocation(program, ui::EntryFor::Scatterer, drawIsoflectionLoci);
    if (scatterer.cancelled) {
        state.entryText.clear();
        ui::cancelEntry(program);
    }
    state.entryText = scatterer.gridSquare;
    nameExports(state, {scatterer.gridSquare, "loci"});
    ui::clearPromptRows(program);
    drawIsoflectionLoci(program, scatterer);
    state.analysisRunning = false;
    kernel::returnToMenu();
}

kernel::Feature isoflectionLociEntry() {
    return {
        .functionKey = 1,
        .menuText = "F1: Plot Isoflection Locii",
        .menuRow = 23,
        .menuCol = 2,
        .helpKey = "F1",
        .helpText = "isoflection loci of a scatterer",
        .legendKey = "F1",
        .legend = {
            kernel::LegendRow{
                std::string("loci of equal field angle: 90") + display::degreeSign + " black, and the pairs", {}},
            kernel::LegendRow{"", {{1, "92/88"}, {2, "94/86"}, {3, "96/84"}, {4, "98/82"}, {5, "100/80"}, {6, "102/78"}}},
            kernel::LegendRow{"", {{partnerColour, "partners of your own location (F7)"}}},
        },
        .handler = plotIsoflectionLoci,
        .usageKeys = "F1",
        .usageText = "isoflection loci around a scatterer",
    };
}

}  // namespace features
