#include "features/MenuKeys.h"

#include "formats/Results.h"

#include "ui/MapView.h"
#include "ui/Menu.h"

namespace features {

void clearMap(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    if (state.pointerShown && state.mousePresent) kernel::mouseHide(program);
    ui::clearPromptRows(program);
    state.pictureBaseName = "F-A";
    ui::drawMap(program, display::PutMode::Copy);
    if (state.userLocation.latitude != 0) {
        ui::drawMarker(program, state.userLocation.latitude, state.userLocation.longitude, 15);
    }
    ui::drawMainMenu(program);
    kernel::returnToMenu();
}

void adjustScatteringHeight(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    scatter::ScatterGeometry& geometry = state.scatterGeometry;
    // At the menu with a drawing on the map: the drawing keeps the height it
    // was made at, and the status line says so until F5. During an analysis
    // the new height holds for the rest of it.
    if (!state.analysisRunning && state.drawnAtHeight == 0 && !formats::nothingDrawn(state.results))
        state.drawnAtHeight = state.results.heightKm;
    geometry.height = geometry.height + 10;
    if (geometry.height > 120) geometry.height = 90;
    scatter::updateScatterGeometry(geometry);
    // Printed in the colours last set: the handler resumes whatever ran.
    ui::printStatusLine(program);
}

void endKeyHandler(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    // A feature waiting for its entry ends at once; a running analysis stops
    // at its next check. Inside a feature F10 never ends the program.
    if (state.awaitingEntry) state.entryEnded = true;
    if (state.analysisRunning || state.awaitingEntry || kernel::featureRunning(program, kernel::endKey)) {
        state.analysisRunning = false;
        return;
    }
    endProgram(program);
}

bool drawingUnsaved(const kernel::ProgramState& state) {
    return state.drawnSinceSaved && !formats::nothingDrawn(state.results);
}

void endProgram(kernel::Program& program) {
    // A window or a page asks first when the map holds a drawing that F6,
    // E or Ctrl+S has not saved since it was drawn; a script never does.
    if (!program.platform.asksBeforeQuit || !drawingUnsaved(program.state)) throw kernel::EndProgram{0};
    // N, Esc, Enter or any other key: stay.
    if (ui::askYesNo(program, "The drawing has not been saved (F6). End the program? (Y/N) ")) throw kernel::EndProgram{0};
    ui::clearPromptRows(program);
    kernel::returnToMenu();
}

void toggleEntryMode(kernel::Program& program) {
    program.state.keyboardEntry = !program.state.keyboardEntry;
    if (program.state.keyboardEntry) {
        ui::showKeyboardMark(program);
    } else {
        display::setTextPosition(program.screen(), 20, 76);
        display::printText(program.screen(), "    ");
    }
}

void toggleFieldModel(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    // As F8: a drawing keeps the model it was made with, and the status line
    // says so until F5.
    if (!state.drawnWithModel && !formats::nothingDrawn(state.results))
        state.drawnWithModel = state.results.exactField ? scatter::FieldModelKind::Exact : scatter::FieldModelKind::Table;
    state.fieldModel = state.fieldModel == scatter::FieldModelKind::Table ? scatter::FieldModelKind::Exact
                                                                          : scatter::FieldModelKind::Table;
    state.fieldModelShown = true;
    ui::printStatusLine(program);
}

kernel::Feature clearMapEntry() {
    return {
        .functionKey = 5,
        .menuText = "F5: Clear Map           ",
        .menuRow = 24,
        .menuCol = 30,
        .helpKey = "F5",
        .helpText = "clear the map",
        .handler = clearMap,
        .usageKeys = "F5",
        .usageText = "clear the map",
    };
}

kernel::Feature scatteringHeightEntry() {
    return {
        .functionKey = 8,
        .menuText = "F8: Adj. Scattering Hgt.",
        .menuRow = 24,
        .menuCol = 57,
        .helpKey = "F8",
        .helpText = "scattering height 110,120,90,100",
        .handler = adjustScatteringHeight,
        .usageKeys = "F8",
        .usageText = "scattering height 110, 120, 90, 100 km",
    };
}

kernel::Feature endKeyEntry() {
    return {
        .functionKey = kernel::endKey,
        .menuText = "F10: End Program",
        .menuRow = 25,
        .menuCol = 57,
        .helpKey = "F10",
        .helpText = "end a feature; at the menu, quit",
        .handler = endKeyHandler,
        .usageKeys = "F10",
        .usageText = "stop an analysis; at the menu, end the program (Q too)",
    };
}

kernel::Feature quitEntry() {
    return {
        .menuLetters = "Qq",
        .helpKey = "Q",
        .helpText = "end the program (at the menu)",
        .handler = endProgram,
    };
}

kernel::Feature entryModeEntry() {
    // L shares K's line on the help page (both are about how positions are
    // entered; the page has no row to spare).
    return {
        .menuLetters = "Kk",
        .helpKey = "K L",
        .helpText = "typed squares or clicks; live",
        .handler = toggleEntryMode,
        .usageKeys = "K",
        .usageText = "typed grid squares or mouse clicks",
    };
}

kernel::Feature fieldModelEntry() {
    return {
        .menuLetters = "Mm",
        // G shares M's line on the help page (the page has no row to spare).
        .helpKey = "M G",
        .helpText = "field model; WMM loss shading",
        .handler = toggleFieldModel,
        .usageKeys = "M",
        .usageText = "field model: dip table or exact (WMM2025)",
    };
}

}  // namespace features
