/*
 * Draws the three-row menu with its frame, the status line and the field-model label, runs the
 * menu's key loop, and handles the M key and F8. enterMenu is the re-entry point: it prints the
 * status line, redraws the menu and clears the running flag, so F10 at the menu ends the program.
 * The label depends on fieldModelShown; the height cycle changes the shared scatter geometry and
 * reprints the status line.
 */
#include "shell/Menu.h"

#include <array>
#include <string>

#include "map/MapView.h"
#include "platform/Format.h"
#include "scatter/ScatterGeometry.h"
#include "shell/Help.h"

namespace shell {

namespace {

struct MenuText {
    int row;
    int col;
    const char* text;
};

// Three text rows (23 to 25) in columns 2, 30 and 57; F5's trailing blanks overwrite whatever
// stood in the rest of its cell.
constexpr std::array<MenuText, 9> menuTexts = {{
    {23, 2, "F1: Plot Isoflection Locii"},
    {24, 2, "F2: FAI Path Analysis"},
    {25, 2, "F3: AU (max. working area)"},
    {23, 30, "F4: AU (S. bound. @ K-idx)"},
    {24, 30, "F5: Clear Map           "},
    {25, 30, "F6: Create PCX graphic"},
    {23, 57, "F7: Set User Location"},
    {24, 57, "F8: Adj. Scattering Hgt."},
    {25, 57, "F10: End Program"},
}};

constexpr int frameColour = 3;
constexpr int fieldLabelColumn = 43;
// Ten columns from 43 end at column 52, before the height text at column 55.
constexpr std::size_t fieldLabelWidth = 10;

}  // namespace

void drawMainMenu(Program& program) {
    platform::Screen& screen = program.screen();
    platform::setTextColor(screen, 7, 0);
    for (const MenuText& item : menuTexts) {
        platform::setTextPosition(screen, item.row, item.col);
        platform::printText(screen, item.text);
    }
    platform::resetViewport(screen);
    platform::resetWorldWindow(screen);
    // Lines at y 321 and 335 split the box into three bands of 14 pixels; x 228 and 444 split it
    // into three columns.
    platform::drawBox(screen, 4, 307, 639, 349, frameColour);
    platform::drawLine(screen, 4, 321, 639, 321, frameColour);
    platform::drawLine(screen, 4, 335, 639, 335, frameColour);
    platform::drawLine(screen, 228, 307, 228, 349, frameColour);
    platform::drawLine(screen, 444, 307, 444, 349, frameColour);
    // The viewport and world window were reset to draw the frame, so the map view is set again.
    map::setMapView(program);
}

void printStatusLine(Program& program) {
    platform::Screen& screen = program.screen();
    if (program.state.fieldModelShown) printFieldModelLabel(program);
    platform::setTextPosition(screen, 1, 55);
    platform::printFormatted(screen, "Scattering height: ### km", {double(program.state.scatterGeometry.height)},
                             true);
}

void printFieldModelLabel(Program& program) {
    ProgramState& state = program.state;
    platform::Screen& screen = program.screen();
    // Between the pointer read-out (columns 1 to 40) and the scattering
    // height (from column 55), in the text colours of the moment.
    scatter::FieldModel model;
    model.kind = state.fieldModel;
    model.epoch = state.fieldEpoch;
    std::string label = scatter::fieldModelLabel(model);
    // Padded or cut to exactly ten columns, so a shorter label such as "Dip table" (nine
    // characters, one blank added) erases a longer one printed before it.
    label.resize(fieldLabelWidth, ' ');
    platform::setTextPosition(screen, 1, fieldLabelColumn);
    platform::printText(screen, label);
}

void toggleFieldModel(Program& program) {
    ProgramState& state = program.state;
    // Any kind other than Table becomes Table.
    state.fieldModel = state.fieldModel == scatter::FieldModelKind::Table ? scatter::FieldModelKind::Exact
                                                                          : scatter::FieldModelKind::Table;
    state.fieldModelShown = true;
    printFieldModelLabel(program);
}

void showKeyboardMark(Program& program) {
    platform::setTextPosition(program.screen(), 20, 76);
    platform::printText(program.screen(), "kybd");
}

void enterMenu(Program& program) {
    platform::Screen& screen = program.screen();
    platform::setTextColor(screen, 7, 0);
    printStatusLine(program);
    platform::newLine(screen);
    drawMainMenu(program);
    program.state.analysisRunning = false;
}

void keyLoop(Program& program) {
    for (;;) {
        // A key matching none of the tests is ignored; every non-empty key then leads to
        // stepBoundary, an empty one to waitStep.
        const std::string key = pollKey(program);
        if (key == "Q" || key == "q") throw EndProgram{0};
        if (key == "?" || key == "H" || key == "h") showHelp(program);
        if (key == "K" || key == "k") {
            program.state.keyboardEntry = !program.state.keyboardEntry;
            if (program.state.keyboardEntry) {
                showKeyboardMark(program);
            } else {
                // Four blanks erase the four characters of "kybd".
                platform::setTextPosition(program.screen(), 20, 76);
                platform::printText(program.screen(), "    ");
            }
        }
        if (key == "M" || key == "m") toggleFieldModel(program);
        if (key.empty()) waitStep(program);
        else stepBoundary(program);
    }
}

void adjustScatteringHeight(Program& program) {
    scatter::ScatterGeometry& geometry = program.state.scatterGeometry;
    geometry.height = geometry.height + 10;
    // 110 becomes 120, and 120 + 10 = 130 exceeds 120 so it wraps to 90, then 100 and 110 again.
    if (geometry.height > 120) geometry.height = 90;
    // Recomputed after every height change so the derived geometry matches the new height.
    scatter::updateScatterGeometry(geometry);
    // Printed in the colours last set: the handler resumes whatever ran.
    printStatusLine(program);
}

}  // namespace shell
