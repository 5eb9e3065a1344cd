#include "features/AuScan.h"

#include <cmath>
#include <optional>
#include <string>

#include "ui/LocationEntry.h"
#include "geodesy/Constants.h"
#include "geodesy/SphericalGeometry.h"
#include "ui/MapView.h"
#include "scatter/DipTable.h"
#include "scatter/FieldGeometry.h"
#include "ui/ScatterDrawing.h"
#include "ui/Menu.h"
#include "display/PrintFormatted.h"

namespace features {

namespace {

constexpr int markerColour = 15;
// The meridians scanned, west longitude in degrees (singles), and the offset
// of the two neighbour searches that give the isocline's local course.
constexpr float firstMeridian = 55.1f;
constexpr float lastMeridian = 134.9f;
constexpr float courseOffset = 0.1f;

}  // namespace

AuStation setUpAuStation(kernel::Program& program, const char* labelFormat,
                         std::vector<base::FormatValue> extraLabelValues) {
    kernel::ProgramState& state = program.state;
    display::Screen& screen = program.screen();
    AuStation station;
    if (state.userLocation.latitude != 0 && state.userLocation.longitude != 0) {
        station.mapForm = state.userLocation;
        station.westRadian = geodesy::westRadianOf(state.userLocation);
    } else {
        const ui::EntryResult entry = ui::askLocation(program, ui::EntryFor::AuStation);
        station.mapForm = entry.mapForm;
        station.westRadian = entry.westRadian;
    }
    state.pictureBaseName = state.pictureBaseName == "F-A" ? state.entryText + "au" : "tulven";

    display::setTextColor(screen, 7, 0);
    ui::clearPromptRows(program);
    if (state.pointerShown && state.mousePresent) kernel::mouseHide(program);
    ui::drawMarker(program, station.mapForm.latitude, station.mapForm.longitude, markerColour);
    display::setTextPosition(screen, 1, 1);
    display::printText(screen, std::string(40, ' '));
    display::setTextPosition(screen, 20, 1);
    std::vector<base::FormatValue> values = {state.entryText};
    values.insert(values.end(), extraLabelValues.begin(), extraLabelValues.end());
    display::printFormatted(screen, labelFormat, values, false);

    // The station's dip cell and its neighbours must lie in the dip table:
    // elsewhere there is no magnetic data to follow isoclines on.
    if (state.fieldModel == scatter::FieldModelKind::Table &&
        !scatter::insideDipTable(station.mapForm.latitude, -station.mapForm.longitude)) {
        display::setTextPosition(screen, 21, 1);
        display::printText(screen, "Station outside the magnetic data area.");
        kernel::returnToMenu();
    }
    return station;
}

bool scanIsocline(kernel::Program& program, const AuStation& station, float dip, float step, int locusColour,
                  scatter::DipSearchCache* searches) {
    kernel::ProgramState& state = program.state;
    auto latitudeOfDip = [&](float westLongitude, float previous) {
        return searches != nullptr ? scatter::latitudeOfDip(*searches, westLongitude, dip, previous)
                                   : scatter::latitudeOfDip(state.dipTable, westLongitude, dip, previous);
    };
    bool found = false;
    // The neighbour latitudes keep their last values when a search finds
    // nothing, as the course computed from them then does.
    float latitudeA = 0, latitudeB = 0;
    const geodesy::GeoPoint stationRadian = geodesy::radianOf(station.mapForm);
    for (float meridian = firstMeridian; meridian <= lastMeridian; meridian = static_cast<float>(meridian + step)) {
        const scatter::DipLatitude crossing = latitudeOfDip(meridian, 0.0f);
        if (crossing.found) {
            const float latitude = crossing.latitude;
            const float distance =
                geodesy::bearingAndDistance(stationRadian.latitude, stationRadian.longitude, static_cast<float>(latitude * geodesy::degToRad),
                                            static_cast<float>(-meridian * geodesy::degToRad))
                    .distance;
            // 6365 x sigma is compared as computed: it is not a stored value,
            // and rounding it to a single first can lift a point lying just
            // inside the range limit onto the limit itself.
            if (geodesy::earthRadiusKm * distance < state.scatterGeometry.maxPathLength / 2.0) {
                found = true;
                display::drawPixel(program.screen(), -meridian, latitude, isoclinePointColour);
                const auto west = static_cast<float>(meridian + courseOffset);
                const auto east = static_cast<float>(meridian - courseOffset);
                latitudeA = latitudeOfDip(west, latitudeA).latitude;
                latitudeB = latitudeOfDip(east, latitudeB).latitude;
                // The course's longitudes are -L - 0.1 and -L + 0.1 taken to
                // radians in one step each, not the searches' rounded L +- 0.1:
                // the two differ in the last bit on about half the meridians.
                const double meridianEast = -static_cast<double>(meridian);
                const float course =
                    geodesy::bearingAndDistance(static_cast<float>(latitudeA * geodesy::degToRad),
                                                static_cast<float>((meridianEast - courseOffset) * geodesy::degToRad),
                                                static_cast<float>(latitudeB * geodesy::degToRad),
                                                static_cast<float>((meridianEast + courseOffset) * geodesy::degToRad))
                        .bearing;
                // The isocline's own dip and local course, not a fresh field direction.
                state.scatterPoint.ground = {static_cast<float>(latitude * geodesy::degToRad),
                                             static_cast<float>(meridian * geodesy::degToRad)};
                state.scatterPoint.field.dip = static_cast<float>(dip * geodesy::degToRad);
                state.scatterPoint.field.declination = static_cast<float>(course - geodesy::halfPiDouble);
                const scatter::FieldAngle angle =
                    scatter::fieldAngle(station.westRadian, state.scatterPoint, state.scatterGeometry.height);
                ui::traceLocus(program, static_cast<float>(180.0 - double(angle.alpha) * geodesy::radToDeg),
                                    locusColour);
            }
        }
        kernel::stepBoundary(program);
        if (!state.analysisRunning) kernel::returnToMenu();
    }
    return found;
}

ExactAuScan startExactAuScan(kernel::Program& program, const AuStation& station) {
    kernel::ProgramState& state = program.state;
    const scatter::FieldModel model = ui::fieldModelOf(state);
    const double height = state.scatterGeometry.height;
    const double dip =
        scatter::exactDipDegrees(model, station.mapForm.latitude, station.mapForm.longitude, height);
    ExactAuScan scan;
    scan.hemisphere = dip >= 0 ? 1 : -1;
    scan.stationDip = static_cast<float>(std::fabs(dip));
    // Isocline points count only within the station's range: search the band
    // of latitudes the station reaches.
    const double reachDeg = state.scatterGeometry.maxPathLength / 2.0 / geodesy::earthRadiusKm * geodesy::radToDeg;
    scan.sampler = scatter::makeIsoclineSampler(model, height, station.mapForm.latitude - reachDeg,
                                                station.mapForm.latitude + reachDeg, scan.hemisphere);
    return scan;
}

bool scanIsoclineExact(kernel::Program& program, const AuStation& station, ExactAuScan& scan, float dip, float step,
                       int locusColour) {
    kernel::ProgramState& state = program.state;
    const map::MapFrame& frame = state.mapFrame;
    const scatter::FieldModel model = ui::fieldModelOf(state);
    const double east = std::fmax(frame.leftLongitude, frame.rightLongitude) - courseOffset;
    // A frame wider than the globe is followed once round it.
    const double west = std::fmax(std::fmin(frame.leftLongitude, frame.rightLongitude) + courseOffset, east - 360.0);
    const geodesy::GeoPoint stationRadian = geodesy::radianOf(station.mapForm);
    bool found = false;
    // Meridians counted, not accumulated: a wide map must not drift.
    const double span = east - west;
    const long count = std::isfinite(span) && step > 0 && span >= 0 ? static_cast<long>(span / step) + 1 : 0;
    for (long k = 0; k < count; ++k) {
        const double longitude = east - k * double(step);
        const std::optional<double> crossing = scatter::isoclineLatitude(scan.sampler, longitude, dip);
        if (crossing) {
            const auto latitude = static_cast<float>(*crossing);
            const auto lon = static_cast<float>(longitude);
            const float distance = geodesy::bearingAndDistance(stationRadian.latitude, stationRadian.longitude,
                                                               static_cast<float>(latitude * geodesy::degToRad),
                                                               static_cast<float>(lon * geodesy::degToRad))
                                       .distance;
            if (geodesy::earthRadiusKm * distance < state.scatterGeometry.maxPathLength / 2.0) {
                found = true;
                display::drawPixel(program.screen(), lon, latitude, isoclinePointColour);
                // The point's own field from the model.
                state.scatterPoint.ground = geodesy::westRadianOf({latitude, lon});
                state.scatterPoint.field =
                    scatter::fieldDirectionAt(model, latitude, lon, state.scatterGeometry.height);
                const scatter::FieldAngle angle =
                    scatter::fieldAngle(station.westRadian, state.scatterPoint, state.scatterGeometry.height);
                ui::traceLocus(program, static_cast<float>(180.0 - double(angle.alpha) * geodesy::radToDeg), locusColour);
            }
        }
        kernel::stepBoundary(program);
        if (!state.analysisRunning) kernel::returnToMenu();
    }
    return found;
}

void finishAuFeature(kernel::Program& program, const AuStation& station) {
    ui::drawMap(program, display::PutMode::And);
    ui::drawMarker(program, station.mapForm.latitude, station.mapForm.longitude, markerColour);
    ui::drawMainMenu(program);
    kernel::returnToMenu();
}

}  // namespace features
