#include "formats/SpotRecords.h"

#include <cmath>
#include <cstdio>

#include "formats/FileText.h"

namespace formats {

namespace {

std::string number(double value, int decimals) { return fixedDecimals(value, decimals); }

// Degrees to 5 decimals (a metre): the points are single precision.
std::string coordinate(double degrees) { return number(degrees, 5); }

// A report's texts come from the network: printable ASCII only.
std::string printable(const std::string& text) {
    std::string out;
    for (char ch : text) out += (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7F) ? '?' : ch;
    return out;
}

std::string dateTime(const SpotRecord& spot) { return spot.date.empty() ? spot.time : spot.date + " " + spot.time; }

std::string jsonPosition(const ResultPoint& at) { return "[" + coordinate(at.longitude) + ", " + coordinate(at.latitude) + "]"; }
std::string kmlPosition(const ResultPoint& at) { return coordinate(at.longitude) + "," + coordinate(at.latitude); }

}  // namespace

std::vector<SpotCells> spotCsvRows(const SpotRecord& spot) {
    SpotCells head;
    head[SpotColumn::date] = csvField(printable(spot.date));
    head[SpotColumn::time] = spot.time;
    head[SpotColumn::band] = spot.band;
    head[SpotColumn::spotter] = csvField(printable(spot.spotter));
    head[SpotColumn::spotterSquare] = csvField(printable(spot.spotterSquare));
    head[SpotColumn::dx] = csvField(printable(spot.dx));
    head[SpotColumn::dxSquare] = csvField(printable(spot.dxSquare));
    head[SpotColumn::spotClass] = spot.spotClass;
    head[SpotColumn::placing] = spot.placing;
    std::vector<SpotCells> rows;
    if (spot.points.empty()) rows.push_back(head);
    for (const SpotRecordPoint& p : spot.points) {
        SpotCells& row = rows.emplace_back(head);
        row[SpotColumn::point] = spot.pointKind;
        row[SpotColumn::latitude] = coordinate(p.at.latitude);
        row[SpotColumn::longitude] = coordinate(p.at.longitude);
        row[SpotColumn::value] = number(p.value, spot.valueDecimals);
    }
    return rows;
}

std::string spotJsonGeometry(const SpotRecord& spot) {
    const auto& points = spot.points;
    switch (spot.shape) {
    case SpotShape::Line:
        if (points.size() == 2)
            return "{\"type\": \"LineString\", \"coordinates\": [" + jsonPosition(points[0].at) + ", " + jsonPosition(points[1].at) + "]}";
        break;
    case SpotShape::Point:
        if (points.size() == 1) return "{\"type\": \"Point\", \"coordinates\": " + jsonPosition(points[0].at) + "}";
        break;
    case SpotShape::Points: {
        if (points.empty()) break;
        std::string geometry = "{\"type\": \"MultiPoint\", \"coordinates\": [";
        for (std::size_t k = 0; k < points.size(); ++k) geometry += (k ? ", " : "") + jsonPosition(points[k].at);
        return geometry + "]}";
    }
    case SpotShape::None: break;
    }
    return "null";
}

std::string spotJsonProperties(const SpotRecord& spot) {
    const std::string muf = number(spot.mufMhz, 2);
    return "\"time\": " + jsonString(printable(dateTime(spot))) + ", \"spotter\": " + jsonString(printable(spot.spotter)) +
           ", \"dx\": " + jsonString(printable(spot.dx)) + ", \"class\": " + jsonString(spot.spotClass) +
           ", \"placing\": " + jsonString(spot.placing) + ", \"points\": " + std::to_string(spot.points.size()) +
           ", \"muf_mhz\": " + (muf.empty() ? std::string("null") : muf);
}

std::string spotKmlPlacemark(const SpotRecord& spot) {
    std::string out = "<Placemark><name>" + xmlText(printable(spot.dx + " " + spot.spotClass)) + "</name><ExtendedData>";
    auto data = [&out](const char* name, const std::string& value) {
        out += std::string("<Data name=\"") + name + "\"><value>" + xmlText(printable(value)) + "</value></Data>";
    };
    data("time", dateTime(spot));
    data("spotter", spot.spotter);
    data("dx", spot.dx);
    data("class", spot.spotClass);
    data("placing", spot.placing);
    if (const std::string muf = number(spot.mufMhz, 2); !muf.empty()) data("muf_mhz", muf);
    out += "</ExtendedData>";
    const auto& points = spot.points;
    if (spot.shape == SpotShape::Line && points.size() == 2) {
        out += "<LineString><tessellate>1</tessellate><coordinates>" + kmlPosition(points[0].at) + " " +
               kmlPosition(points[1].at) + "</coordinates></LineString>";
    } else if (spot.shape == SpotShape::Point && points.size() == 1) {
        out += "<Point><coordinates>" + kmlPosition(points[0].at) + "</coordinates></Point>";
    } else if (spot.shape == SpotShape::Points && !points.empty()) {
        out += "<MultiGeometry>";
        for (const SpotRecordPoint& p : points) out += "<Point><coordinates>" + kmlPosition(p.at) + "</coordinates></Point>";
        out += "</MultiGeometry>";
    }
    return out + "</Placemark>\n";
}

}  // namespace formats
