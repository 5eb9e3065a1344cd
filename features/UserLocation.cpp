#include "features/UserLocation.h"

#include "ui/LocationEntry.h"
#include "ui/MapView.h"

namespace features {

void setUserLocation(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    state.analysisRunning = true;
    // The previous marker turns grey, even for an unset location at 0 N, 0 E.
    ui::drawMarker(program, state.userLocation.latitude, state.userLocation.longitude, 7);
    const ui::EntryResult entry = ui::askLocation(program, ui::EntryFor::UserLocation);
    if (entry.cancelled) {
        // A cancel unsets the location (its grey marker stays).
        state.entryText.clear();
        state.userLocation = {0, 0};
        ui::cancelEntry(program);
    }
    state.entryText = entry.gridSquare;
    state.userLocation = entry.mapForm;
    ui::clearPromptRows(program);
    kernel::returnToMenu();
}

}  // namespace features
