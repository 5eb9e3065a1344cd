#include "spots/SpotFiles.h"

#include <cstdio>
#include <optional>

#include "spots/Band.h"
#include "spots/Classify.h"

namespace spots {

namespace {

std::string number(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string optionalNumber(const std::optional<float>& value, int decimals) {
    return value ? number(*value, decimals) : std::string();
}

// Printable ASCII only: the sources' text may hold anything.
std::string printable(const std::string& text) {
    std::string out;
    for (char ch : text) out += (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7F) ? '?' : ch;
    return out;
}

}  // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char ch : printable(text)) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

std::string xmlText(const std::string& text) {
    std::string out;
    for (char ch : printable(text)) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

std::string csvField(const std::string& text) {
    const std::string clean = printable(text);
    if (clean.find_first_of(",\"") == std::string::npos) return clean;
    std::string out = "\"";
    for (char ch : clean) {
        if (ch == '"') out += '"';
        out += ch;
    }
    return out + "\"";
}

namespace {

// One spot's values, in the order of the CSV header and the properties.
struct Row {
    std::vector<std::pair<const char*, std::string>> text;    // written as strings
    std::vector<std::pair<const char*, std::string>> numbers; // written as numbers (empty: null)
};

Row rowOf(const Spot& spot, const SpotView& view) {
    const std::optional<SpotPath> path = pathBetween(spot.spotterSquare, spot.dxSquare);
    const std::optional<SpotPath> home = pathBetween(view.homeSquare, spot.dxSquare);
    Row row;
    row.text = {{"date", spot.date},
                {"time", spot.minuteOfDay < 0 ? std::string() : timeText(spot)},
                {"band", bandName(spot.band)},
                {"spotter", spot.spotter},
                {"spotter_square", spot.spotterSquare},
                {"dx", spot.dx},
                {"dx_square", spot.dxSquare},
                {"class", propagationName(spot.propagation)},
                {"basis", spot.basis == ClassBasis::Words ? "words" : spot.basis == ClassBasis::Guessed ? "guessed" : ""},
                {"mode", spot.mode},
                {"comment", spot.comment}};
    row.numbers = {{"frequency_khz", spot.frequencyKhz > 0 ? number(spot.frequencyKhz, 1) : std::string()},
                   {"distance_km", path ? number(path->distanceKm, 0) : std::string()},
                   {"bearing_deg", path ? number(path->bearingDeg, 0) : std::string()},
                   {"heading_deg", optionalNumber(spot.headingDeg, 0)},
                   {"home_distance_km", home ? number(home->distanceKm, 0) : std::string()},
                   {"home_bearing_deg", home ? number(home->bearingDeg, 0) : std::string()}};
    return row;
}

std::string coordinates(const SquarePoint& point, bool kml) {
    return kml ? number(point.longitudeDeg, 5) + "," + number(point.latitudeDeg, 5)
               : "[" + number(point.longitudeDeg, 5) + ", " + number(point.latitudeDeg, 5) + "]";
}

// A cell to its column's width, and a blank after a cell that fills it.
std::string padded(std::string text, std::size_t width) {
    text.append(text.size() < width ? width - text.size() : 1, ' ');
    return text;
}

}  // namespace

std::string timeText(const Spot& spot) {
    if (spot.minuteOfDay < 0) return "--:--";
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", spot.minuteOfDay / 60 % 24, spot.minuteOfDay % 60);
    return buffer;
}

std::string spotsText(const std::vector<Spot>& spots, const SpotView& view) {
    // The columns and their widths; the last of a line is not padded.
    const std::size_t widths[] = {7, 7, 13, 8, 13, 8, 8, 7, 5, 5, 8, 11, 7, 0};
    const bool home = !view.homeSquare.empty();
    auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t k = 0; k < cells.size(); ++k) text += k + 1 < cells.size() ? padded(cells[k], widths[k]) : cells[k];
        return text + "\n";
    };
    std::vector<std::string> header = {"time", "band", "spotter", "square", "dx", "square", "class", "km", "brg", "qtf", "mode", "kHz"};
    if (home) {
        header.push_back("km-" + view.homeSquare);
        header.push_back("brg-" + view.homeSquare);
    }
    std::string out = line(header);
    for (const Spot& spot : spots) {
        const std::optional<SpotPath> path = pathBetween(spot.spotterSquare, spot.dxSquare);
        std::vector<std::string> cells = {timeText(spot),
                                          bandName(spot.band),
                                          printable(spot.spotter.empty() ? "-" : spot.spotter),
                                          spot.spotterSquare.empty() ? "-" : spot.spotterSquare,
                                          printable(spot.dx),
                                          spot.dxSquare.empty() ? "-" : spot.dxSquare,
                                          className(spot),
                                          path ? number(path->distanceKm, 0) : "-",
                                          path ? number(path->bearingDeg, 0) : "-",
                                          spot.headingDeg ? number(*spot.headingDeg, 0) : "-",
                                          spot.mode.empty() ? "-" : printable(spot.mode),
                                          spot.frequencyKhz > 0 ? number(spot.frequencyKhz, 1) : "-"};
        if (home) {
            const std::optional<SpotPath> fromHome = pathBetween(view.homeSquare, spot.dxSquare);
            cells.push_back(fromHome ? number(fromHome->distanceKm, 0) : "-");
            cells.push_back(fromHome ? number(fromHome->bearingDeg, 0) : "-");
        }
        out += line(cells);
    }
    return out;
}

std::string spotsCsv(const std::vector<Spot>& spots, const SpotView& view) {
    std::string out;
    const Row header = rowOf(Spot{}, view);
    bool first = true;
    for (const auto& [name, value] : header.text) out += (first ? "" : ",") + std::string(name), first = false;
    for (const auto& [name, value] : header.numbers) out += "," + std::string(name);
    out += "\n";
    for (const Spot& spot : spots) {
        const Row row = rowOf(spot, view);
        first = true;
        for (const auto& [name, value] : row.text) out += (first ? "" : ",") + csvField(value), first = false;
        for (const auto& [name, value] : row.numbers) out += "," + value;
        out += "\n";
    }
    return out;
}

std::string spotsGeoJson(const std::vector<Spot>& spots, const SpotView& view) {
    std::string out = "{\n\"type\": \"FeatureCollection\",\n\"features\": [";
    bool firstFeature = true;
    for (const Spot& spot : spots) {
        const Row row = rowOf(spot, view);
        const std::optional<SquarePoint> from = squarePoint(spot.spotterSquare);
        const std::optional<SquarePoint> to = squarePoint(spot.dxSquare);
        out += firstFeature ? "\n" : ",\n";
        firstFeature = false;
        out += "{\"type\": \"Feature\", \"geometry\": ";
        out += from && to ? "{\"type\": \"LineString\", \"coordinates\": [" + coordinates(*from, false) + ", " + coordinates(*to, false) + "]}"
                          : std::string("null");
        out += ", \"properties\": {";
        bool first = true;
        for (const auto& [name, value] : row.text) {
            out += (first ? "\"" : ", \"") + std::string(name) + "\": " + jsonString(value);
            first = false;
        }
        for (const auto& [name, value] : row.numbers) out += ", \"" + std::string(name) + "\": " + (value.empty() ? "null" : value);
        out += "}}";
    }
    return out + "\n]\n}\n";
}

std::string spotsKml(const std::vector<Spot>& spots, const SpotView& view) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n<name>Spots</name>\n";
    for (const Spot& spot : spots) {
        const Row row = rowOf(spot, view);
        const std::optional<SquarePoint> from = squarePoint(spot.spotterSquare);
        const std::optional<SquarePoint> to = squarePoint(spot.dxSquare);
        out += "<Placemark><name>" + xmlText(spot.dx + " " + className(spot)) + "</name><ExtendedData>";
        for (const auto& [name, value] : row.text) out += "<Data name=\"" + std::string(name) + "\"><value>" + xmlText(value) + "</value></Data>";
        for (const auto& [name, value] : row.numbers) out += "<Data name=\"" + std::string(name) + "\"><value>" + value + "</value></Data>";
        out += "</ExtendedData>";
        if (from && to) out += "<LineString><tessellate>1</tessellate><coordinates>" + coordinates(*from, true) + " " + coordinates(*to, true) + "</coordinates></LineString>";
        out += "</Placemark>\n";
    }
    return out + "</Document>\n</kml>\n";
}

}  // namespace spots
