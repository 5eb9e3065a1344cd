#include "app/KeyLoop.h"

#include <string>

#include "app/SkyFeed.h"
#include "app/SpotFeed.h"
#include "ui/LocationEntry.h"

namespace app {

void keyLoop(kernel::Program& program) {
    // The pointer where the menu found it: the read-out follows it from there.
    platform::MouseState pointer = program.platform.mouseState();
    for (;;) {
        takeSkyReports(program);
        takeSpotReports(program);
        ui::followPointerAtMenu(program, pointer);
        const std::string key = kernel::pollKey(program);
        const kernel::Feature* feature = kernel::featureForMenuKey(program.features, key);
        if (feature != nullptr && feature->handler != nullptr) {
            // Reset however the feature ends (a return to the menu is thrown).
            struct Running {
                kernel::ProgramState& state;
                explicit Running(kernel::ProgramState& s) : state(s) { state.letterFeatureRunning = true; }
                ~Running() { state.letterFeatureRunning = false; }
            } running(program.state);
            feature->handler(program);
        }
        for (const kernel::Feature& each : program.features)
            if (each.whenIdle != nullptr) each.whenIdle(program);
        if (key.empty()) kernel::waitStep(program);
        else kernel::stepBoundary(program);
    }
}

}  // namespace app
