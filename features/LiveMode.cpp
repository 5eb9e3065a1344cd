#include "features/LiveMode.h"

#include "ui/Menu.h"

namespace features {

void toggleLiveMode(kernel::Program& program) {
    program.state.liveMode = !program.state.liveMode;
    ui::showLiveMark(program);
}

}  // namespace features
