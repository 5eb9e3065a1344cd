#include "map/Rasterise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "geodesy/Constants.h"

namespace map {

namespace {

// 3 x 5 glyphs of the field letters A to R, one row per entry, bit 2 the left column.
constexpr std::array<std::array<std::uint8_t, 5>, 18> fieldGlyphs = {{
    {2, 5, 7, 5, 5},  // A
    {6, 5, 6, 5, 6},  // B
    {3, 4, 4, 4, 3},  // C
    {6, 5, 5, 5, 6},  // D
    {7, 4, 6, 4, 7},  // E
    {7, 4, 6, 4, 4},  // F
    {3, 4, 5, 5, 3},  // G
    {5, 5, 7, 5, 5},  // H
    {7, 2, 2, 2, 7},  // I
    {1, 1, 1, 5, 2},  // J
    {5, 5, 6, 5, 5},  // K
    {4, 4, 4, 4, 7},  // L
    {5, 7, 7, 5, 5},  // M
    {6, 5, 5, 5, 5},  // N
    {2, 5, 5, 5, 2},  // O
    {6, 5, 6, 4, 4},  // P
    {2, 5, 5, 6, 3},  // Q
    {6, 5, 6, 5, 5},  // R
}};

// 3 x 5 glyphs of the digits 0 to 9 (the azimuthal view's bearings and distances).
constexpr std::array<std::array<std::uint8_t, 5>, 10> digitGlyphs = {{
    {7, 5, 5, 5, 7},  // 0
    {2, 6, 2, 2, 7},  // 1
    {6, 1, 2, 4, 7},  // 2
    {6, 1, 2, 1, 6},  // 3
    {5, 5, 7, 1, 1},  // 4
    {7, 4, 6, 1, 6},  // 5
    {3, 4, 7, 5, 7},  // 6
    {7, 1, 2, 2, 2},  // 7
    {7, 5, 7, 5, 7},  // 8
    {7, 5, 7, 1, 6},  // 9
}};

int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Whole multiples of `step` strictly inside (low, high).
std::vector<int> interiorMultiples(int low, int high, int step) {
    std::vector<int> out;
    for (int v = (floorDiv(low, step) + 1) * step; v < high; v += step) out.push_back(v);
    return out;
}

void drawSegment(Raster& raster, PixelPoint a, PixelPoint b, std::uint8_t colour, LineStyle style, int& counter,
                 int& lastColumn, int& lastRow) {
    // Clip to a frame one pixel wider than the map, so that long segments far
    // off the map cost nothing and pixels on the edge still round onto it.
    const double minX = -1, maxX = mapWidth, minY = -1, maxY = mapHeight;
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    if (!clipSegment(a.x, a.y, dx, dy, minX, minY, maxX, maxY, t0, t1)) return;
    const PixelPoint p0{a.x + t0 * dx, a.y + t0 * dy};
    const PixelPoint p1{a.x + t1 * dx, a.y + t1 * dy};
    const double span = std::max(std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y));
    const int steps = std::max(1, static_cast<int>(std::ceil(span)));
    for (int k = 0; k <= steps; ++k) {
        const double t = double(k) / steps;
        const int column = static_cast<int>(std::nearbyint(p0.x + t * (p1.x - p0.x)));
        const int row = static_cast<int>(std::nearbyint(p0.y + t * (p1.y - p0.y)));
        if (column == lastColumn && row == lastRow) continue;
        lastColumn = column;
        lastRow = row;
        if (style == LineStyle::Solid || counter % 2 == 0) raster.set(column, row, colour);
        ++counter;
    }
}

// The atlas on the azimuthal disc, in raster pixels (the screen's less the
// view's top-left corner). Positions beyond the rim keep their bearing but are
// held at `capKm`, a little beyond the rim and short of the antipode, where the
// view tears: a ring or line passing near the antipode goes round outside the
// disc (where nothing is kept) instead of across it.
struct AzimuthalRaster {
    ViewProjection view;
    Disc disc;
    double capKm = 0;
    double farKm = 0;    // edges between positions this far can pass near the antipode
    double jumpPx = 0;   // ... and do where their ends lie this far apart on the raster
    PixelPoint atDistance(double bearingDeg, double distanceKm) const {
        const double b = bearingDeg * std::numbers::pi / 180.0;
        return {disc.centreX - view.frame.viewLeft + distanceKm * std::sin(b) / disc.kmPerColumn,
                disc.centreY - view.frame.viewTop - distanceKm * std::cos(b) / disc.kmPerRow};
    }
    BearingRange of(const Point& p) const {
        BearingRange br = bearingRangeTo(view, double(p.y) / unitsPerDegree, double(p.x) / unitsPerDegree);
        br.distanceKm = std::min(br.distanceKm, capKm);
        return br;
    }
    bool jumps(const BearingRange& a, const BearingRange& b) const {
        if (a.distanceKm < farKm || b.distanceKm < farKm) return false;
        const PixelPoint pa = atDistance(a.bearingDeg, a.distanceKm), pb = atDistance(b.bearingDeg, b.distanceKm);
        return std::hypot(pa.x - pb.x, pa.y - pb.y) > jumpPx;
    }
    // From a out to the cap, round it the shorter way, in to b (b not added).
    void detour(const BearingRange& a, const BearingRange& b, std::vector<PixelPoint>& out) const {
        out.push_back(atDistance(a.bearingDeg, capKm));
        double turn = std::remainder(b.bearingDeg - a.bearingDeg, 360.0);
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(turn) / 5.0)));
        for (int k = 1; k < steps; ++k) out.push_back(atDistance(a.bearingDeg + turn * k / steps, capKm));
        out.push_back(atDistance(b.bearingDeg, capKm));
    }
};

