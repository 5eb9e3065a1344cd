// Spots written out as they are placed (`quorvane spots --placed`): each
// spot's geometry in text, CSV, GeoJSON or KML: an AU report's reflection
// region as its points, an FAI report's marks, an Es report's midpoint with
// its MUF estimate, the line between the two stations for the rest. CSV,
// GeoJSON and KML write each spot by the result files' writer of a spot
// (formats/SpotRecords.h), as E's exports write the spot layer's spots.
#pragma once

#include <string>
#include <vector>

#include "formats/Results.h"
#include "spotgeo/SpotGeometry.h"
#include "spots/Spot.h"

namespace spotgeo {

struct PlacedEntry {
    const spots::Spot* spot = nullptr;
    PlacedSpot placed;
};

// "au-region", "fai-marks", "es-midpoint", "line", "none".
const char* placingName(Placing placing);

// A spot and its placing as the files write it: the points of its
// geometry (map form, degrees) with their values.
formats::SpotRecord spotRecordOf(const spots::Spot& spot, const PlacedSpot& placed);

std::string placedText(const std::vector<PlacedEntry>& entries);
// One row a point: the spot's columns, then the kind of point, its latitude
// and longitude (degrees), and its value: the deviation from the reflection
// condition (degrees) for AU and FAI points, the MUF estimate (MHz) for an
// Es midpoint, empty for a line's ends.
std::string placedCsv(const std::vector<PlacedEntry>& entries);
// One feature a spot: a MultiPoint for a region or marks, a Point for an Es
// midpoint, a LineString for a line, no geometry without both squares.
std::string placedGeoJson(const std::vector<PlacedEntry>& entries);
std::string placedKml(const std::vector<PlacedEntry>& entries);

}  // namespace spotgeo
