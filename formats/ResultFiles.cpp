/*
 * Writes one result record (stations, FAI marks, scatterers, loci, isocline points and spots) as
 * GeoJSON, KML, CSV or a plain text summary. It also streams many records, each tagged by a key,
 * into one document through KeyedResults. Shared helpers fix how numbers, longitudes and the
 * per-station sight fields are written, so the formats agree on values and order, and spot records
 * are handed to the spot helpers. Keyed output needs keyedResultsStart, then keyedResult for each
 * record, then keyedResultsEnd. In the GeoJSON form, the anyFeature flag carries state between
 * these calls so separators and the closing bracket come out right.
 */
#include "formats/ResultFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "base/KeyValueText.h"
#include "display/Screen.h"
#include "formats/FileText.h"
#include "formats/SpotRecords.h"

namespace formats {

namespace {

// Longitudes within -180..180 as RFC 7946 asks.
double wrappedLongitude(double longitude) {
    // fmod keeps the sign of its first argument, so a negative remainder is lifted by 360: 190
    // gives fmod(370, 360) = 10, then -170; -190 gives -10, then 350, then 170; exactly 180 comes
    // out as -180.
    double lon = std::fmod(longitude + 180.0, 360.0);
    if (lon < 0) lon += 360.0;
    return lon - 180.0;
}

// snprintf rounds to the given decimals and always writes exactly that many.
std::string number(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    // A value that rounds to zero may print as "-0.00"; text made only of minus signs, zeros and a
    // point is rewritten as plain zero with the same decimals, so -0.004 at two decimals gives
    // "0.00".
    if (text == "-0" || text.find_first_not_of("-0.") == std::string::npos) text = decimals > 0 ? "0." + std::string(decimals, '0') : "0";
    return text;
}

std::string degrees(double value) { return number(value, 6); }

std::string trimmedName(const std::string& name) { return std::string(base::trimEnd(name, " ")); }

std::string fieldModelName(const ResultRecord& record) {
    return record.exactField ? "WMM2025" : "dip table";
}

const char* markClass(const ResultMark& mark) { return mark.close ? "within 0.25 deg" : "within 0.75 deg"; }

// How the stations see a mark or a scatterer, as (name, value) in the order
// every format gives them: bearing, elevation and distance from station 1,
// then from station 2.
std::vector<std::pair<std::string, std::string>> sightFields(const std::array<ResultSight, 2>& sights) {
    std::vector<std::pair<std::string, std::string>> fields;
    // Stations are numbered from 1 in the names, giving bearing1_deg through distance2_km, six
    // fields in all.
    for (std::size_t i = 0; i < sights.size(); ++i) {
        const std::string station = std::to_string(i + 1);
        // A bearing a hair short of 360 degrees rounds to north, 0.
        std::string bearing = number(sights[i].bearingDeg, 2);
        // For example 359.996 prints as "360.00" and is written as "0.00".
        if (bearing == "360.00") bearing = "0.00";
        fields.emplace_back("bearing" + station + "_deg", bearing);
        fields.emplace_back("elevation" + station + "_deg", number(sights[i].elevationDeg, 2));
        fields.emplace_back("distance" + station + "_km", number(sights[i].distanceKm, 1));
    }
    return fields;
}

// Branches of a locus that make a line (two points or more).
std::vector<const std::vector<ResultPoint>*> lineBranches(const ResultLocus& locus) {
    std::vector<const std::vector<ResultPoint>*> lines;
    // A branch of zero or one point is dropped, so no writer emits a line that cannot be drawn;
    // the pointers stay valid only while the locus lives.
    for (const auto& branch : locus.branches)
        if (branch.size() >= 2) lines.push_back(&branch);
    return lines;
}

// ----- GeoJSON -----------------------------------------------------------------

std::string jsonPosition(const ResultPoint& point) {
    return "[" + degrees(wrappedLongitude(point.longitude)) + ", " + degrees(point.latitude) + "]";
}

std::string jsonLine(const std::vector<ResultPoint>& points) {
    std::string out = "[";
    for (std::size_t i = 0; i < points.size(); ++i) out += (i ? ", " : "") + jsonPosition(points[i]);
    return out + "]";
}

// Collects features into one array body: `first` decides whether a separator comes before the next
// feature, and keyedResult seeds it from earlier calls so features of several records join with
// commas.
struct JsonFeatures {
    std::string text;
    bool first = true;
    void add(const std::string& geometry, const std::string& properties) {
        text += first ? "\n    " : ",\n    ";
        first = false;
        text += "{\"type\": \"Feature\", \"geometry\": " + geometry + ", \"properties\": {" + properties + "}}";
    }
};

std::string pointGeometry(const ResultPoint& point) {
    return "{\"type\": \"Point\", \"coordinates\": " + jsonPosition(point) + "}";
}

std::string commonJsonProperties(const ResultRecord& record) {
    // Height is written without decimals, so 100.4 becomes 100; the epoch appears only with the
    // exact field, and the K-index only when the record has one.
    std::string text = ", \"height_km\": " + number(record.heightKm, 0) + ", \"field_model\": " +
                       jsonString(fieldModelName(record));
    if (record.exactField) text += ", \"field_epoch_year\": " + number(record.epoch, 2);
    if (record.kIndex) text += ", \"k_index\": " + number(*record.kIndex, 0);
    return text;
}

std::string jsonSightProperties(const std::array<ResultSight, 2>& sights) {
    std::string text;
    for (const auto& [name, value] : sightFields(sights)) text += ", " + jsonString(name) + ": " + value;
    return text;
}

// ----- KML -----------------------------------------------------------------------

// KML's colour: aabbggrr in hex.
std::string kmlColour(int colour) {
    // The mask keeps the index in 0..15, so colour 17 takes palette entry 1.
    const display::Rgb rgb = display::palette[static_cast<std::size_t>(colour & 15)];
    char buffer[16];
    // KML orders alpha, blue, green, red; the leading ff makes the colour opaque, so pure red
    // (255, 0, 0) becomes ff0000ff.
    std::snprintf(buffer, sizeof buffer, "ff%02x%02x%02x", rgb.blue, rgb.green, rgb.red);
    return buffer;
}

std::string kmlCoordinates(const std::vector<ResultPoint>& points) {
    std::string out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i) out += ' ';
        out += degrees(wrappedLongitude(points[i].longitude)) + "," + degrees(points[i].latitude) + ",0";
    }
    return out;
}

