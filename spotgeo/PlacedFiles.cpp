#include "spotgeo/PlacedFiles.h"

#include <cmath>
#include <cstdio>

#include "spots/Band.h"
#include "spots/Classify.h"
#include "spots/SpotFiles.h"

namespace spotgeo {

namespace {

std::string number(double value, int decimals) {
    if (!std::isfinite(value)) return "";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// The points a spot is drawn by, map form (degrees), with their values.
struct Located {
    geodesy::GeoPoint at;
    std::string value;
    const char* kind;
};
std::vector<Located> pointsOf(const PlacedSpot& placed) {
    std::vector<Located> points;
    switch (placed.placing) {
    case Placing::AuRegion:
        for (const RegionPoint& p : placed.region.points)
            points.push_back({{p.latitude, p.longitude}, number(p.deviationDeg, 3), "au"});
        break;
    case Placing::FaiMarks:
        for (const scatter::ScatterMark& m : placed.marks) points.push_back({{m.y, m.x}, number(m.deviation, 3), "fai"});
        break;
    case Placing::EsMidpoint:
        points.push_back({placed.esPoint, placed.esMufMhz ? number(*placed.esMufMhz, 2) : std::string(), "es"});
        break;
    case Placing::Line:
        points.push_back({placed.ends->spotter, "", "line"});
        points.push_back({placed.ends->dx, "", "line"});
        break;
    case Placing::None: break;
    }
    return points;
}

using spots::csvField;
using spots::jsonString;
using spots::xmlText;

std::string dateTime(const spots::Spot& spot) {
    return spot.date.empty() ? spots::timeText(spot) : spot.date + " " + spots::timeText(spot);
}

std::string lonLat(geodesy::GeoPoint p, bool kml) {
    return kml ? number(p.longitude, 5) + "," + number(p.latitude, 5)
               : "[" + number(p.longitude, 5) + ", " + number(p.latitude, 5) + "]";
}

}  // namespace

const char* placingName(Placing placing) {
    switch (placing) {
    case Placing::AuRegion: return "au-region";
    case Placing::FaiMarks: return "fai-marks";
    case Placing::EsMidpoint: return "es-midpoint";
    case Placing::Line: return "line";
    case Placing::None: break;
    }
    return "none";
}

std::string placedText(const std::vector<PlacedEntry>& entries) {
    std::string out;
    for (const PlacedEntry& e : entries) {
        const spots::Spot& spot = *e.spot;
        std::string line = spots::timeText(spot) + "  " + spot.spotter + " " + spot.dx + "  " + spots::className(spot) + "  ";
        const PlacedSpot& p = e.placed;
        switch (p.placing) {
        case Placing::AuRegion: {
            line += "AU region, " + std::to_string(p.region.points.size()) + " points";
            if (!p.region.reach) line += " (beyond each other's reach)";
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

std::string placedCsv(const std::vector<PlacedEntry>& entries) {
    std::string out = "date,time,band,spotter,spotter_square,dx,dx_square,class,placing,point,latitude,longitude,value\n";
    for (const PlacedEntry& e : entries) {
        const spots::Spot& s = *e.spot;
        const std::string head = csvField(s.date) + "," + spots::timeText(s) + "," + spots::bandName(s.band) + "," +
                                 csvField(s.spotter) + "," + s.spotterSquare + "," + csvField(s.dx) + "," + s.dxSquare +
                                 "," + spots::className(s) + "," + placingName(e.placed.placing) + ",";
        const std::vector<Located> points = pointsOf(e.placed);
        if (points.empty()) out += head + ",,,\n";
        for (const Located& p : points)
            out += head + p.kind + "," + number(p.at.latitude, 5) + "," + number(p.at.longitude, 5) + "," + p.value + "\n";
    }
    return out;
}

std::string placedGeoJson(const std::vector<PlacedEntry>& entries) {
    std::string out = "{\"type\": \"FeatureCollection\", \"features\": [";
    bool first = true;
    for (const PlacedEntry& e : entries) {
        const spots::Spot& s = *e.spot;
        const std::vector<Located> points = pointsOf(e.placed);
        std::string geometry = "null";
        if (e.placed.placing == Placing::Line) {
            geometry = "{\"type\": \"LineString\", \"coordinates\": [" + lonLat(points[0].at, false) + ", " + lonLat(points[1].at, false) + "]}";
        } else if (e.placed.placing == Placing::EsMidpoint) {
            geometry = "{\"type\": \"Point\", \"coordinates\": " + lonLat(points[0].at, false) + "}";
        } else if (!points.empty()) {
            geometry = "{\"type\": \"MultiPoint\", \"coordinates\": [";
            for (std::size_t k = 0; k < points.size(); ++k) geometry += (k ? ", " : "") + lonLat(points[k].at, false);
            geometry += "]}";
        }
        out += first ? "\n" : ",\n";
        first = false;
        out += "{\"type\": \"Feature\", \"geometry\": " + geometry + ", \"properties\": {";
        out += "\"time\": " + jsonString(dateTime(s)) + ", \"spotter\": " + jsonString(s.spotter) + ", \"dx\": " + jsonString(s.dx) +
               ", \"class\": " + jsonString(spots::className(s)) + ", \"placing\": " + jsonString(placingName(e.placed.placing)) +
               ", \"points\": " + std::to_string(points.size());
        out += ", \"muf_mhz\": " + (e.placed.esMufMhz ? number(*e.placed.esMufMhz, 2) : std::string("null"));
        out += "}}";
    }
    return out + "\n]}\n";
}

std::string placedKml(const std::vector<PlacedEntry>& entries) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n";
    for (const PlacedEntry& e : entries) {
        const spots::Spot& s = *e.spot;
        const std::vector<Located> points = pointsOf(e.placed);
        out += "<Placemark><name>" + xmlText(s.dx + " " + spots::className(s)) + "</name><ExtendedData>";
        auto data = [&out](const char* name, const std::string& value) {
            out += std::string("<Data name=\"") + name + "\"><value>" + xmlText(value) + "</value></Data>";
        };
        data("time", dateTime(s));
        data("spotter", s.spotter);
        data("dx", s.dx);
        data("class", spots::className(s));
        data("placing", placingName(e.placed.placing));
        if (e.placed.esMufMhz) data("muf_mhz", number(*e.placed.esMufMhz, 2));
        out += "</ExtendedData>";
        if (e.placed.placing == Placing::Line) {
            out += "<LineString><tessellate>1</tessellate><coordinates>" + lonLat(points[0].at, true) + " " +
                   lonLat(points[1].at, true) + "</coordinates></LineString>";
        } else if (e.placed.placing == Placing::EsMidpoint) {
            out += "<Point><coordinates>" + lonLat(points[0].at, true) + "</coordinates></Point>";
        } else if (!points.empty()) {
            out += "<MultiGeometry>";
            for (const Located& p : points) out += "<Point><coordinates>" + lonLat(p.at, true) + "</coordinates></Point>";
            out += "</MultiGeometry>";
        }
        out += "</Placemark>\n";
    }
    return out + "</Document>\n</kml>\n";
}

}  // namespace spotgeo
