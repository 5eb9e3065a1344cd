#include "app/KeyLoop.h"

#include <string>

#include "features/Rotator.h"
#include "app/SkyFeed.h"

namespace app {

void keyLoop(kernel::Program& program) {
    for (;;) {
        takeSkyReports(program);
        const std::string key = kernel::pollKey(program);
        const kernel::Feature* feature = kernel::featureForMenuKey(program.features, key);
        if (feature != nullptr && feature->handler != nullptr) feature->handler(program);
        features::rotatorIdle(program);
        if (key.empty()) kernel::waitStep(program);
        else kernel::stepBoundary(program);
    }
}

}  // namespace app