std::string kmlPoint(const ResultPoint& point) {
    return "<Point><coordinates>" + kmlCoordinates({point}) + "</coordinates></Point>";
}

std::string kmlData(const std::string& name, const std::string& value) {
    return "<Data name=\"" + xmlText(name) + "\"><value>" + xmlText(value) + "</value></Data>";
}

std::string kmlSightData(const std::array<ResultSight, 2>& sights) {
    std::string text;
    for (const auto& [name, value] : sightFields(sights)) text += kmlData(name, value);
    return text;
}

// ----- CSV -----------------------------------------------------------------------

std::string asciiText(const std::string& text) {
    std::string out;
    for (unsigned char ch : text) out += ch >= 0x80 ? (static_cast<char>(ch) == display::degreeSign ? std::string("\u00B0") : std::string("?")) : std::string(1, static_cast<char>(ch));
    return out;
}

}  // namespace

// True only when all six lists are empty; a record with just one station or one spot counts as
// drawn.
bool nothingDrawn(const ResultRecord& record) {
    return record.stations.empty() && record.marks.empty() && record.scatterers.empty() && record.loci.empty() &&
           record.isoclinePoints.empty() && record.spots.empty();
}

namespace {

// The record's features; `lead` starts each one's properties (a key, or nothing).
void addJsonFeatures(JsonFeatures& features, const ResultRecord& record, const std::string& lead) {
    // Built once, then appended to marks, scatterers, loci and isocline points; stations and spots
    // carry no height or field model.
    const std::string common = commonJsonProperties(record);
    for (const ResultStation& station : record.stations) {
        features.add(pointGeometry(station.at), lead + "\"kind\": \"station\", \"name\": " + jsonString(trimmedName(station.name)) +
                                                    ", \"role\": " + jsonString(station.role));
    }
    for (const ResultMark& mark : record.marks) {
        std::string properties = "\"kind\": \"fai_mark\", \"deviation_sum_deg\": " + number(mark.deviationDeg, 4) +
                                 ", \"class\": " + jsonString(markClass(mark)) +
                                 ", \"screen_colour\": " + std::to_string(mark.colour) +
                                 ", \"pixel_x\": " + std::to_string(mark.pixelX) +
                                 ", \"pixel_y\": " + std::to_string(mark.pixelY);
        // The aspect-loss estimate is written only with the exact field, as in the CSV and text
        // forms.
        if (record.exactField)
            properties += ", \"aspect_loss_db_estimate\": " + number(mark.aspectLossDb, 2);
        features.add(pointGeometry(mark.at), lead + properties + common + jsonSightProperties(mark.sights));
    }
    for (const ResultScatterer& scatterer : record.scatterers) {
        std::string lines = "[";
        for (std::size_t i = 0; i < scatterer.lines.size(); ++i)
            lines += (i ? ", " : "") + jsonString(scatterer.lines[i]);
        features.add(pointGeometry(scatterer.at),
                     lead + "\"kind\": \"scatterer\", \"deviation_sum_deg\": " + number(scatterer.deviationDeg, 4) +
                         ", \"reflects\": " + (scatterer.reflects ? "true" : "false") + ", \"lines\": " + lines + "]" +
                         common + jsonSightProperties(scatterer.sights));
    }
    for (const ResultLocus& locus : record.loci) {
        const auto lines = lineBranches(locus);
        // A locus without any branch of two points or more writes no feature at all, rather than
        // an empty MultiLineString.
        if (lines.empty()) continue;
        std::string coordinates = "[";
        for (std::size_t i = 0; i < lines.size(); ++i) coordinates += (i ? ", " : "") + jsonLine(*lines[i]);
        features.add("{\"type\": \"MultiLineString\", \"coordinates\": " + coordinates + "]}",
                     lead + "\"kind\": " + jsonString(locus.kind == "isoflection" ? "isoflection_locus" : "au_partner_locus") +
                         ", \"field_angle_deg\": " + number(locus.angleDeg, 2) +
                         ", \"screen_colour\": " + std::to_string(locus.colour) + common);
    }
    for (const ResultIsoclinePoint& point : record.isoclinePoints) {
        features.add(pointGeometry(point.at),
                     lead + "\"kind\": \"isocline_point\", \"screen_colour\": " + std::to_string(point.colour) + common);
    }
    for (const SpotRecord& spot : record.spots)
        features.add(spotJsonGeometry(spot), lead + "\"kind\": \"spot\", " + spotJsonProperties(spot));
}

const char* const geoJsonStart = "{\"type\": \"FeatureCollection\",\n  \"features\": [";
// Without features the array closes at once as "[]"; with them, the closing bracket goes on its
// own indented line.
std::string geoJsonEnd(bool anyFeature) { return anyFeature ? "\n  ]}\n" : "]}\n"; }

}  // namespace

