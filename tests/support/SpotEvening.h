// The spot tests' evening: the program fed from spot sources, its clock
// fixed at `now` with a K-index of 7 (given an hour before, good for three),
// and the spot layer placing each spot before the script goes on, so that
// a run draws the same on any date and on a busy machine.
#pragma once

#include <memory>

#include "app/SpotFeed.h"
#include "kernel/Program.h"
#include "spaceweather/KpIndex.h"
#include "spaceweather/Time.h"

namespace testsupport {

// Sets up `program` (from RunOptions::before); `feed` keeps the sources'
// feed for the run. Without `sources`, only the clock and the K-index.
inline void startSpotEvening(kernel::Program& program, spaceweather::UnixSeconds now, const app::SpotSources* sources,
                             std::unique_ptr<app::SpotFeed>& feed) {
    if (sources) feed = app::startSpots(program, *sources, true);
    program.sky.fixedNow = now;
    program.sky.kp = spaceweather::KpValue{7.0, now - 3600, 3 * 3600};
    program.spotLayer.waitForPlacing = true;
}

}  // namespace testsupport
