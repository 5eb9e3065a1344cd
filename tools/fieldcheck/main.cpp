// fieldcheck: how good are the table model's F2 marks? For a pair of
// stations it runs the F2 area search with the dip table on the bundled map,
// exactly as the program does by default, and evaluates every mark again
// with the exact field (WMM2025 at the scattering height): how far each
// truly is from the reflection condition.
//
//   fieldcheck [--data DIR] [--epoch YEAR] GRID1 GRID2
//
// Prints one line: the number of marks, how many are truly within 0.75
// degree (the search's own limit), the median and the worst deviation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geodesy/GridSquare.h"
#include "map/MapFile.h"
#include "scatter/AreaSearch.h"
#include "scatter/DipTable.h"
#include "scatter/FieldModel.h"

namespace {

constexpr float markLimitDeg = 0.75f;

int fail(const std::string& message) {
    std::fprintf(stderr, "fieldcheck: %s\n", message.c_str());
    return 2;
}

scatter::StationRecord stationOf(const std::string& square) {
    std::string text = square;
    geodesy::GridSquareCodes codes;
    const geodesy::GeoPoint radian = geodesy::gridSquareToGeo(text, codes, [](int) {});
    scatter::StationRecord record;
    record.latitude = static_cast<float>(radian.latitude * geodesy::radToDeg);
    record.longitude = static_cast<float>(radian.longitude * geodesy::radToDeg);
    record.gridSquare = text;
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir = "data";
    double epoch = 2026.0;
    std::vector<std::string> squares;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--data" && k + 1 < argc) {
            dataDir = argv[++k];
        } else if (arg == "--epoch" && k + 1 < argc) {
            std::string error;
            if (!scatter::parseEpoch(argv[++k], epoch, error)) return fail(error);
        } else if (!arg.empty() && arg[0] != '-') {
            squares.push_back(arg);
        } else {
            return fail("usage: fieldcheck [--data DIR] [--epoch YEAR] GRID1 GRID2");
        }
    }
    if (squares.size() != 2) return fail("usage: fieldcheck [--data DIR] [--epoch YEAR] GRID1 GRID2");

    std::vector<std::uint8_t> mapBytes, dipBytes;
    if (!map::readWholeFile(dataDir + "/map.esp", mapBytes)) return fail("cannot read " + dataDir + "/map.esp");
    if (!map::readWholeFile(dataDir + "/magdipv2.dat", dipBytes)) return fail("cannot read " + dataDir + "/magdipv2.dat");
    const map::MapLoadResult loaded = map::parseMapFile(mapBytes);
    if (loaded.status != map::MapLoadStatus::Loaded) return fail("invalid map file");
    static scatter::DipTable table;
    static scatter::DipCell cell;
    if (!scatter::parseDipTable(dipBytes, table)) return fail("dip table too short");

    scatter::ScatterGeometry geometry;
    geometry.height = 110;
    scatter::updateScatterGeometry(geometry);
    const scatter::StationRecord s0 = stationOf(squares[0]);
    const scatter::StationRecord s1 = stationOf(squares[1]);

    // The default search, marks collected instead of drawn.
    std::vector<scatter::ScatterMark> marks;
    scatter::AreaSearchEvents events;
    events.noSolution = [] {};
    events.progress = [](float) {};
    events.mark = [&marks](const scatter::ScatterMark& mark) { marks.push_back(mark); };
    events.goOn = [] { return true; };
    scatter::searchScatterArea(s0, s1, geometry, loaded.frame, scatter::tableFieldModel(table, cell), events);

    // Each mark again with the exact field.
    const scatter::FieldModel exact = scatter::exactFieldModel(epoch);
    const geodesy::GeoPoint site0 = geodesy::westRadianOf({s0.latitude, s0.longitude});
    const geodesy::GeoPoint site1 = geodesy::westRadianOf({s1.latitude, s1.longitude});
    std::vector<double> deviations;
    for (const scatter::ScatterMark& mark : marks) {
        scatter::ScatterPoint point;
        point.ground = geodesy::westRadianOf({mark.y, mark.x});
        point.field = scatter::fieldDirectionAt(exact, mark.y, mark.x, geometry.height);
        deviations.push_back(std::fabs(scatter::deviationAt(point, site0, site1, geometry.height).delta));
    }
    std::sort(deviations.begin(), deviations.end());
    const auto within = std::count_if(deviations.begin(), deviations.end(), [](double d) { return d < markLimitDeg; });
    const double median = deviations.empty() ? 0.0 : deviations[deviations.size() / 2];
    const double worst = deviations.empty() ? 0.0 : deviations.back();
    std::printf("%s-%s: %zu table marks; with WMM2025 at %.1f and 110 km %ld within 0.75 deg, median %.2f deg, worst %.2f deg\n",
                s0.gridSquare.c_str(), s1.gridSquare.c_str(), marks.size(), epoch, static_cast<long>(within), median,
                worst);
    return 0;
}