std::string resultGeoJson(const ResultRecord& record) {
    JsonFeatures features;
    addJsonFeatures(features, record, "");
    // If `first` is still true after adding, no feature was written.
    return geoJsonStart + features.text + geoJsonEnd(!features.first);
}

namespace {

// The document's start: its name, `description` (an element or nothing)
// and a style for each of `colours`.
std::string kmlStart(const std::set<int>& colours, const std::string& description) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n";
    text += "<name>Quorvane results</name>\n" + description;
    for (int colour : colours) {
        // Style ids c0, c1 and so on are what the placemarks' styleUrl #c<colour> refers to; icons
        // and lines of one colour share one style.
        text += "<Style id=\"c" + std::to_string(colour) + "\"><IconStyle><color>" + kmlColour(colour) +
                "</color><scale>0.4</scale></IconStyle><LineStyle><color>" + kmlColour(colour) +
                "</color><width>2</width></LineStyle></Style>\n";
    }
    return text;
}

const char* const kmlEnd = "</Document>\n</kml>\n";

std::string kmlDescription(const ResultRecord& record) {
    std::string description = "Scattering height " + number(record.heightKm, 0) + " km, field model " + fieldModelName(record);
    if (record.exactField) description += " at " + number(record.epoch, 2);
    if (record.kIndex) description += ", K-index " + number(*record.kIndex, 0);
    return "<description>" + xmlText(description) + "</description>\n";
}

