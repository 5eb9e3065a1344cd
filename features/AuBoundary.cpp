#include "features/AuBoundary.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "features/ResultExport.h"
#include "features/AuScan.h"
#include "ui/MapView.h"

namespace features {

namespace {

// A finer meridian step than F3's for the same machine speed: one isocline only.
constexpr ScanSteps boundaryScanSteps{0.2f, 0.33f, 0.5f};


std::optional<float> boundaryDipFor(float kIndex) { return scatter::auBoundaryDip(kIndex); }

}  // namespace

void plotAuSouthernBoundary(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    display::Screen& screen = program.screen();
    state.analysisRunning = true;
    const float step = scanStepFor(state.timingSeconds, boundaryScanSteps);
    ui::clearPromptRows(program);
    display::setTextPosition(screen, 20, 1);
    float kIndex = 0;
    std::optional<float> dip;
    {
        // A refused K-index is named on the prompt row and asked for again; an
        // empty reply, F10 or Esc ends the feature.
        const kernel::AwaitingEntry waiting(state);
        std::string_view refusal;
        for (;;) {
            if (!refusal.empty()) {
                display::setTextPosition(screen, 20, 1);
                display::printText(screen, std::string(72, ' '));
                display::setTextPosition(screen, 20, 1);
                display::printText(screen, refusal);
            }
            const platform::Reply reply = kernel::readLine(program, "Enter K-index: ", platform::ReplyKind::Number,
                                 refusal.empty() ? kernel::kpDefaultAnswer(program.sky) : std::string_view{});
            if (reply.ended || reply.text.empty()) {
                ui::clearPromptRows(program);
                kernel::returnToMenu();
            }
            kIndex = reply.number;
            dip = boundaryDipFor(kIndex);
            if (dip) break;
            refusal = "K-index must be a whole number from 3 to 9. ";
        }
    }
    const float boundaryDip = *dip;
    // The boundary's isocline for a station (the live preview's too).
    // True when any point of it was in range (always in the dip table's sweep).
    const auto sweep = [boundaryDip, step](kernel::Program& p, const AuStation& station) {
        if (p.state.fieldModel == scatter::FieldModelKind::Exact) {
            // The boundary of the zone around the station's own magnetic pole.
            ExactAuScan scan = startExactAuScan(p, station);
            return scanIsoclineExact(p, station, scan, boundaryDip, step, boundaryLocusColour);
        }
        scanIsocline(p, station, boundaryDip, step, boundaryLocusColour);
        return true;
    };
    const AuStation station =
        setUpAuStation(program, "Grid Square: &  and K-index = #", {double(kIndex)}, auPreview(sweep));
    state.results.kIndex = kIndex;
    nameExports(state, {state.entryText, "au", "K" + std::to_string(static_cast<int>(kIndex))});
    const std::size_t lociBefore = program.state.results.loci.size();
    const bool found = sweep(program, station);
    finishAuFeature(program, station, found, lociBefore);
}

kernel::Feature auBoundaryEntry() {
    return {
        .functionKey = 4,
        .menuText = "F4: AU (S. bound. @ K-idx)",
        .menuRow = 23,
        .menuCol = 30,
        .helpKey = "F4",
        .helpText = "AU southern boundary at a K-index",
        .legendKey = "F4",
        .legend = {kernel::LegendRow{"",
                                     {{isoclinePointColour, "isocline points in range"},
                                      {boundaryLocusColour, "loci of the K-index boundary"}},
                                     true}},
        .handler = plotAuSouthernBoundary,
        .usageKeys = "F4",
        .usageText = "AU southern boundary at a K-index",
    };
}

}  // namespace features
