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

// Many records in one file, each under its key (a pair of grid squares),
// written a record at a time, so that a batch of any length is never held
// whole: the start, each record, the end. Text: each record's text after a
// line "pair KEY". CSV: one header, a first column "pair". GeoJSON: one
// FeatureCollection, every feature with the property "pair". KML: one
// document, a folder named by the key for each record. A record alone
// (resultText and the others) reads the same without its key.
enum class ResultForm { Text, Csv, GeoJson, Kml };
struct KeyedResults {
    ResultForm form = ResultForm::Text;
    bool anyFeature = false;  // GeoJSON: a feature has been written
};
std::string keyedResultsStart(KeyedResults& results);
std::string keyedResult(KeyedResults& results, const std::string& key, const ResultRecord& record);
std::string keyedResultsEnd(const KeyedResults& results);

}  // namespace formats