// The record's folders (stations, marks, scatterers, loci, isocline points, spots).
std::string kmlFolders(const ResultRecord& record) {
    std::string text;
    auto folder = [&text](const char* name, const std::string& body) {
        // A kind with no entries writes no folder; `body` is cleared after each folder so the next
        // kind starts empty.
        if (body.empty()) return;
        text += "<Folder><name>" + std::string(name) + "</name>\n" + body + "</Folder>\n";
    };
    std::string body;
    for (const ResultStation& station : record.stations) {
        // Stations and scatterers always use style c15, which both resultKml and keyedResultsStart
        // put among the styles.
        body += "<Placemark><name>" + xmlText(trimmedName(station.name)) + "</name><description>" + xmlText(station.role) +
                "</description><styleUrl>#c15</styleUrl>" + kmlPoint(station.at) + "</Placemark>\n";
    }
    folder("stations", body);
    body.clear();
    for (const ResultMark& mark : record.marks) {
        std::string data = kmlData("deviation_sum_deg", number(mark.deviationDeg, 4)) + kmlData("class", markClass(mark)) +
                           kmlData("pixel_x", std::to_string(mark.pixelX)) + kmlData("pixel_y", std::to_string(mark.pixelY)) +
                           kmlData("height_km", number(record.heightKm, 0));
        if (record.exactField) data += kmlData("aspect_loss_db_estimate", number(mark.aspectLossDb, 2));
        data += kmlSightData(mark.sights);
        // A mark is named by its deviation to two decimals, for example "0.37 deg"; the
        // four-decimal value sits in the data.
        body += "<Placemark><name>" + number(mark.deviationDeg, 2) + " deg</name><styleUrl>#c" +
                std::to_string(mark.colour) + "</styleUrl><ExtendedData>" + data + "</ExtendedData>" + kmlPoint(mark.at) +
                "</Placemark>\n";
    }
    folder("FAI marks", body);
    body.clear();
    for (const ResultScatterer& scatterer : record.scatterers) {
        std::string lines;
        // Scatterer lines are joined with line breaks here, and with " | " in CSV.
        for (const std::string& line : scatterer.lines) lines += (lines.empty() ? "" : "\n") + line;
        body += "<Placemark><name>scatterer</name><description>" + xmlText(lines) + "</description><styleUrl>#c15</styleUrl>" +
                "<ExtendedData>" + kmlData("deviation_sum_deg", number(scatterer.deviationDeg, 4)) +
                kmlData("reflects", scatterer.reflects ? "true" : "false") + kmlSightData(scatterer.sights) +
                "</ExtendedData>" + kmlPoint(scatterer.at) +
                "</Placemark>\n";
    }
    folder("scatterers", body);
    body.clear();
    for (const ResultLocus& locus : record.loci) {
        const auto lines = lineBranches(locus);
        if (lines.empty()) continue;
        // Named by kind and angle, for example "isoflection 12.50 deg"; each branch of two points
        // or more becomes one LineString in the MultiGeometry.
        body += "<Placemark><name>" + xmlText(locus.kind) + " " + number(locus.angleDeg, 2) + " deg</name><styleUrl>#c" +
                std::to_string(locus.colour) + "</styleUrl><MultiGeometry>";
        for (const auto* line : lines)
            body += "<LineString><tessellate>1</tessellate><coordinates>" + kmlCoordinates(*line) + "</coordinates></LineString>";
        body += "</MultiGeometry></Placemark>\n";
    }
    folder("loci", body);
    body.clear();
    for (const ResultIsoclinePoint& point : record.isoclinePoints) {
        body += "<Placemark><styleUrl>#c" + std::to_string(point.colour) + "</styleUrl>" + kmlPoint(point.at) + "</Placemark>\n";
    }
    folder("isocline points", body);
    body.clear();
    for (const SpotRecord& spot : record.spots) body += spotKmlPlacemark(spot);
    folder("spots", body);
    return text;
}

}  // namespace

