#include "features/FullScreen.h"

namespace features {

kernel::Feature fullScreenEntry() {
    return {
        .functionKey = 11,
        .helpKey = "F11",
        .helpText = "window: full screen on and off",
        .usageKeys = "F11",
        .usageText = "window: full screen on and off",
    };
}

}  // namespace features
