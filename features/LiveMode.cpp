#include "features/LiveMode.h"

#include "ui/Menu.h"

namespace features {

void toggleLiveMode(kernel::Program& program) {
    program.state.liveMode = !program.state.liveMode;
    ui::showLiveMark(program);
}

kernel::Feature liveModeEntry() {
    return {
        .menuLetters = "Ll",
        .handler = toggleLiveMode,
        .usageKeys = "L",
        .usageText = "live: while a position is picked, the analysis follows the pointer",
    };
}

}  // namespace features
