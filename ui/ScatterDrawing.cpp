#include "ui/ScatterDrawing.h"

#include "display/Polyline.h"
#include "display/PrintFormatted.h"
#include "display/Screen.h"
#include "scatter/AreaSearch.h"
#include "scatter/AspectLoss.h"
#include "scatter/Constants.h"
#include "scatter/LocusTracing.h"

namespace ui {

namespace {
constexpr float closeDeviation = 0.25f;
}  // namespace

scatter::FieldModel fieldModelOf(kernel::ProgramState& state) {
    if (state.fieldModel == scatter::FieldModelKind::Exact) return scatter::exactFieldModel(state.fieldEpoch);
    return scatter::tableFieldModel(state.dipTable, state.dipCell);
}

formats::ResultSight resultSightOf(const scatter::LineOfSight& sight) {
    return formats::ResultSight{double(sight.bearing) * scatter::radToDeg, double(sight.elevation) * scatter::radToDeg,
                                double(sight.slantRange)};
}

void noteConditions(kernel::ProgramState& state) {
    state.results.heightKm = state.scatterGeometry.height;
    state.drawnSinceSaved = true;  // Q and F10 at the menu of a window ask before it is lost
    state.results.exactField = state.fieldModel == scatter::FieldModelKind::Exact;
    state.results.epoch = state.fieldEpoch;
}

void traceLocus(kernel::Program& program, float angleDeg, int colour, const char* kind) {
    noteConditions(program.state);
    std::vector<formats::ResultLocus>& loci = program.state.results.loci;
    loci.push_back(formats::ResultLocus{kind, angleDeg, colour, {}});
    const std::size_t locusIndex = loci.size() - 1;
    // A live result's record is thrown away when it is taken away, so it is not kept.
    const bool live = program.live.drawing;
    // The branch's points not drawn yet. They are drawn together (a run of
    // points inside one pixel is one pixel), and kept in the record together,
    // whenever a step boundary could show the screen or run a handler (an
    // export of the record), and when the branch ends: the screen and the
    // record are then what taking the points one by one would have made
    // them. `goesOn`: the first of them ends the part of the branch drawn
    // and kept already.
    thread_local std::vector<double> keptX, keptY;  // their capacity kept from one trace to the next
    std::vector<double>& branchX = keptX;
    std::vector<double>& branchY = keptY;
    branchX.clear();
    branchY.clear();
    bool goesOn = false;
    std::vector<std::vector<formats::ResultPoint>>* branches = &loci[locusIndex].branches;
    auto drawBranch = [&] {
        if (goesOn) {
            display::continuePolyline(program.screen(), branchX.data(), branchY.data(), branchX.size(), colour);
        } else {
            display::drawPolyline(program.screen(), branchX.data(), branchY.data(), branchX.size(), colour);
        }
        const std::size_t first = goesOn ? 1 : 0;
        if (!live && branchX.size() > first) {
            std::vector<formats::ResultPoint>& kept = branches->back();
            if (kept.empty()) kept.reserve(branchX.size() - first);  // a branch kept at once is one allocation
            for (std::size_t k = first; k < branchX.size(); ++k)
                kept.push_back(formats::ResultPoint{branchY[k], branchX[k]});
        }
        if (branchX.empty()) return;
        const double lastX = branchX.back(), lastY = branchY.back();
        branchX.assign(1, lastX);
        branchY.assign(1, lastY);
        goesOn = true;
    };
    // A step boundary before every solve; those that certainly pass nothing
    // (kernel::quietSteps) are only counted, and passed at once before the
    // next one that may do something and at the end.
    long quiet = 0, passed = 0;
    auto goOn = [&] {
        if (quiet > 0) {
            --quiet;
            ++passed;
            return true;
        }
        drawBranch();
        kernel::passQuietSteps(program, passed);
        passed = 0;
        kernel::stepBoundary(program);
        quiet = kernel::quietSteps(program);
        branches = &program.state.results.loci[locusIndex].branches;
        return true;
    };
    auto sink = [&](const scatter::LocusPoint& point) {
        if (!point.joined) {
            drawBranch();
            branchX.clear();
            branchY.clear();
            goesOn = false;
        }
        if (!live && (!point.joined || branches->empty())) branches->emplace_back();
        branchX.push_back(point.x);
        branchY.push_back(point.y);
    };
    scatter::traceLocus(program.state.scatterPoint, angleDeg, program.state.scatterGeometry, goOn, sink);
    drawBranch();
    kernel::passQuietSteps(program, passed);
}

bool searchScatterArea(kernel::Program& program, std::vector<scatter::ScatterMark>* marked) {
    kernel::ProgramState& state = program.state;
    display::Screen& screen = program.screen();
    scatter::AreaSearchEvents events;
    // A live result says it its own way (its row 22 would cross the menu's
    // frame, which stays while the pick goes on).
    events.noSolution = [&program, &screen] {
        if (program.live.drawing) return;
        display::setTextPosition(screen, 22, 1);
        display::printLine(screen, "No solution.");
    };
    // A live preview shows no progress: it is done within a frame.
    events.progress = [&program, &screen](float percent) {
        if (program.live.drawing) return;
        display::setTextPosition(screen, 23, 2);
        display::printFormatted(screen, "###% completed", {double(percent)}, false);
    };
    noteConditions(state);
    for (int i = 0; i < 2; ++i) {
        state.results.stations.push_back(formats::ResultStation{
            state.stations[i].gridSquare, i == 0 ? "station 1" : "station 2",
            formats::ResultPoint{state.stations[i].latitude, state.stations[i].longitude}});
    }
    std::vector<formats::ResultMark>& marks = state.results.marks;
    if (marked != nullptr) marked->clear();
    // Each mark as both stations see it, from the stations and height searched with.
    const bool exact = fieldModelOf(state).kind == scatter::FieldModelKind::Exact;
    events.mark = [&screen, &marks, marked, exact, station0 = state.stations[0], station1 = state.stations[1],
                   heightKm = state.scatterGeometry.height](const scatter::ScatterMark& mark) {
        const bool close = mark.deviation < closeDeviation;
        const int colour = close ? faiCloseColour : faiMarkColour;
        // An exact mark names its pixel: its point may lie on the pixel's edge.
        display::PixelAt pixel{mark.screenX, mark.screenY};
        if (mark.screenX >= 0) {
            display::drawScreenPixel(screen, mark.screenX, mark.screenY, colour);
        } else {
            display::drawPixel(screen, mark.x, mark.y, colour);
            pixel = display::pixelOf(screen, mark.x, mark.y);
        }
        marks.push_back(formats::ResultMark{formats::ResultPoint{mark.y, mark.x}, mark.deviation, close, colour,
                                            pixel.x, pixel.y});
        if (exact) marks.back().aspectLossDb = static_cast<float>(scatter::aspectLossDb(mark.deviation));
        marks.back().sights = {resultSightOf(scatter::lineOfSight(station0, mark.y, mark.x, heightKm)),
                               resultSightOf(scatter::lineOfSight(station1, mark.y, mark.x, heightKm))};
        if (marked != nullptr) {
            marked->push_back(mark);
            marked->back().screenX = pixel.x;
            marked->back().screenY = pixel.y;
        }
    };
    // G: every pixel in reach shaded by the expected loss at its centre,
    // under its mark.
    if (exact && state.lossShading) {
        events.reached = [&screen](int x, int y, float deltaDeg) {
            const int lossClass = scatter::lossClassOf(scatter::aspectLossDb(deltaDeg));
            if (lossClass >= 0)
                display::drawScreenPixel(screen, x, y, lossShadeColours[static_cast<std::size_t>(lossClass)]);
        };
        state.results.shading.clear();
        for (std::size_t k = 0; k < lossShadeColours.size(); ++k)
            state.results.shading.emplace_back(lossShadeColours[k], lossShadeMeanings[k]);
    }
    events.goOn = [&program] {
        kernel::stepBoundary(program);
        return program.state.analysisRunning;
    };
    return scatter::searchScatterArea(state.stations[0], state.stations[1], state.scatterGeometry,
                                      kernel::viewOf(state), fieldModelOf(state), events);
}

}  // namespace ui