// A copy of the atlas drawn `shift` degrees east (0, or 360 across 180
// degrees); or, with `azimuthal`, the atlas on the azimuthal disc.
struct Placed {
    const Projection& projection;
    double shift = 0;
    const AzimuthalRaster* azimuthal = nullptr;
    PixelPoint operator()(const Point& p) const;
};

PixelPoint Placed::operator()(const Point& p) const {
    if (azimuthal) {
        const BearingRange br = azimuthal->of(p);
        return azimuthal->atDistance(br.bearingDeg, br.distanceKm);
    }
    if (shift == 0) return projection(p);
    return {projection.x(double(p.x) / unitsPerDegree + shift), projection.y(double(p.y) / unitsPerDegree)};
}

// The line's points on the raster; on the azimuthal disc with detours round
// the antipode (also from the last point back to the first of a ring).
std::vector<PixelPoint> project(const Placed& place, const Line& line, bool closed = false) {
    std::vector<PixelPoint> out;
    out.reserve(line.size());
    if (!place.azimuthal) {
        for (const Point& p : line) out.push_back(place(p));
        return out;
    }
    const AzimuthalRaster& az = *place.azimuthal;
    BearingRange last{};
    for (std::size_t k = 0; k < line.size(); ++k) {
        const BearingRange br = az.of(line[k]);
        if (k > 0 && az.jumps(last, br)) az.detour(last, br, out);
        out.push_back(az.atDistance(br.bearingDeg, br.distanceKm));
        last = br;
    }
    if (closed && line.size() > 1) {
        const BearingRange first = az.of(line.front());
        if (az.jumps(last, first)) az.detour(last, first, out);
    }
    return out;
}

// Whether the edge from a to b tears across the azimuthal disc.
bool tears(const Placed& place, const Point& a, const Point& b) {
    return place.azimuthal && place.azimuthal->jumps(place.azimuthal->of(a), place.azimuthal->of(b));
}

// Whether a line's bounding box comes near the map: lines and rings wholly
// beyond it change no pixel (a ring wholly left or right of the map adds an
// even number of crossings off the map to every row, which leaves the
// parity on the map as it is; one wholly above or below adds none).
bool reachesMap(const Placed& place, const Box& box) {
    if (place.azimuthal) return true;
    const PixelPoint low = place({box.west, box.north}), high = place({box.east, box.south});
    constexpr double margin = 3;
    return high.x >= -margin && low.x <= mapWidth + margin && high.y >= -margin && low.y <= mapHeight + margin;
}

// The boxes of a section: the atlas's own when it has them, else worked out here.
const std::vector<Box>& boxesFor(const std::vector<Line>& lines, const std::vector<Box>& stored,
                                 std::vector<Box>& scratch) {
    if (stored.size() == lines.size()) return stored;
    scratch = boxesOf(lines);
    return scratch;
}

// A land ring's edge that runs along the region's edge was made by clipping.
bool isCutEdge(const Region& region, const Point& a, const Point& b) {
    const std::int32_t w = region.west * unitsPerDegree, e = region.east * unitsPerDegree;
    const std::int32_t s = region.south * unitsPerDegree, n = region.north * unitsPerDegree;
    return (a.x == w && b.x == w) || (a.x == e && b.x == e) || (a.y == s && b.y == s) || (a.y == n && b.y == n);
}

