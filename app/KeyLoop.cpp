#include "app/KeyLoop.h"

#include <string>

#include "app/SkyFeed.h"

namespace app {

void keyLoop(kernel::Program& program) {
    for (;;) {
        takeSkyReports(program);
        const std::string key = kernel::pollKey(program);
        const kernel::Feature* feature = kernel::featureForMenuKey(program.features, key);
        if (feature != nullptr && feature->handler != nullptr) feature->handler(program);
        if (key.empty()) kernel::waitStep(program);
        else kernel::stepBoundary(program);
    }
}

}  // namespace app