std::string resultKml(const ResultRecord& record) {
    std::set<int> colours;
    // Collects every colour a mark, locus or isocline placemark names, so each of their styleUrl
    // values has a style.
    for (const ResultMark& mark : record.marks) colours.insert(mark.colour);
    for (const ResultLocus& locus : record.loci) colours.insert(locus.colour);
    for (const ResultIsoclinePoint& point : record.isoclinePoints) colours.insert(point.colour);
    colours.insert(15);  // stations and scatterers
    return kmlStart(colours, kmlDescription(record)) + kmlFolders(record) + kmlEnd;
}

namespace {

// The spot columns the result's own columns do not hold: a spot's point
// writes its class in `class` and its position in `latitude_deg` and
// `longitude_deg`, the rest after the stations' view.
constexpr std::array<std::size_t, 10> spotOnlyColumns = {
    SpotColumn::date,  SpotColumn::time,    SpotColumn::band,  SpotColumn::spotter, SpotColumn::spotterSquare,
    SpotColumn::dx,    SpotColumn::dxSquare, SpotColumn::placing, SpotColumn::point, SpotColumn::value};

// With spots (`spots`), the spot columns at the end; without, the header
// is what it was before there were spots.
std::string csvHeader(bool spots) {
    // The column order is the order in which row() and the spot rows write cells: seven middle
    // cells, then height, model, epoch, K-index and text, then the six sight columns and, with
    // spots, ten spot columns.
    std::string text =
        "kind,name,latitude_deg,longitude_deg,deviation_sum_deg,class,pixel_x,pixel_y,aspect_loss_db_estimate,"
        "field_angle_deg,branch,height_km,field_model,field_epoch_year,k_index,text";
    // Value-initialised sights serve only to supply the six column names.
    for (const auto& field : sightFields({})) text += "," + field.first;
    if (spots)
        for (std::size_t column : spotOnlyColumns) text += std::string(",") + spotColumnNames[column];
    return text + "\n";
}

// The record's rows, each started by `lead` (a key's field and its comma, or nothing).
std::string csvRows(const ResultRecord& record, const std::string& lead) {
    std::string text;
    const auto sightNames = sightFields({});
    // One comma per sight column keeps rows without sights as wide as the header.
    const std::string noSights(sightNames.size(), ',');
    // The header from resultCsv carries the ten spot columns only when the record has spots, so
    // only then do the other rows pad them.
    const std::string noSpot = record.spots.empty() ? std::string() : std::string(spotOnlyColumns.size(), ',');
    const std::string common = number(record.heightKm, 0) + "," + csvField(fieldModelName(record)) + "," +
                               (record.exactField ? number(record.epoch, 2) : std::string()) + "," +
                               (record.kIndex ? number(*record.kIndex, 0) : std::string());
    // `sights` for a mark or a scatterer; the other rows leave them empty.
    auto row = [&](const std::string& kind, const std::string& name, const ResultPoint& at, const std::string& middle,
                   const std::string& last, const std::array<ResultSight, 2>* sights = nullptr) {
        // Latitude comes before longitude here, the reverse of the GeoJSON and KML positions; the
        // name and the last text cell go through csvField, and the rest are numbers or fixed
        // words.
        text += lead + kind + "," + csvField(name) + "," + degrees(at.latitude) + "," + degrees(wrappedLongitude(at.longitude)) +
                "," + middle + "," + common + "," + csvField(last);
        if (sights == nullptr) text += noSights;
        else for (const auto& field : sightFields(*sights)) text += "," + field.second;
        text += noSpot + "\n";
    };
// middle: deviation, class, pixel x, pixel y, aspect loss, field angle, branch
    for (const ResultStation& station : record.stations) row("station", trimmedName(station.name), station.at, ",,,,,,", station.role);
    for (const ResultMark& mark : record.marks) {
        row("fai_mark", "", mark.at,
            number(mark.deviationDeg, 4) + "," + markClass(mark) + "," + std::to_string(mark.pixelX) + "," +
                std::to_string(mark.pixelY) + "," +
                (record.exactField ? number(mark.aspectLossDb, 2) : std::string()) + ",,",
            "", &mark.sights);
    }
    for (const ResultScatterer& scatterer : record.scatterers) {
        std::string lines;
        // Lines are joined with " | " and passed through asciiText first, so non-ASCII screen
        // bytes become a UTF-8 degree sign or '?'.
        for (const std::string& line : scatterer.lines) lines += (lines.empty() ? "" : " | ") + asciiText(line);
        row("scatterer", "", scatterer.at,
            number(scatterer.deviationDeg, 4) + "," + (scatterer.reflects ? "reflects" : "no reflection") + ",,,,,", lines,
            &scatterer.sights);
    }
    for (const ResultLocus& locus : record.loci) {
        const auto lines = lineBranches(locus);
        // Every point of a branch becomes its own row, with the branch number counted from 1 over
        // the line branches only, so a dropped short branch leaves no gap.
        for (std::size_t b = 0; b < lines.size(); ++b) {
            for (const ResultPoint& point : *lines[b])
                row(locus.kind == "isoflection" ? "isoflection_locus" : "au_partner_locus", "", point,
                    ",,,,," + number(locus.angleDeg, 2) + "," + std::to_string(b + 1), "");
        }
    }
    for (const ResultIsoclinePoint& point : record.isoclinePoints) row("isocline_point", "", point.at, ",,,,,,", "");
    // A spot's point: its position and class; the ten columns after the
    // class (pixel to text) and the stations' view empty.
    for (const SpotRecord& spot : record.spots) {
        for (const SpotCells& cells : spotCsvRows(spot)) {
            // After "spot," the name stays empty; the two commas after the longitude leave
            // deviation_sum_deg empty before the class, and the ten commas cover pixel_x through
            // text.
            text += lead + "spot,," + cells[SpotColumn::latitude] + "," + cells[SpotColumn::longitude] + ",," +
                    cells[SpotColumn::spotClass] + std::string(10, ',') + noSights;
            for (std::size_t column : spotOnlyColumns) text += "," + cells[column];
            text += "\n";
        }
    }
    return text;
}

}  // namespace