// The outlines of rings (coasts, shores), less the edges that clipping made.
void drawOutlines(Raster& raster, const Placed& projection, const Region& region, const std::vector<Line>& rings,
                  const std::vector<Box>& boxes) {
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const Line& ring = rings[r];
        if (!reachesMap(projection, boxes[r])) continue;
        std::vector<PixelPoint> run;
        auto flush = [&] {
            if (run.size() >= 2) drawPolyline(raster, run, coastColour, LineStyle::Solid);
            run.clear();
        };
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const Point& a = ring[k];
            const Point& b = ring[(k + 1) % ring.size()];
            if (isCutEdge(region, a, b) || tears(projection, a, b)) {
                flush();
                continue;
            }
            if (run.empty()) run.push_back(projection(a));
            run.push_back(projection(b));
        }
        flush();
    }
}

// Fills the rings even-odd as fillEvenOdd does, over only the rings that
// reach the map. Each crossing of a pixel row's centre line is worked out
// with fillEvenOdd's arithmetic but not kept: it flips the parity from the
// first pixel column at or right of it, and a pixel is inside where an odd
// number of crossings lie at or left of its centre, which is what pairing the
// sorted crossings gives (every ring crosses a row an even number of times).
// So the work and the memory follow the edges, never the crossings kept.
void fillRings(Raster& raster, const std::vector<Placed>& copies, const std::vector<Line>& rings,
               const std::vector<Box>& boxes, std::uint8_t colour) {
    constexpr int stride = mapWidth + 1;
    std::vector<std::uint8_t> flips(static_cast<std::size_t>(stride * mapHeight), 0);
    bool any = false;
    for (const Placed& place : copies)
        for (std::size_t r = 0; r < rings.size(); ++r) {
            if (!reachesMap(place, boxes[r])) continue;
            const std::vector<PixelPoint> points = project(place, rings[r], true);
            const std::size_t n = points.size();
            for (std::size_t k = 0; k < n; ++k) {
                const PixelPoint& a = points[k];
                const PixelPoint& b = points[(k + 1) % n];
                const double low = std::min(a.y, b.y), high = std::max(a.y, b.y);
                // Rows y with low <= y < high: (a.y <= y) != (b.y <= y).
                const int first = std::max(0, static_cast<int>(std::ceil(low)));
                const int last = std::min(mapHeight - 1, static_cast<int>(std::ceil(high)) - 1);
                for (int row = first; row <= last; ++row) {
                    const double y = row;
                    if ((a.y <= y) == (b.y <= y)) continue;
                    const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
                    if (!(x < mapWidth)) continue;  // right of every pixel centre
                    const int column = x <= 0 ? 0 : static_cast<int>(std::ceil(x));
                    if (column >= mapWidth) continue;
                    flips[static_cast<std::size_t>(row * stride + column)] ^= 1;
                    any = true;
                }
            }
        }
    if (!any) return;
    for (int row = 0; row < mapHeight; ++row) {
        std::uint8_t inside = 0;
        for (int column = 0; column < mapWidth; ++column) {
            inside ^= flips[static_cast<std::size_t>(row * stride + column)];
            if (inside) raster.set(column, row, colour);
        }
    }
}

