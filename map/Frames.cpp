#include "map/Frames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "base/Files.h"
#include "geodesy/GridSquare.h"

namespace map {

namespace {

// The named regions, their one list: the messages, the browser's selector
// (app/PageTables.h) and the check of README, --help and the manual page
// (tests/docs) read it.
// {top, bottom, left, right}: whole degrees, a little wider than high.
constexpr NamedRegion regions[] = {
    {"world", "The whole world", {90, -90, -180, 180}},
    {"japan", "Japan and Korea", {50, 25, 122, 152}},
    {"south-america", "South America", {15, -57, -95, -30}},
    {"southern-africa", "Southern Africa", {-5, -40, 5, 55}},
    {"new-zealand", "New Zealand", {-30, -50, 160, 185}},
    {"alaska", "Alaska", {72, 50, -170, -130}},
    {"caribbean", "The Caribbean", {28, 8, -90, -55}},
    {"hawaii", "Hawaii", {30, 10, -170, -145}},
    {"pacific", "The Pacific across 180 degrees", {10, -30, 160, 220}},
    {"asia", "East Asia", {60, 0, 90, 160}},
};

std::string folded(const std::string& text) {
    std::string out;
    for (char ch : text) out += ch == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

bool parseNumber(const std::string& text, double& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

int roundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

std::span<const NamedRegion> namedRegions() { return regions; }

const NamedRegion* findRegion(const std::string& name) {
    const std::string wanted = folded(name);
    for (const NamedRegion& region : namedRegions())
        if (wanted == region.name) return &region;
    return nullptr;
}

std::string regionNames() {
    std::string out;
    for (const NamedRegion& region : namedRegions()) out += (out.empty() ? "" : ", ") + std::string(region.name);
    return out;
}

double wrapLongitude(double longitude) {
    if (longitude > 180) return longitude - 360 * std::ceil((longitude - 180) / 360);
    if (longitude < -180) return longitude + 360 * std::ceil((-180 - longitude) / 360);
    return longitude;
}

std::string parseFrame(const std::string& text, MapRect& rect) {
    std::array<double, 4> v{};
    std::size_t start = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t comma = text.find(',', start);
        if ((k < 3) != (comma != std::string::npos))
            return "--frame needs four numbers N,S,W,E (degrees, east positive), not \"" +
                   base::printableExcerpt(text) + "\"";
        const std::string part = text.substr(start, k < 3 ? comma - start : std::string::npos);
        if (!parseNumber(part, v[k]))
            return "--frame: \"" + base::printableExcerpt(part) +
                   "\" is not a number (N,S,W,E in degrees, east positive)";
        start = comma + 1;
    }
    const double north = v[0], south = v[1], east = v[3];
    // 180 E and 180 W are one meridian: a frame starting there starts at -180.
    const double west = v[2] == 180 ? -180 : v[2];
    if (std::fabs(north) > 90 || std::fabs(south) > 90) return "--frame: latitudes lie within -90..90";
    if (north <= south) return "--frame: the north edge must lie north of the south edge";
    if (std::fabs(west) > 180 || std::fabs(east) > 180)
        return "--frame: longitudes lie within -180..180 (a frame across 180 has W > E)";
    if (west == east) return "--frame: the west and east edges are the same";
    MapRect out;
    out.top = static_cast<int>(std::ceil(north));
    out.bottom = static_cast<int>(std::floor(south));
    out.left = static_cast<int>(std::floor(west));
    out.right = static_cast<int>(std::ceil(east));
    if (west > east) out.right += 360;
    // Rounding outward can take a frame just short of the globe past it.
    if (out.right - out.left > widestFrame) out.right = out.left + widestFrame;
    rect = normalisedFrame(out);
    return {};
}

std::string parseSpan(const std::string& text, double& spanDegrees) {
    double v = 0;
    if (!parseNumber(text, v)) return "--span: \"" + base::printableExcerpt(text) + "\" is not a number of degrees";
    if (v < narrowestFrame || v > widestFrame) return "--span: the width lies within 2..360 degrees";
    spanDegrees = v;
    return {};
}

namespace {
// The south-west corner and size (degrees) of a field, square or subsquare;
// false when `grid` is none.
bool gridCell(const std::string& grid, double& lon, double& lat, double& width, double& height) {
    const std::string g = folded(grid);
    if (!geodesy::isGridFieldOrSquare(g)) return false;
    lon = -180 + 20.0 * (g[0] - 'a');
    lat = -90 + 10.0 * (g[1] - 'a');
    width = 20;
    height = 10;
    if (g.size() >= 4) {
        lon += 2.0 * (g[2] - '0');
        lat += 1.0 * (g[3] - '0');
        width = 2;
        height = 1;
    }
    if (g.size() == 6) {
        lon += (g[4] - 'a') * 2.0 / 24;
        lat += (g[5] - 'a') * 1.0 / 24;
        width = 2.0 / 24;
        height = 1.0 / 24;
    }
    return true;
}
}  // namespace

bool gridCentre(const std::string& grid, double& latitudeDeg, double& longitudeDeg) {
    double lon = 0, lat = 0, width = 0, height = 0;
    if (!gridCell(grid, lon, lat, width, height)) return false;
    latitudeDeg = lat + height / 2;
    longitudeDeg = lon + width / 2;
    return true;
}

std::string frameAroundGrid(const std::string& grid, double spanDegrees, MapRect& rect) {
    double lon = 0, lat = 0, width = 0, height = 0;
    if (!gridCell(grid, lon, lat, width, height))
        return "--centre: \"" + base::printableExcerpt(grid) + "\" is not a grid square (like FN31, PM95 or IO91WM)";
    if (!(spanDegrees >= narrowestFrame && spanDegrees <= widestFrame))
        return "--span: the width lies within 2..360 degrees";
    const int w = std::clamp(roundHalfUp(spanDegrees), narrowestFrame, widestFrame);
    const int h = std::clamp(roundHalfUp(w / 2.0), lowestFrame, tallestFrame);
    MapRect out;
    out.left = roundHalfUp(lon + width / 2 - w / 2.0);
    out.right = out.left + w;
    out.top = roundHalfUp(lat + height / 2 + h / 2.0);
    out.bottom = out.top - h;
    rect = normalisedFrame(out);
    return {};
}

MapRect normalisedFrame(MapRect rect) {
    const int height = std::clamp(rect.top - rect.bottom, lowestFrame, tallestFrame);
    const int width = std::clamp(rect.right - rect.left, narrowestFrame, widestFrame);
    rect.top = std::clamp(rect.top, -90 + height, 90);
    rect.bottom = rect.top - height;
    if (width == widestFrame) {
        rect.left = -180;
    } else {
        rect.left = ((rect.left + 180) % 360 + 360) % 360 - 180;
    }
    rect.right = rect.left + width;
    return rect;
}

bool zoomFrame(MapRect& rect, double latitude, double longitude, bool in) {
    const int width = rect.right - rect.left, height = rect.top - rect.bottom;
    int newWidth = 0, newHeight = 0;
    if (in) {
        newWidth = std::max(narrowestFrame, roundHalfUp(width / 2.0));
        newHeight = std::max(lowestFrame, roundHalfUp(height / 2.0));
    } else {
        newWidth = std::min(widestFrame, width * 2);
        newHeight = std::min(tallestFrame, height * 2);
    }
    if (newWidth == width && newHeight == height) return false;
    // The point keeps its place: its fraction of the width and height.
    double lon = longitude;
    while (lon < rect.left) lon += 360;
    while (lon > rect.right) lon -= 360;
    const double fx = std::clamp((lon - rect.left) / width, 0.0, 1.0);
    const double fy = std::clamp((rect.top - latitude) / height, 0.0, 1.0);
    MapRect out;
    out.left = roundHalfUp(lon - fx * newWidth);
    out.right = out.left + newWidth;
    out.top = roundHalfUp(latitude + fy * newHeight);
    out.bottom = out.top - newHeight;
    rect = normalisedFrame(out);
    return true;
}

bool panFrame(MapRect& rect, int columns, int rows) {
    const int width = rect.right - rect.left, height = rect.top - rect.bottom;
    MapRect out = rect;
    const int dx = columns * std::max(1, roundHalfUp(width / 4.0));
    const int dy = rows * std::max(1, roundHalfUp(height / 4.0));
    out.left += dx;
    out.right += dx;
    out.top -= dy;
    out.bottom -= dy;
    out = normalisedFrame(out);
    if (out == rect) return false;
    rect = out;
    return true;
}

MapFrame frameOfRect(const MapRect& rect) {
    MapFrame frame;
    frame.topLatitude = static_cast<float>(rect.top);
    frame.bottomLatitude = static_cast<float>(rect.bottom);
    frame.leftLongitude = static_cast<float>(rect.left);
    frame.rightLongitude = static_cast<float>(rect.right);
    computePixelSteps(frame);
    return frame;
}

MapRect rectOfFrame(const MapFrame& frame) {
    return {static_cast<int>(frame.topLatitude), static_cast<int>(frame.bottomLatitude),
            static_cast<int>(frame.leftLongitude), static_cast<int>(frame.rightLongitude)};
}

}  // namespace map
