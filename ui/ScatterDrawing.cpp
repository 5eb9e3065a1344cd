#include "ui/ScatterDrawing.h"

#include "display/PrintFormatted.h"
#include "display/Screen.h"
#include "scatter/AreaSearch.h"
#include "scatter/LocusTracing.h"

namespace ui {

namespace {
constexpr float closeDeviation = 0.25f;
}  // namespace

scatter::FieldModel fieldModelOf(kernel::ProgramState& state) {
    if (state.fieldModel == scatter::FieldModelKind::Exact) return scatter::exactFieldModel(state.fieldEpoch);
    return scatter::tableFieldModel(state.dipTable, state.dipCell);
}

void traceLocus(kernel::Program& program, float angleDeg, int colour) {
    float lastX = 0, lastY = 0;
    scatter::traceLocus(
        program.state.scatterPoint, angleDeg, program.state.scatterGeometry,
        [&program] {
            kernel::stepBoundary(program);
            return true;
        },
        [&](const scatter::LocusPoint& point) {
            if (point.joined) {
                display::drawLine(program.screen(), lastX, lastY, point.x, point.y, colour);
            } else {
                display::drawPixel(program.screen(), point.x, point.y, colour);
            }
            lastX = point.x;
            lastY = point.y;
        });
}

bool searchScatterArea(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    display::Screen& screen = program.screen();
    scatter::AreaSearchEvents events;
    events.noSolution = [&screen] {
        display::setTextPosition(screen, 22, 1);
        display::printLine(screen, "No solution.");
    };
    events.progress = [&screen](float percent) {
        display::setTextPosition(screen, 23, 2);
        display::printFormatted(screen, "###% completed", {double(percent)}, false);
    };
    events.mark = [&screen](const scatter::ScatterMark& mark) {
        display::drawPixel(screen, mark.x, mark.y, mark.deviation < closeDeviation ? faiCloseColour : faiMarkColour);
    };
    events.goOn = [&program] {
        kernel::stepBoundary(program);
        return program.state.analysisRunning;
    };
    return scatter::searchScatterArea(state.stations[0], state.stations[1], state.scatterGeometry, state.mapFrame,
                                      fieldModelOf(state), events);
}

}  // namespace ui