void drawGrid(Raster& raster, const Projection& projection, const MapRect& rect) {
    const double pxPerDegreeX = (mapWidth - 1) / double(rect.right - rect.left);
    const double pxPerDegreeY = (mapHeight - 1) / double(rect.top - rect.bottom);
    const double squareWidth = 2 * pxPerDegreeX, squareHeight = pxPerDegreeY;
    const double top = projection.y(rect.top), bottom = projection.y(rect.bottom);
    const double left = projection.x(rect.left), right = projection.x(rect.right);

    // Squares (2 x 1 degrees): dotted lines where they are roomy, marks at
    // their corners where they are smaller, nothing where they would crowd the map.
    const std::vector<int> squareLons = interiorMultiples(rect.left, rect.right, 2);
    const std::vector<int> squareLats = interiorMultiples(rect.bottom, rect.top, 1);
    if (squareWidth >= squareMarkMinWidth && squareHeight >= squareLineMinHeight) {
        for (int lon : squareLons)
            if (lon % 20 != 0)
                drawPolyline(raster, {{projection.x(lon), top}, {projection.x(lon), bottom}}, gridColour,
                             LineStyle::Dotted);
        for (int lat : squareLats)
            if (lat % 10 != 0)
                drawPolyline(raster, {{left, projection.y(lat)}, {right, projection.y(lat)}}, gridColour,
                             LineStyle::Dotted);
    } else if (squareWidth >= squareMarkMinWidth && squareHeight >= squareMarkMinHeight) {
        for (int lon : squareLons)
            for (int lat : squareLats) {
                if (lon % 20 == 0 || lat % 10 == 0) continue;
                const int c = pixelColumn(rect, lon), r = pixelRow(rect, lat);
                raster.set(c, r, gridColour);
                raster.set(c - 1, r, gridColour);
                raster.set(c + 1, r, gridColour);
                raster.set(c, r - 1, gridColour);
                raster.set(c, r + 1, gridColour);
            }
    }

    // Fields (20 x 10 degrees): solid lines inside the map.
    for (int lon : interiorMultiples(rect.left, rect.right, 20))
        drawPolyline(raster, {{projection.x(lon), top}, {projection.x(lon), bottom}}, gridColour, LineStyle::Solid);
    for (int lat : interiorMultiples(rect.bottom, rect.top, 10))
        drawPolyline(raster, {{left, projection.y(lat)}, {right, projection.y(lat)}}, gridColour, LineStyle::Solid);

    // Field labels in the top-left corner of each field's visible part.
    for (int fieldWest = floorDiv(rect.left + 180, 20) * 20 - 180; fieldWest < rect.right; fieldWest += 20) {
        const int visibleWest = std::max(fieldWest, rect.left);
        const int visibleEast = std::min(fieldWest + 20, rect.right);
        if ((visibleEast - visibleWest) * pxPerDegreeX < labelMinWidth) continue;
        for (int fieldSouth = floorDiv(rect.bottom + 90, 10) * 10 - 90; fieldSouth < rect.top; fieldSouth += 10) {
            const int visibleSouth = std::max(fieldSouth, rect.bottom);
            const int visibleNorth = std::min(fieldSouth + 10, rect.top);
            if ((visibleNorth - visibleSouth) * pxPerDegreeY < labelMinHeight) continue;
            // Beyond 180 degrees east the fields begin again at A.
            const int lonField = ((fieldWest + 180) / 20) % 18, latField = (fieldSouth + 90) / 10;
            if (lonField < 0 || lonField > 17 || latField < 0 || latField > 17) continue;
            const std::string label{static_cast<char>('A' + lonField), static_cast<char>('A' + latField)};
            drawLabel(raster, pixelColumn(rect, visibleWest) + 3, pixelRow(rect, visibleNorth) + 3, label,
                      gridColour);
        }
    }
}

}  // namespace

std::string checkMapRect(const MapRect& rect) {
    if (rect.top < -90 || rect.top > 90 || rect.bottom < -90 || rect.bottom > 90)
        return "latitudes must lie within -90..90";
    if (rect.left < -180 || rect.left > 180 || rect.right < -180 || rect.right > 180)
        return "longitudes must lie within -180..180";
    if (rect.top <= rect.bottom) return "the top latitude must be greater than the bottom latitude";
    if (rect.right <= rect.left) return "the right longitude must be greater than the left longitude";
    return {};
}

int pixelColumn(const MapRect& rect, double lonDeg) {
    return static_cast<int>(std::nearbyint(Projection{rect}.x(lonDeg)));
}

int pixelRow(const MapRect& rect, double latDeg) { return static_cast<int>(std::nearbyint(Projection{rect}.y(latDeg))); }

