// A placed spot (formats::SpotRecord, formats/Results.h) as the files write
// it: one writer a format, shared by the result files (the spot layer's
// spots in E's exports, formats/ResultFiles.h) and by `quorvane spots
// --placed` (spotgeo/PlacedFiles.h), so that both write a spot alike. Texts
// are written as printable ASCII (anything else '?'), as the spot files are.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "formats/Results.h"

namespace formats {

// ---- CSV: a row a point -------------------------------------------------

// The columns, by index: SpotColumn::latitude.
struct SpotColumn {
    enum : std::size_t { date, time, band, spotter, spotterSquare, dx, dxSquare, spotClass, placing, point, latitude, longitude, value, count };
};
inline constexpr std::array<const char*, SpotColumn::count> spotColumnNames = {
    "date", "time", "band", "spotter", "spotter_square", "dx", "dx_square", "class", "placing", "point", "latitude", "longitude", "value"};
// Each field as a CSV file holds it (quoted where it must be).
using SpotCells = std::array<std::string, SpotColumn::count>;
// A row a point; a spot without points one row, its point's cells empty.
std::vector<SpotCells> spotCsvRows(const SpotRecord& spot);

// ---- GeoJSON: a feature a spot ------------------------------------------

// The feature's geometry ("null" without one) and its properties (time,
// spotter, dx, class, placing, points, muf_mhz), without the braces.
std::string spotJsonGeometry(const SpotRecord& spot);
std::string spotJsonProperties(const SpotRecord& spot);

// ---- KML: a placemark a spot --------------------------------------------

// The placemark, its line ended: named "DX CLASS", the same data as
// GeoJSON's properties, the geometry as GeoJSON's.
std::string spotKmlPlacemark(const SpotRecord& spot);

}  // namespace formats
