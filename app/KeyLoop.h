// The key loop at the menu.
#pragma once

#include "kernel/Program.h"

namespace app {

// Waits for keys at the menu: a key that starts a feature there (Q, K, M,
// ? and H) runs its handler; every other key is ignored. Function keys reach
// their handlers as events at the loop's step boundaries. Never returns.
[[noreturn]] void keyLoop(kernel::Program& program);

}  // namespace app
