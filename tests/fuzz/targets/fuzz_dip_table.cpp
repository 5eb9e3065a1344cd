// The dip table loader on any bytes, then its consumers with the values such
// a file can hold: interpolation, the meridian search, cell refinement, the
// field direction and angle, and one AU isocline scan drawn on the map.
#include <cstdint>
#include <span>

#include "features/AuScan.h"
#include "map/MapFile.h"
#include "tests/fuzz/targets/FuzzInput.h"
#include "scatter/DipTable.h"
#include "scatter/FieldGeometry.h"
#include "platform/headless/ScriptPlatform.h"
#include "scatter/ScatterGeometry.h"
#include "kernel/Program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < scatter::dipFileBytes) return -1;
    scatter::DipTable table;
    if (!scatter::parseDipTable(std::span<const std::uint8_t>(data, size), table)) return 0;
    fuzzing::Input in(data + scatter::dipFileBytes, size - scatter::dipFileBytes);

    const float latitude = in.anyFloat();
    const float westLongitude = in.anyFloat();
    (void)scatter::dipAt(table, latitude, westLongitude);
    (void)scatter::latitudeOfDip(table, westLongitude, in.anyFloat(), latitude);
    scatter::DipCell cell;
    scatter::refineDipCell(table, in.byte() % 80, in.byte() % 55, cell);
    scatter::refineDipCell(table, in.byte() % 80, in.byte() % 55, cell);

    // A station and a scatter point inside the table (map form: east longitude negative).
    const float stationLat = 10.0f + (in.byte() % 55);
    const float stationLon = -55.0f - (in.byte() % 80);
    const float pointLat = 10.0f + (in.byte() % 55) + in.byte() / 256.0f;
    const float pointLon = -55.0f - (in.byte() % 80) - in.byte() / 256.0f;
    (void)scatter::nearestNodeDip(stationLat, stationLon, table, cell);
    scatter::ScatterPoint point;
    point.ground = geodesy::westRadianOf({pointLat, pointLon});
    point.field = scatter::fieldDirectionAt(pointLat, pointLon, table, cell);
    const geodesy::GeoPoint station = geodesy::westRadianOf({stationLat, stationLon});
    const scatter::FieldAngle angle = scatter::fieldAngle(station, point, 110.0f);
    for (int branch : {1, -1}) (void)scatter::groundPointForFieldAngle(point, angle.alpha, angle.slantRange, branch, 110.0f);

    // One isocline of the AU scans, drawn on an empty map.
    platform::ScriptPlatform io({}, {});
    kernel::Program program(io);
    kernel::ProgramState& state = program.state;
    state.dipTable = table;
    state.scatterGeometry.height = 110;
    scatter::updateScatterGeometry(state.scatterGeometry);
    state.mapFrame.topLatitude = 70;
    state.mapFrame.bottomLatitude = 10;
    state.mapFrame.leftLongitude = -130;
    state.mapFrame.rightLongitude = -60;
    map::computePixelSteps(state.mapFrame);
    state.analysisRunning = true;
    display::setGraphicsMode(io.screen);
    try {
        const features::AuStation au{{stationLat, stationLon}, station};
        const float dip = static_cast<float>(static_cast<std::int16_t>(in.take<std::uint16_t>())) / 300.0f;
        (void)features::scanIsocline(program, au, dip, 5.0f, 1);
    } catch (const kernel::ReturnToMenu&) {
    } catch (const kernel::ContinueAtKeyLoop&) {
    } catch (const kernel::EndProgram&) {
    }
    return 0;
}
