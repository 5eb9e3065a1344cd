#include "app/KeyLoop.h"

#include <string>

namespace app {

void keyLoop(kernel::Program& program) {
    for (;;) {
        const std::string key = kernel::pollKey(program);
        const kernel::Feature* feature = kernel::featureForMenuKey(program.features, key);
        if (feature != nullptr && feature->handler != nullptr) feature->handler(program);
        if (key.empty()) kernel::waitStep(program);
        else kernel::stepBoundary(program);
    }
}

}  // namespace app
