// The result record as files other programs read: GeoJSON (RFC 7946), KML 2.2
// and CSV. Pure functions from the record to the file's bytes.
#pragma once

#include <optional>
#include <string>

#include "formats/Results.h"

namespace formats {

enum class ResultFormat { GeoJson, Kml, Csv, Png };

// The format named by a file's extension (.geojson, .json, .kml, .csv, .png,
// any case), or none. PNG is the captioned picture (formats/ResultPicture.h).
std::optional<ResultFormat> resultFormatOf(const std::string& fileName);

// The expected loss (dB) of a mark's echo for its distance from the
// perpendicular condition: about 10 dB per degree that the scattering wave
// vector is off perpendicular to the field, which is half the deviation sum.
// An estimate, given with exact-field marks only.
constexpr double aspectLossDbPerDegree = 10.0;
double aspectLossDbEstimate(float deviationDeg);

std::string resultGeoJson(const ResultRecord& record);
std::string resultKml(const ResultRecord& record);
std::string resultCsv(const ResultRecord& record);

}  // namespace formats