std::string resultCsv(const ResultRecord& record) { return csvHeader(!record.spots.empty()) + csvRows(record, ""); }

std::string resultText(const ResultRecord& record) {
    // The first line sums up the setting, for example "# height 100 km, field model dip table",
    // with the epoch only for the exact field.
    std::string text = "# height " + number(record.heightKm, 0) + " km, field model " +
                       (record.exactField ? fieldModelName(record) + " at " + number(record.epoch, 2) : fieldModelName(record));
    if (record.kIndex) text += ", K-index " + number(*record.kIndex, 0);
    text += "\n";
    for (const ResultStation& station : record.stations)
        text += station.role + " " + trimmedName(station.name) + " " + number(station.at.latitude, 4) + " " +
                number(wrappedLongitude(station.at.longitude), 4) + "\n";
    for (const ResultMark& mark : record.marks) {
        text += "mark " + number(mark.at.latitude, 4) + " " + number(wrappedLongitude(mark.at.longitude), 4) +
                " deviation " + number(mark.deviationDeg, 4) + (mark.close ? " close" : " within") + " pixel " +
                std::to_string(mark.pixelX) + " " + std::to_string(mark.pixelY);
        if (record.exactField)
            text += " aspect-loss-estimate-dB " + number(mark.aspectLossDb, 2);
        for (const auto& [name, value] : sightFields(mark.sights)) text += " " + name + " " + value;
        text += "\n";
    }
    for (const ResultLocus& locus : record.loci) {
        std::size_t points = 0;
        // The count takes in all branches, including those of fewer than two points that the other
        // formats leave out.
        for (const auto& branch : locus.branches) points += branch.size();
        text += locus.kind + " locus " + number(locus.angleDeg, 2) + " deg, " + std::to_string(points) + " points\n";
    }
    if (!record.isoclinePoints.empty())
        text += "isocline points " + std::to_string(record.isoclinePoints.size()) + "\n";
    // Scatterers and spots are not written here, and only marks, loci and isocline points count as
    // a solution, so a record with stations alone ends in "no solution".
    if (record.marks.empty() && record.loci.empty() && record.isoclinePoints.empty()) text += "no solution\n";
    return text;
}

