#include "features/ForecastSlots.h"

#include <string>

#include "kernel/Sky.h"
#include "ui/SkyView.h"

namespace features {

namespace {

void stepSlot(kernel::Program& program, int step) {
    kernel::Sky& sky = program.sky;
    display::Screen& screen = program.screen();
    const int row = screen.cursorRow, col = screen.cursorCol;
    if (!sky.forecast) {
        program.platform.beep();
        ui::printOnStatusRow(program,
                             sky.forecastSource ? "No K-index forecast yet." : "No forecast source (--kp-forecast).",
                             ui::skyFailureColour);
    } else {
        // Past either end the slot stays; the beep says so.
        if (!kernel::stepSlot(sky, step)) program.platform.beep();
        ui::printOnStatusRow(program, kernel::slotLine(sky), display::textColour);
        ui::printKpReadout(program);
    }
    screen.cursorRow = row;
    screen.cursorCol = col;
}

}  // namespace

void earlierSlot(kernel::Program& program) { stepSlot(program, -1); }
void laterSlot(kernel::Program& program) { stepSlot(program, +1); }

kernel::Feature earlierSlotEntry() {
    return {
        // No line on the help page, which is full: --help, the manual page
        // and README list the keys.
        .menuLetters = "[",
        .handler = earlierSlot,
        .usageKeys = "[",
        .usageText = "the K-index forecast's slot before the chosen one",
    };
}

kernel::Feature laterSlotEntry() {
    return {
        .menuLetters = "]",
        .handler = laterSlot,
        .usageKeys = "]",
        .usageText = "the next slot (row 1 shows it; F4 offers its K-index)",
    };
}

}  // namespace features
