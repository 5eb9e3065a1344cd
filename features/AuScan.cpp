#include "features/AuScan.h"

#include <string>

#include "features/ResultExport.h"
#include "ui/LocationEntry.h"
#include "ui/MapView.h"
#include "scatter/DipTable.h"
#include "ui/ScatterDrawing.h"
#include "ui/Menu.h"
#include "display/PrintFormatted.h"

namespace features {

namespace {

bool outsideMagneticData(const kernel::ProgramState& state, const AuStation& station) {
    return state.fieldModel == scatter::FieldModelKind::Table &&
           !scatter::insideDipTable(station.mapForm.latitude, -station.mapForm.longitude);
}

void sayOutsideMagneticData(display::Screen& screen) {
    display::setTextPosition(screen, 21, 1);
    display::printText(screen, "Station outside the magnetic data area.");
}

}  // namespace

ui::LivePreview auPreview(std::function<void(kernel::Program&, const AuStation&)> sweep) {
    return [sweep = std::move(sweep)](kernel::Program& program, const ui::EntryResult& at) {
        AuStation station;
        station.mapForm = at.mapForm;
        station.pointWestRad = at.pointWestRad;
        if (outsideMagneticData(program.state, station)) {
            sayOutsideMagneticData(program.screen());
            return;
        }
        sweep(program, station);
        combineAuDrawing(program, station);
    };
}

AuStation setUpAuStation(kernel::Program& program, const char* labelFormat,
                         std::vector<base::FormatValue> extraLabelValues, const ui::LivePreview& preview) {
    kernel::ProgramState& state = program.state;
    display::Screen& screen = program.screen();
    AuStation station;
    if (state.userLocation.latitude != 0 && state.userLocation.longitude != 0) {
        station.mapForm = state.userLocation;
        station.pointWestRad = geodesy::westRadianOf(state.userLocation);
    } else {
        const ui::EntryResult entry = ui::askLocation(program, ui::EntryFor::AuStation, preview);
        if (entry.cancelled) {
            state.entryText.clear();
            ui::cancelEntry(program);
        }
        state.entryText = entry.gridSquare;
        station.mapForm = entry.mapForm;
        station.pointWestRad = entry.pointWestRad;
    }
    state.pictureBaseName = state.pictureBaseName == "F-A" ? state.entryText + "au" : "tulven";
    nameExports(state, {state.entryText, "au"});

    display::setTextColor(screen, display::textColour, display::backgroundColour);
    ui::clearPromptRows(program);
    if (state.pointerShown && state.mousePresent) kernel::mouseHide(program);
    ui::drawMarker(program, station.mapForm.latitude, station.mapForm.longitude, display::markerColour);
    ui::noteConditions(state);
    state.results.stations.push_back(formats::ResultStation{
        state.entryText, "AU station", formats::ResultPoint{station.mapForm.latitude, station.mapForm.longitude}});
    display::setTextPosition(screen, 1, 1);
    display::printText(screen, std::string(40, ' '));
    display::setTextPosition(screen, 20, 1);
    std::vector<base::FormatValue> values = {state.entryText};
    values.insert(values.end(), extraLabelValues.begin(), extraLabelValues.end());
    display::printFormatted(screen, labelFormat, values, false);

    // The station's dip cell and its neighbours must lie in the dip table:
    // elsewhere there is no magnetic data to follow isoclines on.
    if (outsideMagneticData(state, station)) {
        sayOutsideMagneticData(screen);
        kernel::returnToMenu();
    }
    return station;
}

namespace {

// The sweep's events on the screen: each point in range in colour 11, its
// partner locus traced around it (the scatter point left in the state, with a
// step boundary before every solve), a step boundary after every meridian and
// a stop at the first one after F10.
scatter::AuSweepEvents drawingEvents(kernel::Program& program, int locusColour) {
    scatter::AuSweepEvents events;
    events.point = [&program](float x, float y) {
        display::drawPixel(program.screen(), x, y, isoclinePointColour);
        program.state.results.isoclinePoints.push_back(formats::ResultIsoclinePoint{{y, x}, isoclinePointColour});
        program.state.drawnSinceSaved = true;
    };
    events.locus = [&program, locusColour](const scatter::ScatterPoint& scatterPoint, float angleDeg) {
        program.state.scatterPoint = scatterPoint;
        ui::traceLocus(program, angleDeg, locusColour, "au partner");
    };
    events.goOn = [&program] {
        kernel::stepBoundary(program);
        return program.state.analysisRunning;
    };
    return events;
}

bool endedBy(const scatter::AuSweepResult& result) {
    if (result.stopped) kernel::returnToMenu();
    return result.found;
}

}  // namespace

bool scanIsocline(kernel::Program& program, const AuStation& station, float dip, float step, int locusColour,
                  scatter::DipSearchCache* searches) {
    kernel::ProgramState& state = program.state;
    return endedBy(scatter::sweepIsocline(station, dip, step, state.dipTable, searches, state.scatterGeometry,
                                          drawingEvents(program, locusColour)));
}

ExactAuScan startExactAuScan(kernel::Program& program, const AuStation& station) {
    kernel::ProgramState& state = program.state;
    return scatter::startExactAuSweep(ui::fieldModelOf(state), station, state.scatterGeometry);
}

bool scanIsoclineExact(kernel::Program& program, const AuStation& station, ExactAuScan& scan, float dip, float step,
                       int locusColour) {
    kernel::ProgramState& state = program.state;
    // The azimuthal view: the isocline once round the globe, from the
    // meridian opposite the view's centre.
    map::MapFrame sweepFrame = state.mapFrame;
    if (kernel::azimuthalShown(state)) {
        sweepFrame.leftLongitude = static_cast<float>(state.azimuthal.centreLongitudeDeg - 180.0);
        sweepFrame.rightLongitude = static_cast<float>(state.azimuthal.centreLongitudeDeg + 180.0);
    }
    return endedBy(scatter::sweepIsoclineExact(station, scan, dip, step, ui::fieldModelOf(state), sweepFrame,
                                               state.scatterGeometry, drawingEvents(program, locusColour)));
}

void combineAuDrawing(kernel::Program& program, const AuStation& station) {
    ui::drawMap(program, display::PutMode::And);
    ui::drawMarker(program, station.mapForm.latitude, station.mapForm.longitude, display::markerColour);
}

void finishAuFeature(kernel::Program& program, const AuStation& station, bool found, std::size_t lociBefore) {
    combineAuDrawing(program, station);
    ui::drawMainMenu(program);
    const std::vector<formats::ResultLocus>& loci = program.state.results.loci;
    bool partner = false;
    for (std::size_t k = lociBefore; k < loci.size() && !partner; ++k)
        for (const std::vector<formats::ResultPoint>& branch : loci[k].branches) partner = partner || !branch.empty();
    display::Screen& screen = program.screen();
    if (!found) {
        display::setTextPosition(screen, 21, 1);
        display::printText(screen, "No AU scatter within reach of this station: no isocline point in range.");
    } else if (!partner && program.state.analysisRunning) {
        display::setTextPosition(screen, 21, 1);
        display::printText(screen, "Aurora in reach, no partner area: no ground point sees the field steeply enough.");
    }
    kernel::returnToMenu();
}

}  // namespace features
