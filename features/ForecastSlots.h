// [ and ]: a three-hour slot of the K-index forecast, earlier and later.
// Row 1 names the slot, its K-index and whether it was observed, estimated
// or predicted; F4 offers its K-index and the captioned picture states it.
#pragma once

#include "kernel/Feature.h"
#include "kernel/Program.h"

namespace features {

void earlierSlot(kernel::Program& program);
void laterSlot(kernel::Program& program);

kernel::Feature earlierSlotEntry();
kernel::Feature laterSlotEntry();

}  // namespace features