void fillEvenOdd(Raster& raster, const std::vector<std::vector<PixelPoint>>& rings, std::uint8_t colour) {
    std::vector<double> crossings;
    for (int row = 0; row < mapHeight; ++row) {
        const double y = row;
        crossings.clear();
        for (const auto& ring : rings) {
            const std::size_t n = ring.size();
            for (std::size_t k = 0; k < n; ++k) {
                const PixelPoint& a = ring[k];
                const PixelPoint& b = ring[(k + 1) % n];
                // Half-open in y: a vertex on the scan line counts once, a
                // horizontal edge never.
                if ((a.y <= y) != (b.y <= y)) crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const double from = std::max(crossings[k], -1.0), to = std::min(crossings[k + 1], double(mapWidth));
            for (int column = static_cast<int>(std::ceil(from)); column < to; ++column) raster.set(column, row, colour);
        }
    }
}

void drawPolyline(Raster& raster, const std::vector<PixelPoint>& line, std::uint8_t colour, LineStyle style,
                  bool closed) {
    if (line.empty()) return;
    int counter = 0, lastColumn = -1000000, lastRow = -1000000;
    if (line.size() == 1) {
        drawSegment(raster, line[0], line[0], colour, style, counter, lastColumn, lastRow);
        return;
    }
    for (std::size_t k = 0; k + 1 < line.size(); ++k)
        drawSegment(raster, line[k], line[k + 1], colour, style, counter, lastColumn, lastRow);
    if (closed) drawSegment(raster, line.back(), line.front(), colour, style, counter, lastColumn, lastRow);
}

void drawLabel(Raster& raster, int column, int row, const std::string& text, std::uint8_t colour) {
    for (char letter : text) {
        const std::array<std::uint8_t, 5>* found = nullptr;
        if (letter >= 'A' && letter <= 'R') found = &fieldGlyphs[static_cast<std::size_t>(letter - 'A')];
        if (letter >= '0' && letter <= '9') found = &digitGlyphs[static_cast<std::size_t>(letter - '0')];
        if (found) {
            const auto& glyph = *found;
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 3; ++c)
                    if (glyph[static_cast<std::size_t>(r)] & (4 >> c)) raster.set(column + c, row + r, colour);
        }
        column += 4;
    }
}

Raster renderMap(const Atlas& atlas, const MapRect& rect) {
    Raster raster;
    const Projection projection{rect};
    std::vector<Placed> copies;
    for (double shift : {0.0, 360.0})
        if (atlas.region.west + shift < rect.right && atlas.region.east + shift > rect.left)
            copies.push_back({projection, shift});
    std::vector<Box> landScratch, lakeScratch, borderScratch, subdivisionScratch;
    const std::vector<Box>& landBoxes = boxesFor(atlas.land, atlas.boxes.land, landScratch);
    const std::vector<Box>& lakeBoxes = boxesFor(atlas.lakes, atlas.boxes.lakes, lakeScratch);
    const std::vector<Box>& borderBoxes = boxesFor(atlas.borders, atlas.boxes.borders, borderScratch);
    const std::vector<Box>& subdivisionBoxes =
        boxesFor(atlas.subdivisions, atlas.boxes.subdivisions, subdivisionScratch);

    fillRings(raster, copies, atlas.land, landBoxes, landColour);
    fillRings(raster, copies, atlas.lakes, lakeBoxes, seaColour);
    for (const Placed& place : copies)
        for (std::size_t k = 0; k < atlas.subdivisions.size(); ++k)
            if (reachesMap(place, subdivisionBoxes[k]))
                drawPolyline(raster, project(place, atlas.subdivisions[k]), subdivisionColour, LineStyle::Dotted);
    for (const Placed& place : copies)
        for (std::size_t k = 0; k < atlas.borders.size(); ++k)
            if (reachesMap(place, borderBoxes[k]))
                drawPolyline(raster, project(place, atlas.borders[k]), borderColour, LineStyle::Solid);
    for (const Placed& place : copies) {
        drawOutlines(raster, place, atlas.region, atlas.land, landBoxes);
        drawOutlines(raster, place, atlas.region, atlas.lakes, lakeBoxes);
    }
    drawGrid(raster, projection, rect);
    return raster;
}

double ringSpacingKm(double radiusKm) { return radiusKm <= 2500.0 ? 500.0 : 1000.0; }

