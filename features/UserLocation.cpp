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

kernel::Feature userLocationEntry() {
    return {
        .functionKey = 7,
        .menuText = "F7: Set User Location",
        .menuRow = 23,
        .menuCol = 57,
        .helpKey = "F7",
        .helpText = "set your own location",
        .handler = setUserLocation,
        .usageKeys = "F7",
        .usageText = "set your own location",
    };
}

}  // namespace features
