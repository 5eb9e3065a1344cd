#include "ui/Menu.h"

#include <string>

#include "base/Format.h"
#include "display/PrintFormatted.h"
#include "scatter/FieldModel.h"
#include "ui/MapView.h"
#include "ui/SkyView.h"
#include "ui/SpotView.h"

namespace ui {

namespace {
constexpr int fieldLabelColumn = 43;
constexpr std::size_t fieldLabelWidth = 10;
}  // namespace

void drawMainMenu(kernel::Program& program) {
    display::Screen& screen = program.screen();
    display::setTextColor(screen, display::textColour, display::backgroundColour);
    for (const kernel::Feature& feature : program.features) {
        if (feature.menuText == nullptr) continue;
        display::setTextPosition(screen, feature.menuRow, feature.menuCol);
        display::printText(screen, feature.menuText);
    }
    display::resetViewport(screen);
    display::resetWorldWindow(screen);
    display::drawBox(screen, 4, 307, 639, 349, display::menuFrameColour);
    display::drawLine(screen, 4, 321, 639, 321, display::menuFrameColour);
    display::drawLine(screen, 4, 335, 639, 335, display::menuFrameColour);
    display::drawLine(screen, 228, 307, 228, 349, display::menuFrameColour);
    display::drawLine(screen, 444, 307, 444, 349, display::menuFrameColour);
    setMapView(program);
}

void printStatusLine(kernel::Program& program) {
    display::Screen& screen = program.screen();
    if (program.state.fieldModelShown && !kernel::kpReadoutShown(program.sky)) printFieldModelLabel(program);
    printKpReadout(program);
    printSpotStatus(program);
    display::setTextPosition(screen, 1, 55);
    const kernel::ProgramState& state = program.state;
    const float height = state.scatterGeometry.height;
    // A drawing made at another height or with the other field model stays
    // on the map until F5: say so in the same place, as long as it is there.
    // Every form is 25 columns wide.
    const bool otherHeight = state.drawnAtHeight != 0 && state.drawnAtHeight != height;
    const bool otherModel = state.drawnWithModel && *state.drawnWithModel != state.fieldModel;
    const std::string drawnWith = otherModel ? scatter::fieldModelShortName(*state.drawnWithModel) : std::string();
    if (otherHeight && otherModel) {
        display::printFormatted(screen, "### km (drawn ### by &)", {double(height), double(state.drawnAtHeight), drawnWith},
                                true);
    } else if (otherHeight) {
        display::printFormatted(screen, "Height ### (drawn at ###)", {double(height), double(state.drawnAtHeight)},
                                true);
    } else if (otherModel) {
        display::printFormatted(screen, "Height ### (drawn by &)", {double(height), drawnWith}, true);
    } else {
        display::printFormatted(screen, "Scattering height: ### km", {double(height)}, true);
    }
}

void printFieldModelLabel(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    display::Screen& screen = program.screen();
    // Between the pointer read-out (columns 1 to 40) and the scattering
    // height (from column 55), in the text colours of the moment.
    scatter::FieldModel model;
    model.kind = state.fieldModel;
    model.epoch = state.fieldEpoch;
    std::string label = scatter::fieldModelLabel(model);
    label.resize(fieldLabelWidth, ' ');
    if (kernel::kpReadoutShown(program.sky)) {
        // The label and the K-index read-out share their place.
        printKpReadout(program);
        return;
    }
    display::setTextPosition(screen, 1, fieldLabelColumn);
    display::printText(screen, label);
}

void showKeyboardMark(kernel::Program& program) {
    display::setTextPosition(program.screen(), 20, 76);
    display::printText(program.screen(), "kybd");
}

void showShadeMark(kernel::Program& program) {
    display::setTextPosition(program.screen(), 20, 65);
    display::printText(program.screen(), program.state.lossShading ? "shade" : "     ");
}

void showLiveMark(kernel::Program& program) {
    display::setTextPosition(program.screen(), 20, 71);
    display::printText(program.screen(), program.state.liveMode ? "live" : "    ");
}

bool askYesNo(kernel::Program& program, const std::string& question) {
    display::Screen& screen = program.screen();
    clearPromptRows(program);
    display::setTextColor(screen, display::textColour, display::backgroundColour);
    display::setTextPosition(screen, 20, 1);
    display::printText(screen, question);
    for (;;) {
        const std::string key = kernel::pollKey(program);
        if (key.empty()) {
            kernel::waitStep(program);
            continue;
        }
        if (key == "y" || key == "Y") return true;
        if (key.size() == 1) return false;
    }
}

void enterMenu(kernel::Program& program) {
    display::Screen& screen = program.screen();
    display::setTextColor(screen, display::textColour, display::backgroundColour);
    printStatusLine(program);
    display::newLine(screen);
    drawMainMenu(program);
    program.state.analysisRunning = false;
}

}  // namespace ui
