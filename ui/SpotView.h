// The spots on the screen: their state on the status row.
#pragma once

#include "display/Colours.h"
#include "kernel/Alerts.h"
#include "kernel/Program.h"

namespace ui {

// Where the spot sources' state stands: row 20, between a message's
// start and the live and keyboard marks (columns 71 to 80), 40 columns wide.
constexpr int spotStatusRow = 20;
constexpr int spotStatusColumn = 31;
constexpr std::size_t spotStatusWidth = 40;

// "Spots 12, 3 AU, cluster ok", cut to its width; nothing without sources.
// The cursor and the colours are left as they were.
void printSpotStatus(kernel::Program& program);

// Where an alert's line stands: row 20 from column 1, before the spots'
// state (kernel::alertLineWidth columns), in the alert's colour.
constexpr int alertColumn = 1;
constexpr int alertColour = display::yellow;

// Says an alert (kernel/Alerts.h): its line on row 20, the beep, and the
// notice to the desktop where the front end has one. The cursor and the
// colours are left as they were.
void raiseAlert(kernel::Program& program, const kernel::Alert& alert);

}  // namespace ui
