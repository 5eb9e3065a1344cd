#include "features/LossShading.h"

#include "display/Screen.h"
#include "ui/Menu.h"
#include "ui/ScatterDrawing.h"

namespace features {

void toggleLossShading(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    if (!state.lossShading && state.fieldModel != scatter::FieldModelKind::Exact) {
        // The dip table gives no field between its cells fine enough to
        // grade: the shading is the exact model's.
        program.platform.beep();
        display::Screen& screen = program.screen();
        display::setTextColor(screen, 4, display::backgroundColour);
        display::setTextPosition(screen, 1, 1);
        std::string text = "Loss shading needs WMM: M first.";
        text.resize(40, ' ');
        display::printText(screen, text);
        display::setTextColor(screen, display::textColour, display::backgroundColour);
        return;
    }
    state.lossShading = !state.lossShading;
    ui::showShadeMark(program);
}

kernel::Feature lossShadingEntry() {
    return {
        // The help page has no row to spare for its colours: M's line names
        // G, and the captioned picture's legend and README explain them.
        .menuLetters = "Gg",
        .handler = toggleLossShading,
        .usageKeys = "G",
        .usageText = "F2 shades the expected echo loss (exact model), and off again",
    };
}

}  // namespace features
