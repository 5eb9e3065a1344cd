#include "features/AuroraOverlay.h"

#include <string>

#include "spaceweather/Time.h"
#include "ui/MapView.h"
#include "ui/SkyView.h"

namespace features {

using ui::printOnStatusRow;

void toggleAuroraOverlay(kernel::Program& program) {
    kernel::Sky& sky = program.sky;
    if (sky.auroraShown) {
        ui::removeAuroraOverlay(program);
        sky.auroraShown = false;
        printOnStatusRow(program, "", 7);
        ui::setMapView(program);
        return;
    }
    if (!sky.aurora) {
        program.platform.beep();
        printOnStatusRow(program, sky.auroraSource ? "No aurora oval yet." : "No aurora source (--aurora).", 4);
        return;
    }
    sky.auroraShown = true;
    const bool pointer = program.state.pointerShown;
    if (pointer) kernel::mouseHide(program);
    ui::drawAuroraOverlay(program);
    if (pointer) kernel::mouseShow(program);
    printOnStatusRow(program, kernel::auroraCaption(sky), 7);
    ui::setMapView(program);
}

kernel::Feature auroraEntry() {
    return {
        .menuLetters = "Aa",
        .helpKey = "A",
        .helpText = "aurora oval (--aurora) on and off",
        .legendKey = "A ",
        .legend = {kernel::LegendRow{
            "", {{ui::auroraLowColour, "aurora 10 % or more likely"}, {ui::auroraHighColour, "50 % or more"}}}},
        .handler = toggleAuroraOverlay,
        .usageKeys = "A",
        .usageText = "aurora oval of the --aurora source on the map, and off again",
    };
}

}  // namespace features
