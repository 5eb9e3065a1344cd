/*
 * Writes a list of placed spots as plain text lines, CSV, GeoJSON or KML. placedText builds its
 * own one-line summary for each placing. The other three writers turn each entry into a
 * formats::SpotRecord with spotRecordOf and pass it to the record writers in formats: spotCsvRows,
 * spotJsonGeometry with spotJsonProperties, and spotKmlPlacemark. Every entry's spot pointer is
 * dereferenced, so none may be null. AU-region and line entries also read the placing's station
 * ends.
 */
#include "spotgeo/PlacedFiles.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "formats/FileText.h"
#include "formats/SpotRecords.h"
#include "spots/Band.h"
#include "spots/Classify.h"
#include "spots/SpotFiles.h"

namespace spotgeo {

namespace {

std::string number(double value, int decimals) { return formats::fixedDecimals(value, decimals); }

}  // namespace

const char* placingName(Placing placing) {
    switch (placing) {
    case Placing::AuRegion: return "au-region";
    case Placing::FaiMarks: return "fai-marks";
    case Placing::EsMidpoint: return "es-midpoint";
    case Placing::Line: return "line";
    case Placing::None: break;
    }
    // Placing::None, and any value outside the enumerators, gives "none".
    return "none";
}

std::string placedText(const std::vector<PlacedEntry>& entries) {
    std::string out;
    for (const PlacedEntry& e : entries) {
        // Dereferenced without a check: each entry must point at a spot.
        const spots::Spot& spot = *e.spot;
        std::string line = spots::timeText(spot) + "  " + spot.spotter + " " + spot.dx + "  " + spots::className(spot) + "  ";
        const PlacedSpot& p = e.placed;
        switch (p.placing) {
        case Placing::AuRegion: {
            line += "AU region, " + std::to_string(p.region.points.size()) + " points";
            // An empty region whose stations are too far apart for any shared reflection point is
            // told apart from one that simply found no crossings.
            if (!p.region.reach) line += " (beyond each other's reach)";
            // The centre and bearing are left out when the region has no points, since
            // regionCentre then returns nothing; p.ends is read here, so an AU-region entry must
            // have its ends.
            if (const auto aim = regionCentre(p.region, p.ends->spotter))
                line += ", centre " + number(aim->centre.latitude, 2) + " " + number(aim->centre.longitude, 2) +
                        " at " + number(aim->bearingDeg, 0) + " deg from the spotter";
            break;
        }
        case Placing::FaiMarks: line += "FAI marks, " + std::to_string(p.marks.size()); break;
        case Placing::EsMidpoint:
            line += "Es midpoint " + number(p.esPoint.latitude, 2) + " " + number(p.esPoint.longitude, 2);
            if (p.esMufMhz) line += ", MUF " + number(*p.esMufMhz, 1) + " MHz";
            break;
        case Placing::Line: line += "line"; break;
        case Placing::None: line += "not placed (squares not known)"; break;
        }
        out += line + "\n";
    }
    return out;
}

formats::SpotRecord spotRecordOf(const spots::Spot& spot, const PlacedSpot& placed) {
    formats::SpotRecord record;
    record.date = spot.date;
    record.time = spots::timeText(spot);
    record.band = spots::bandName(spot.band);
    record.spotter = spot.spotter;
    record.spotterSquare = spot.spotterSquare;
    record.dx = spot.dx;
    record.dxSquare = spot.dxSquare;
    record.spotClass = spots::className(spot);
    record.placing = placingName(placed.placing);
    // Each point is a latitude, longitude and a value, and the points are kept in the order they
    // are added.
    auto add = [&record](double latitude, double longitude, double value) {
        record.points.push_back({formats::ResultPoint{latitude, longitude}, value});
    };
    // NaN stands for a point without a value, such as a line's ends or an Es midpoint with no MUF
    // estimate.
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    switch (placed.placing) {
    case Placing::AuRegion:
        record.pointKind = "au";
        record.shape = formats::SpotShape::Points;
        for (const RegionPoint& p : placed.region.points) add(p.latitude, p.longitude, p.deviationDeg);
        break;
    case Placing::FaiMarks:
        record.pointKind = "fai";
        record.shape = formats::SpotShape::Points;
        // A mark's y is its latitude and x its longitude.
        for (const scatter::ScatterMark& m : placed.marks) add(m.y, m.x, m.deviation);
        break;
    case Placing::EsMidpoint:
        record.pointKind = "es";
        record.shape = formats::SpotShape::Point;
        record.valueDecimals = 2;
        // The MUF is kept both on the record and as the single point's value.
        record.mufMhz = placed.esMufMhz.value_or(none);
        add(placed.esPoint.latitude, placed.esPoint.longitude, record.mufMhz);
        break;
    case Placing::Line:
        record.pointKind = "line";
        record.shape = formats::SpotShape::Line;
        // The line's ends are dereferenced, so a Line placing must have both stations.
        add(placed.ends->spotter.latitude, placed.ends->spotter.longitude, none);
        add(placed.ends->dx.latitude, placed.ends->dx.longitude, none);
        break;
    // An unplaced spot keeps the default kind and shape and carries no points.
    case Placing::None: break;
    }
    return record;
}

std::string placedCsv(const std::vector<PlacedEntry>& entries) {
    std::string out;
    // The header row: the column names joined by commas, the empty-string test keeping a comma off
    // the first name.
    for (const char* name : formats::spotColumnNames) out += std::string(out.empty() ? "" : ",") + name;
    out += "\n";
    for (const PlacedEntry& e : entries) {
        // One record can yield several rows, one for each of its points.
        for (const formats::SpotCells& cells : formats::spotCsvRows(spotRecordOf(*e.spot, e.placed))) {
            // Cells are joined as they come; any quoting a cell needs must already be in it.
            for (std::size_t k = 0; k < cells.size(); ++k) out += (k ? "," : "") + cells[k];
            out += "\n";
        }
    }
    return out;
}

std::string placedGeoJson(const std::vector<PlacedEntry>& entries) {
    std::string out = "{\"type\": \"FeatureCollection\", \"features\": [";
    bool first = true;
    for (const PlacedEntry& e : entries) {
        const formats::SpotRecord record = spotRecordOf(*e.spot, e.placed);
        // A comma goes before every feature but the first, so the array never ends on a comma.
        out += first ? "\n" : ",\n";
        first = false;
        out += "{\"type\": \"Feature\", \"geometry\": " + formats::spotJsonGeometry(record) + ", \"properties\": {" +
               formats::spotJsonProperties(record) + "}}";
    }
    // An empty list still closes to a valid, empty FeatureCollection.
    return out + "\n]}\n";
}

std::string placedKml(const std::vector<PlacedEntry>& entries) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n";
    // The KML document only wraps the placemarks; each placemark's content is left to the record
    // writer.
    for (const PlacedEntry& e : entries) out += formats::spotKmlPlacemark(spotRecordOf(*e.spot, e.placed));
    return out + "</Document>\n</kml>\n";
}

}  // namespace spotgeo
