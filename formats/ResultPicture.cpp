#include "formats/ResultPicture.h"

#include <cstdio>
#include <set>
#include <utility>

#include "base/KeyValueText.h"
#include "display/Font.h"

namespace formats {

namespace {

constexpr int glyphWidth = 8;
constexpr int glyphHeight = 14;
constexpr int margin = 8;
constexpr int lineHeight = 18;
constexpr int swatchSize = 10;
constexpr int captionColour = display::white;
constexpr int legendTextColour = display::textColour;
// The screen's 350 rows are shown 480 high (a 4:3 monitor).
constexpr int shownHeight = 480;

struct Canvas {
    IndexedPicture& picture;
    void set(int x, int y, int colour) {
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
        picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)] =
            static_cast<std::uint8_t>(colour);
    }
    // Text in the screen's font (code page 437); returns the x after it.
    int text(int x, int y, const std::string& text, int colour) {
        for (unsigned char ch : text) {
            const auto& glyph = display::fontGlyphs[ch];
            for (int r = 0; r < glyphHeight; ++r)
                for (int b = 0; b < glyphWidth; ++b)
                    if (glyph[static_cast<std::size_t>(r)] & (0x80u >> b)) set(x + b, y + r, colour);
            x += glyphWidth;
        }
        return x;
    }
    void swatch(int x, int y, int colour) {
        for (int dy = 0; dy < swatchSize; ++dy)
            for (int dx = 0; dx < swatchSize; ++dx) {
                const bool edge = dx == 0 || dy == 0 || dx == swatchSize - 1 || dy == swatchSize - 1;
                set(x + dx, y + dy, edge && colour == 0 ? legendTextColour : colour);
            }
    }
};

std::string trimmed(const std::string& name) { return std::string(base::trimEnd(name, " ")); }

std::string number(double value, const char* format) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::vector<std::string> captionLines(const ResultRecord& record, const std::string& utc) {
    std::string stations;
    for (const ResultStation& station : record.stations) {
        if (!stations.empty()) stations += record.stations.size() == 2 ? " - " : ", ";
        stations += trimmed(station.name);
    }
    if (stations.empty()) stations = "no stations";
    std::string conditions = "Height " + number(record.heightKm, "%.0f") + " km   Field: " +
                             (record.exactField ? "WMM2025, epoch " + number(record.epoch, "%.2f") : std::string("dip table"));
    if (record.kIndex) conditions += "   K-index " + number(*record.kIndex, "%.0f");
    std::vector<std::string> lines = {"Quorvane   " + stations, conditions + "   " + utc};
    if (!record.forecastSlot.empty()) lines.push_back(record.forecastSlot);
    return lines;
}

// The legend: one swatch and its meaning for each kind of thing drawn.
std::vector<std::pair<int, std::string>> legendEntries(const ResultRecord& record) {
    std::vector<std::pair<int, std::string>> entries;
    if (!record.stations.empty()) entries.push_back({display::markerColour, "station"});
    bool close = false, near = false;
    for (const ResultMark& mark : record.marks) (mark.close ? close : near) = true;
    if (close) entries.push_back({display::red, std::string("FAI within 0.25") + display::degreeSign});
    if (near) entries.push_back({display::blue, std::string("FAI within 0.75") + display::degreeSign});
    std::set<std::pair<int, std::string>> seen;
    for (const ResultLocus& locus : record.loci) {
        std::string meaning;
        if (locus.kind == "isoflection") {
            const int angle = static_cast<int>(locus.angleDeg + 0.5f);
            meaning = angle == 90 ? std::string("locus 90") + display::degreeSign
                                  : "locus " + std::to_string(angle > 90 ? angle : 180 - angle) + "/" +
                                        std::to_string(angle > 90 ? 180 - angle : angle) + display::degreeSign;
        } else {
            meaning = "AU locus";
        }
        if (seen.insert({locus.colour, meaning}).second) entries.push_back({locus.colour, meaning});
    }
    if (!record.isoclinePoints.empty()) entries.push_back({record.isoclinePoints.front().colour, "isocline point"});
    for (const auto& shade : record.shading) entries.push_back(shade);
    return entries;
}

}  // namespace

IndexedPicture captionedPicture(const display::Screen& screen, int top, int bottom, const ResultRecord& record,
                                const std::string& utc) {
    IndexedPicture picture;
    picture.width = display::screenWidthPx;
    const int mapRows = bottom - top + 1;
    const int mapHeight = (mapRows * shownHeight + display::screenHeightPx / 2) / display::screenHeightPx;

    const std::vector<std::string> caption = captionLines(record, utc);
    const auto legend = legendEntries(record);
    // Legend entries flow across rows of the strip.
    std::vector<std::vector<std::pair<int, std::string>>> legendRows(1);
    int x = margin;
    for (const auto& entry : legend) {
        const int width = swatchSize + 6 + glyphWidth * static_cast<int>(entry.second.size()) + 16;
        if (x + width > picture.width - margin && !legendRows.back().empty()) {
            legendRows.emplace_back();
            x = margin;
        }
        legendRows.back().push_back(entry);
        x += width;
    }
    const int stripHeight = margin + lineHeight * static_cast<int>(caption.size() + legendRows.size()) + margin;
    picture.height = mapHeight + stripHeight;
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 0);

    Canvas canvas{picture};
    for (int y = 0; y < mapHeight; ++y) {
        const int source = top + y * display::screenHeightPx / shownHeight;
        for (int px = 0; px < picture.width; ++px) canvas.set(px, y, screen.pixel(px, source));
    }
    for (int px = 0; px < picture.width; ++px) canvas.set(px, mapHeight, legendTextColour);  // the strip's top edge
    int y = mapHeight + margin;
    for (const std::string& line : caption) {
        canvas.text(margin, y, line, captionColour);
        y += lineHeight;
    }
    for (const auto& row : legendRows) {
        x = margin;
        for (const auto& [colour, meaning] : row) {
            canvas.swatch(x, y + 2, colour);
            x = canvas.text(x + swatchSize + 6, y, meaning, legendTextColour) + 16;
        }
        y += lineHeight;
    }
    return picture;
}

}  // namespace formats
