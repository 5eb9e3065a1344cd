#include "ui/SpotLayerView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "display/Screen.h"
#include "map/ViewProjection.h"
#include "ui/Menu.h"
#include "ui/ScatterDrawing.h"

namespace ui {

namespace {

// How a spot fades: every pixel while young, every other one from a third
// of the window, every fourth from two thirds.
bool shownAtAge(long age, int window, int x, int y) {
    if (age * 3 < window) return true;
    if (age * 3 < 2L * window) return (x + y) % 2 == 0;
    return x % 2 == 0 && y % 2 == 0;
}

// A pixel that never fades (the Es mark, the overlap's own pattern).
constexpr std::uint8_t unfaded = 0x80;

// What a placement draws on the view, once: screen pixels (index) with
// their colours, inside the map's rectangle.
struct Collector {
    const map::ViewProjection& view;
    const map::MapFrame& frame;
    std::vector<std::pair<std::uint32_t, std::uint8_t>>& out;
    void pixel(int x, int y, int colour, bool faded = true) {
        if (x < frame.viewLeft || x > frame.viewRight || y < frame.viewTop || y > frame.viewBottom) return;
        const std::size_t at = static_cast<std::size_t>(y) * display::screenWidthPx + static_cast<std::size_t>(x);
        out.emplace_back(static_cast<std::uint32_t>(at), static_cast<std::uint8_t>(colour | (faded ? 0 : unfaded)));
    }
    void point(geodesy::GeoPoint p, int colour) {
        if (const auto px = map::pixelOfPosition(view, p.latitude, p.longitude)) pixel(px->x, px->y, colour);
    }
    // The great circle between two points, a pixel every step.
    void line(geodesy::GeoPoint a, geodesy::GeoPoint b, int colour) {
        const auto pa = map::pixelOfPosition(view, a.latitude, a.longitude);
        const auto pb = map::pixelOfPosition(view, b.latitude, b.longitude);
        int steps = 64;
        if (pa && pb) steps = std::max(2, std::abs(pa->x - pb->x) + std::abs(pa->y - pb->y));
        steps = std::min(steps, 2000);
        for (int k = 0; k <= steps; ++k) point(spotgeo::between(a, b, double(k) / steps), colour);
    }
};

void collect(const spotgeo::PlacedSpot& placed, Collector& paint) {
    switch (placed.placing) {
    case spotgeo::Placing::AuRegion:
        // Each point a small cross: the crossings found on neighbouring
        // isoclines and meridians join into a band.
        for (const spotgeo::RegionPoint& p : placed.region.points) {
            if (const auto px = map::pixelOfPosition(paint.view, p.latitude, p.longitude)) {
                paint.pixel(px->x, px->y, spotAuColour);
                paint.pixel(px->x - 1, px->y, spotAuColour);
                paint.pixel(px->x + 1, px->y, spotAuColour);
                paint.pixel(px->x, px->y - 1, spotAuColour);
                paint.pixel(px->x, px->y + 1, spotAuColour);
            }
        }
        break;
    case spotgeo::Placing::FaiMarks:
        for (const scatter::ScatterMark& m : placed.marks) {
            const int colour = m.deviation < 0.25f ? spotFaiCloseColour : spotFaiColour;
            if (m.screenX >= 0) paint.pixel(m.screenX, m.screenY, colour);
            else paint.point({m.y, m.x}, colour);
        }
        break;
    case spotgeo::Placing::EsMidpoint: {
        const int colour = spotEsColours[placed.esMufMhz ? spotgeo::esMufStep(*placed.esMufMhz) : 0];
        if (const auto px = map::pixelOfPosition(paint.view, placed.esPoint.latitude, placed.esPoint.longitude)) {
            for (int d = -2; d <= 2; ++d) {
                paint.pixel(px->x + d, px->y, colour, false);
                paint.pixel(px->x, px->y + d, colour, false);
            }
        }
        break;
    }
    case spotgeo::Placing::Line: paint.line(placed.ends->spotter, placed.ends->dx, spotLineColour); break;
    case spotgeo::Placing::None: break;
    }
}

// The overlap's cell of a position on the view (degrees, map form), as an
// index of the density grid; nothing off the grid.
std::optional<std::int32_t> overlapCellOf(const map::ViewPosition& where) {
    double lon = std::fmod(where.longitude + 180.0, 360.0);
    if (lon < 0) lon += 360.0;
    const double r = std::floor((where.latitude + 90) / spotgeo::densityCellDeg);
    const double c = std::floor((lon - 180.0 + 180) / spotgeo::densityCellDeg);
    if (!(r >= 0 && r < spotgeo::densityRows && c >= 0 && c < spotgeo::densityColumns)) return std::nullopt;
    return static_cast<std::int32_t>(r) * spotgeo::densityColumns + static_cast<std::int32_t>(c);
}

// The pixels of the map the overlap's pattern can draw (every other one),
// each with its cell, row by row: made once for a view.
void mapOverlapCells(const map::ViewProjection& view, const map::MapFrame& frame,
                     std::vector<std::pair<std::uint32_t, std::int32_t>>& out) {
    out.clear();
    for (int y = frame.viewTop; y <= frame.viewBottom; ++y) {
        for (int x = frame.viewLeft; x <= frame.viewRight; ++x) {
            if ((x + y) % 2 != 0) continue;  // neither pattern draws it
            const auto where = map::positionOfPixel(view, x, y);
            if (!where) continue;
            if (const auto cell = overlapCellOf(*where))
                out.emplace_back(static_cast<std::uint32_t>(y) * display::screenWidthPx + static_cast<std::uint32_t>(x), *cell);
        }
    }
}

// The overlap of the AU regions, shaded by count: every fourth pixel where
// two regions overlap, every other one where three or more do.
void collectDensity(const spotgeo::DensityGrid& grid, const std::vector<std::pair<std::uint32_t, std::int32_t>>& cellOfPixel,
                    Collector& paint) {
    if (grid.overlapCells == 0) return;
    for (const auto& [at, cell] : cellOfPixel) {
        const int count = grid.counts[static_cast<std::size_t>(cell)];
        if (count < 2) continue;
        const int x = static_cast<int>(at % display::screenWidthPx), y = static_cast<int>(at / display::screenWidthPx);
        if (count >= 3) paint.pixel(x, y, spotOverlapMoreColour, false);
        else if (x % 2 == 0 && y % 2 == 0) paint.pixel(x, y, spotOverlapColour, false);
    }
}

// Brings the kept overlap to the AU placements shown (key and placement,
// keys ascending): the regions gone taken away, the new ones added, a key
// placed anew both. True when the counts changed.
bool followShownRegions(kernel::SpotLayer& layer,
                        const std::vector<std::pair<const std::string*, const std::shared_ptr<const spotgeo::PlacedSpot>*>>& shown) {
    bool changed = false;
    auto kept = layer.densityOf.begin();
    std::size_t k = 0;
    while (kept != layer.densityOf.end() || k < shown.size()) {
        const bool gone = k == shown.size() || (kept != layer.densityOf.end() && kept->first < *shown[k].first);
        const bool come = !gone && (kept == layer.densityOf.end() || *shown[k].first < kept->first);
        if (gone) {
            spotgeo::removeDensityCells(layer.density, kept->second->densityCells);
            kept = layer.densityOf.erase(kept);
            changed = true;
        } else if (come) {
            spotgeo::addDensityCells(layer.density, (*shown[k].second)->densityCells);
            layer.densityOf.emplace_hint(kept, *shown[k].first, *shown[k].second);
            ++k;
            changed = true;
        } else {
            if (kept->second != *shown[k].second) {
                spotgeo::removeDensityCells(layer.density, kept->second->densityCells);
                spotgeo::addDensityCells(layer.density, (*shown[k].second)->densityCells);
                kept->second = *shown[k].second;
                changed = true;
            }
            ++kept, ++k;
        }
    }
    return changed;
}

}  // namespace

std::string spotPlacingConditions(const kernel::Program& program) {
    const kernel::ProgramState& state = program.state;
    std::string text = "K" + (program.sky.kp ? std::to_string(std::lround(program.sky.kp->kp)) : std::string("-"));
    text += " h" + std::to_string(state.scatterGeometry.height);
    const map::MapFrame& f = state.mapFrame;
    text += " " + std::to_string(f.topLatitude) + "," + std::to_string(f.bottomLatitude) + "," +
            std::to_string(f.leftLongitude) + "," + std::to_string(f.rightLongitude);
    text += state.fieldModel == scatter::FieldModelKind::Exact ? " exact " + std::to_string(state.fieldEpoch) : " table";
    // The azimuthal view's centre and radius, which its frame does not hold.
    if (kernel::azimuthalShown(state))
        text += " az " + std::to_string(state.azimuthal.centreLatitudeDeg) + "," +
                std::to_string(state.azimuthal.centreLongitudeDeg) + " " + std::to_string(state.azimuthal.radiusKm);
    return text;
}

spotgeo::PlaceOptions spotPlaceOptions(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    spotgeo::PlaceOptions options;
    if (program.sky.kp) options.kIndex = static_cast<int>(std::lround(program.sky.kp->kp));
    options.auModel = scatter::exactFieldModel(state.fieldEpoch);
    options.faiModel = fieldModelOf(state);
    options.geometry = state.scatterGeometry;
    options.frame = state.mapFrame;
    // F2's marks are of the rectangular map; on the azimuthal view an FAI
    // spot is its line.
    options.faiMarks = !kernel::azimuthalShown(state);
    return options;
}

void drawSpotLayer(kernel::Program& program) {
    kernel::SpotLayer& layer = program.spotLayer;
    layer.drawn.clear();
    display::Screen& screen = program.screen();
    const map::ViewProjection view = kernel::viewOf(program.state);
    const map::MapFrame& frame = program.state.mapFrame;
    const spaceweather::UnixSeconds now = kernel::skyNow(program.sky);
    layer.minuteDrawn = static_cast<long>(now / 60);
    // What each placement draws is kept for the view it was made on.
    const std::string conditions = spotPlacingConditions(program);
    if (conditions != layer.pixelsUnder) {
        kernel::forgetSpotLayerPixels(layer);
        layer.pixelsUnder = conditions;
    }

    // The spots in the window, each key once at its youngest age.
    const std::vector<kernel::ShownSpot> shown = kernel::shownSpots(layer, now);
    std::vector<std::pair<const std::string*, const std::shared_ptr<const spotgeo::PlacedSpot>*>> auShown;
    for (const kernel::ShownSpot& s : shown)
        if (s.placed->placing == spotgeo::Placing::AuRegion) auShown.emplace_back(s.key, &s.placed);
    const auto paint = [&](const std::vector<std::pair<std::uint32_t, std::uint8_t>>& pixels, long age) {
        for (const auto& [at, coloured] : pixels) {
            const int x = static_cast<int>(at % display::screenWidthPx), y = static_cast<int>(at / display::screenWidthPx);
            if ((coloured & unfaded) == 0 && !shownAtAge(age, layer.ageMinutes, x, y)) continue;
            const auto colour = static_cast<std::uint8_t>(coloured & ~unfaded);
            if (screen.pixels[at] == colour) continue;
            layer.drawn.emplace_back(at, screen.pixels[at]);
            screen.pixels[at] = colour;
        }
    };
    // The overlap first, under the regions. Its counts follow the regions
    // that came and went since the last draw, and its pixels are found
    // again only when they changed.
    std::sort(auShown.begin(), auShown.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    if (followShownRegions(layer, auShown)) {
        layer.densityPixels.clear();
        if (layer.density.overlapCells > 0 && !layer.densityCellsMapped) {
            mapOverlapCells(view, frame, layer.densityCellOfPixel);
            layer.densityCellsMapped = true;
        }
        Collector collector{view, frame, layer.densityPixels};
        collectDensity(layer.density, layer.densityCellOfPixel, collector);
    }
    paint(layer.densityPixels, 0);
    for (const kernel::ShownSpot& s : shown) {
        auto [it, made] = layer.pixelsOf.try_emplace(*s.key);
        if (made) {
            Collector collector{view, frame, it->second};
            collect(*s.placed, collector);
        }
        paint(it->second, s.ageMinutes);
    }
    ++screen.generation;
}

void removeSpotLayer(kernel::Program& program) {
    kernel::SpotLayer& layer = program.spotLayer;
    display::Screen& screen = program.screen();
    // Last drawn first: a pixel drawn twice gets back what was under both.
    for (auto it = layer.drawn.rbegin(); it != layer.drawn.rend(); ++it) screen.pixels[it->first] = it->second;
    layer.drawn.clear();
    ++screen.generation;
}

void printSpotLegend(kernel::Program& program) {
    display::Screen& screen = program.screen();
    const int row = screen.cursorRow, col = screen.cursorCol, fg = screen.foreground, bg = screen.background;
    auto swatch = [&screen](int colour, const std::string& meaning) {
        display::setTextColor(screen, colour, display::backgroundColour);
        display::printText(screen, "\xDB");
        display::setTextColor(screen, display::textColour, display::backgroundColour);
        display::printText(screen, meaning + " ");
    };
    const std::string blanks(display::textColumns, ' ');
    display::setTextColor(screen, display::textColour, display::backgroundColour);
    display::setTextPosition(screen, spotLegendRow, 1);
    display::printText(screen, blanks);
    display::setTextPosition(screen, spotLegendRow + 1, 1);
    display::printText(screen, blanks);
    display::setTextPosition(screen, spotLegendRow, 1);
    display::printText(screen, "Spots " + std::to_string(program.spotLayer.ageMinutes) + " min: ");
    swatch(spotAuColour, "AU region");
    swatch(spotOverlapColour, "2");
    swatch(spotOverlapMoreColour, "3+ overlap");
    swatch(spotFaiCloseColour, "FAI close");
    swatch(spotFaiColour, "FAI");
    swatch(spotLineColour, "TR MS ? line");
    display::setTextPosition(screen, spotLegendRow + 1, 1);
    display::printText(screen, "Es MUF f/sec(i) at 105 km: ");
    const auto& steps = spotgeo::esMufStepsMhz;
    swatch(spotEsColours[0], "<" + std::to_string(static_cast<int>(steps[0])));
    for (std::size_t k = 1; k < steps.size(); ++k)
        swatch(spotEsColours[k], std::to_string(static_cast<int>(steps[k - 1])) + "-" + std::to_string(static_cast<int>(steps[k])));
    swatch(spotEsColours[steps.size()], std::to_string(static_cast<int>(steps.back())) + "+ MHz");
    // Row 22's cells reach the menu's frame: drawn again.
    drawMainMenu(program);
    display::setTextColor(screen, fg, bg);
    screen.cursorRow = row;
    screen.cursorCol = col;
}

void clearSpotLegend(kernel::Program& program) {
    display::Screen& screen = program.screen();
    const int row = screen.cursorRow, col = screen.cursorCol, fg = screen.foreground, bg = screen.background;
    const std::string blanks(display::textColumns, ' ');
    display::setTextColor(screen, display::textColour, display::backgroundColour);
    for (int r = spotLegendRow; r <= spotLegendRow + 1; ++r) {
        display::setTextPosition(screen, r, 1);
        display::printText(screen, blanks);
    }
    drawMainMenu(program);
    display::setTextColor(screen, fg, bg);
    screen.cursorRow = row;
    screen.cursorCol = col;
}

}  // namespace ui
