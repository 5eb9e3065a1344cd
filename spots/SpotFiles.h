// Spots written out: a text table, CSV, GeoJSON and KML. A spot with both
// squares is a line from the spotter's square to the heard station's in
// GeoJSON and KML; one without is kept, without a geometry.
#pragma once

#include <string>
#include <vector>

#include "spots/Spot.h"

namespace spots {

// What the user's own square adds to each row: the distance and the course
// from it to the heard station's square.
struct SpotView {
    std::string homeSquare;  // empty: no such columns filled
};

std::string spotsText(const std::vector<Spot>& spots, const SpotView& view);
std::string spotsCsv(const std::vector<Spot>& spots, const SpotView& view);
std::string spotsGeoJson(const std::vector<Spot>& spots, const SpotView& view);
std::string spotsKml(const std::vector<Spot>& spots, const SpotView& view);

// A text as the formats write it, printable ASCII only (anything else '?'):
// a JSON string with its quotes, XML character data, a CSV field (quoted
// where it holds a comma or a quote).
std::string jsonString(const std::string& text);
std::string xmlText(const std::string& text);
std::string csvField(const std::string& text);

// "18:34" (or "--:--" without a time).
std::string timeText(const Spot& spot);

}  // namespace spots
