#include "analyses/ScatterDrawing.h"

#include "platform/Format.h"
#include "platform/Screen.h"
#include "scatter/AreaSearch.h"
#include "scatter/LocusTracing.h"

namespace analyses {

namespace {
constexpr float closeDeviation = 0.25f;
constexpr int closeColour = 4;
constexpr int markColour = 1;
}  // namespace

scatter::FieldModel fieldModelOf(shell::ProgramState& state) {
    if (state.fieldModel == scatter::FieldModelKind::Exact) return scatter::exactFieldModel(state.fieldEpoch);
    return scatter::tableFieldModel(state.dipTable, state.dipCell);
}

void traceLocus(shell::Program& program, float angleDeg, int colour) {
    float lastX = 0, lastY = 0;
    scatter::traceLocus(
        program.state.scatterPoint, angleDeg, program.state.scatterGeometry,
        [&program] {
            shell::stepBoundary(program);
            return true;
        },
        [&](const scatter::LocusPoint& point) {
            if (point.joined) {
                platform::drawLine(program.screen(), lastX, lastY, point.x, point.y, colour);
            } else {
                platform::drawPixel(program.screen(), point.x, point.y, colour);
            }
            lastX = point.x;
            lastY = point.y;
        });
}

bool searchScatterArea(shell::Program& program) {
    shell::ProgramState& state = program.state;
    platform::Screen& screen = program.screen();
    scatter::AreaSearchEvents events;
    events.noSolution = [&screen] {
        platform::setTextPosition(screen, 22, 1);
        platform::printLine(screen, "No solution.");
    };
    events.progress = [&screen](float percent) {
        platform::setTextPosition(screen, 23, 2);
        platform::printFormatted(screen, "###% completed", {double(percent)}, false);
    };
    events.mark = [&screen](const scatter::ScatterMark& mark) {
        platform::drawPixel(screen, mark.x, mark.y, mark.deviation < closeDeviation ? closeColour : markColour);
    };
    events.goOn = [&program] {
        shell::stepBoundary(program);
        return program.state.analysisRunning;
    };
    return scatter::searchScatterArea(state.stations[0], state.stations[1], state.scatterGeometry, state.mapFrame,
                                      fieldModelOf(state), events);
}

}  // namespace analyses