// Made once a view, on a key: kept small (minsize) for the browser page's
// size, which the frame's rasteriser does not share.
[[clang::minsize]] Raster renderAzimuthal(const Atlas& atlas, const ViewProjection& view) {
    Raster raster;
    AzimuthalRaster az;
    az.view = view;
    az.disc = discOf(view);
    const double antipodeKm = std::numbers::pi * geodesy::earthRadiusKm;
    az.capKm = std::min(view.radiusKm * 1.1, antipodeKm - 1.0);
    az.farKm = antipodeKm - 2000.0;
    az.jumpPx = az.disc.radiusX / 4;
    const Projection unused{};
    const std::vector<Placed> copies{Placed{unused, 0, &az}};
    std::vector<Box> landScratch, lakeScratch;
    const std::vector<Box>& landBoxes = boxesFor(atlas.land, atlas.boxes.land, landScratch);
    const std::vector<Box>& lakeBoxes = boxesFor(atlas.lakes, atlas.boxes.lakes, lakeScratch);
    fillRings(raster, copies, atlas.land, landBoxes, landColour);
    fillRings(raster, copies, atlas.lakes, lakeBoxes, seaColour);
    for (const Line& line : atlas.subdivisions)
        drawPolyline(raster, project(copies[0], line), subdivisionColour, LineStyle::Dotted);
    for (const Line& line : atlas.borders) drawPolyline(raster, project(copies[0], line), borderColour, LineStyle::Solid);
    // Coasts and shores less the cut edges (along 180 degrees, where two
    // rings meet, and the poles).
    drawOutlines(raster, copies[0], atlas.region, atlas.land, landBoxes);
    drawOutlines(raster, copies[0], atlas.region, atlas.lakes, lakeBoxes);

    // Nothing beyond the rim (or, on the whole Earth, beyond the antipode):
    // the pixels positionOfPixel shows none at, found by their distance alone.
    const double shownKm = std::min(view.radiusKm, antipodeKm);
    for (int row = 0; row < mapHeight; ++row) {
        const double northKm = (az.disc.centreY - view.frame.viewTop - row) * az.disc.kmPerRow;
        for (int column = 0; column < mapWidth; ++column) {
            const double eastKm = (column + view.frame.viewLeft - az.disc.centreX) * az.disc.kmPerColumn;
            if (std::hypot(eastKm, northKm) > shownKm) raster.set(column, row, seaColour);
        }
    }

    // Range rings (dotted), bearing spokes every 30 degrees (dotted), the rim
    // (solid), bearings at the rim and distances along the spoke at 0.
    // Grid squares are left out: their lines would curve and crowd the disc,
    // and the read-out names the square under the pointer.
    auto circle = [&](double km) {
        std::vector<PixelPoint> line;
        for (int b = 0; b < 360; ++b) line.push_back(az.atDistance(b, km));
        return line;
    };
    const double rimKm = std::min(view.radiusKm, antipodeKm);
    const double spacing = ringSpacingKm(view.radiusKm);
    const double rowsApart = spacing / az.disc.kmPerRow;
    int ringNumber = 0;
    for (double km = spacing; km < rimKm - spacing / 4; km += spacing) {
        ++ringNumber;
        drawPolyline(raster, circle(km), gridColour, LineStyle::Dotted, true);
        // Labels far enough apart to read: every ring, or every second or fifth.
        const int every = rowsApart >= 8 ? 1 : (rowsApart >= 4 ? 2 : 5);
        if (ringNumber % every != 0) continue;
        const PixelPoint at = az.atDistance(0, km);
        drawLabel(raster, static_cast<int>(std::nearbyint(at.x)) + 2, static_cast<int>(std::nearbyint(at.y)) - 6,
                  std::to_string(static_cast<int>(km)), gridColour);
    }
    drawPolyline(raster, circle(rimKm), gridColour, LineStyle::Solid, true);
    for (int b = 0; b < 360; b += 30) {
        const PixelPoint rim = az.atDistance(b, rimKm);
        drawPolyline(raster, {az.atDistance(b, 0), rim}, gridColour, LineStyle::Dotted);
        const std::string label = std::to_string(b);
        const int width = static_cast<int>(label.size()) * 4 - 1;
        // Outside the rim, centred on the spoke's end.
        const double b_rad = b * std::numbers::pi / 180.0;
        const double x = rim.x + std::sin(b_rad) * (width / 2.0 + 3), y = rim.y - std::cos(b_rad) * 6;
        drawLabel(raster, static_cast<int>(std::nearbyint(x - width / 2.0)), static_cast<int>(std::nearbyint(y - 2)),
                  label, gridColour);
    }
    return raster;
}

bool clipSegment(double x, double y, double dx, double dy, double minX, double minY, double maxX, double maxY,
                 double& t0, double& t1) {
    bool visible = true;
    auto limit = [&](double p, double q) {  // the segment part with p * t <= q
        if (p == 0) {
            if (q < 0) visible = false;
            return;
        }
        const double t = q / p;
        if (p < 0) {
            if (t > t1) visible = false;
            else if (t > t0) t0 = t;
        } else {
            if (t < t0) visible = false;
            else if (t < t1) t1 = t;
        }
    };
    limit(-dx, x - minX);
    limit(dx, maxX - x);
    limit(-dy, y - minY);
    limit(dy, maxY - y);
    return visible;
}

}  // namespace map
