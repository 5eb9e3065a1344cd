// The result record as files other programs read: GeoJSON (RFC 7946), KML 2.2
// and CSV. Pure functions from the record to the file's bytes; the table of
// export formats (formats/ExportFormats.h) names them.
#pragma once

#include <string>

#include "formats/Results.h"

namespace formats {

std::string resultGeoJson(const ResultRecord& record);
std::string resultKml(const ResultRecord& record);
std::string resultCsv(const ResultRecord& record);
// The plain text the command line prints: a line a station and a mark, a
// line a locus with its number of points, the count of isocline points;
// "no solution" when nothing was drawn but the stations.
std::string resultText(const ResultRecord& record);

}  // namespace formats
