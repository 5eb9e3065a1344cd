#include "analyses/IsoflectionLoci.h"

#include "analyses/LocationEntry.h"
#include "geodesy/Constants.h"
#include "map/MapView.h"
#include "scatter/FieldGeometry.h"
#include "analyses/ScatterDrawing.h"

namespace analyses {

namespace {
constexpr int partnerColour = 15;
constexpr int lociPairs = 6;      // 92/88 ... 102/78 degrees
constexpr int pairStepDeg = 2;
}  // namespace

void plotIsoflectionLoci(shell::Program& program) {
    shell::ProgramState& state = program.state;
    state.analysisRunning = true;
    const EntryResult scatterer = askLocation(program, EntryFor::Scatterer);
    map::clearPromptRows(program);
    state.scatterPoint.ground = scatterer.westRadian;
    state.scatterPoint.field = scatter::fieldDirectionAt(fieldModelOf(state), scatterer.mapForm.latitude,
                                                         scatterer.mapForm.longitude, state.scatterGeometry.height);

    traceLocus(program, 90, 0);
    for (int k = 1; k <= lociPairs; ++k) {
        // F10 is noticed only between pairs: the pair being traced is finished first.
        if (!state.analysisRunning) shell::returnToMenu();
        traceLocus(program, static_cast<float>(90 + pairStepDeg * k), k);
        traceLocus(program, static_cast<float>(90 - pairStepDeg * k), k);
    }

    // The partners of the user's own station: 180 degrees minus its field angle.
    const geodesy::GeoPoint user = geodesy::westRadianOf(state.userLocation);
    const scatter::FieldAngle userAngle = scatter::fieldAngle(user, state.scatterPoint, state.scatterGeometry.height);
    const auto partnerAngle = static_cast<float>(90.0 - (double(userAngle.alpha) * geodesy::radToDeg - 90.0));
    if (userAngle.slantRange < static_cast<float>(state.scatterGeometry.maxPathLength / 2.0)) {
        traceLocus(program, partnerAngle, partnerColour);
    }
    state.analysisRunning = false;
    shell::returnToMenu();
}

}  // namespace analyses
