#include "analyses/UserLocation.h"

#include "analyses/LocationEntry.h"
#include "map/MapView.h"

namespace analyses {

void setUserLocation(shell::Program& program) {
    shell::ProgramState& state = program.state;
    state.analysisRunning = true;
    // The previous marker turns grey, even for an unset location at 0 N, 0 E.
    map::drawMarker(program, state.userLocation.latitude, state.userLocation.longitude, 7);
    const EntryResult entry = askLocation(program, EntryFor::UserLocation);
    if (state.keyboardEntry) {
        // The typed entry drew the white marker at the converted position.
        state.userLocation = entry.mapForm;
    }
    map::clearPromptRows(program);
    shell::returnToMenu();
}

}  // namespace analyses