std::string keyedResultsStart(KeyedResults& results) {
    // Text needs no opening; CSV puts a pair column in front and never carries spot columns;
    // GeoJSON and KML open the document that keyedResultsEnd closes.
    switch (results.form) {
    case ResultForm::Text: return {};
    case ResultForm::Csv: return "pair," + csvHeader(false);
    case ResultForm::GeoJson: return geoJsonStart;
    case ResultForm::Kml: {
        // Every colour of the palette: the records are not known yet.
        std::set<int> colours;
        // All sixteen styles are written, so a styleUrl from any later record finds its style.
        for (int colour = 0; colour < 16; ++colour) colours.insert(colour);
        return kmlStart(colours, "");
    }
    }
    return {};
}

std::string keyedResult(KeyedResults& results, const std::string& key, const ResultRecord& record) {
    switch (results.form) {
    case ResultForm::Text: return "pair " + key + "\n" + resultText(record);
    // The key, quoted where needed, fills the pair column as each row's lead.
    case ResultForm::Csv: return csvRows(record, csvField(key) + ",");
    case ResultForm::GeoJson: {
        JsonFeatures features;
        // Seeding `first` from anyFeature puts a comma before this record's first feature only
        // when an earlier record wrote one; if the first record adds two features, the second
        // record's first feature starts with a comma.
        features.first = !results.anyFeature;
        addJsonFeatures(features, record, "\"pair\": " + jsonString(key) + ", ");
        // Once true it stays true, since a record that adds nothing leaves `first` as it was.
        results.anyFeature = !features.first;
        return features.text;
    }
    case ResultForm::Kml:
        // Each record becomes a folder named by its key, with its own description; the styles come
        // from keyedResultsStart.
        return "<Folder><name>" + xmlText(key) + "</name>\n" + kmlDescription(record) + kmlFolders(record) + "</Folder>\n";
    }
    return {};
}

std::string keyedResultsEnd(const KeyedResults& results) {
    switch (results.form) {
    case ResultForm::Text:
    case ResultForm::Csv: return {};
    // The closing form depends on whether any record wrote a feature, as in resultGeoJson.
    case ResultForm::GeoJson: return geoJsonEnd(results.anyFeature);
    case ResultForm::Kml: return kmlEnd;
    }
    // Reached only for a form value outside the four cases.
    return {};
}

}  // namespace formats
