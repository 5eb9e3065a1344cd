#include "features/Help.h"

#include "spaceweather/Time.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "map/Atlas.h"
#include "map/Frames.h"
#include "map/MapFile.h"
#include "map/Rasterise.h"
#include "kernel/DataFiles.h"
#include "display/PrintFormatted.h"
#include "ui/Page.h"

namespace features {

namespace {

constexpr int titleColour = 15;
constexpr int headingColour = 14;
constexpr int textColour = 7;
constexpr int keyColour = 15;
constexpr char swatch = '\xDB';  // a full block of code page 437
constexpr int secondColumn = 41;

void printAt(display::Screen& screen, int row, int col, int colour, std::string_view text) {
    display::setTextPosition(screen, row, col);
    display::setTextColor(screen, colour, 0);
    display::printText(screen, text);
}

// A block in `colour` followed by its meaning; the cursor stays behind it.
void legend(display::Screen& screen, int colour, std::string_view meaning) {
    display::setTextColor(screen, colour, 0);
    display::printText(screen, std::string_view(&swatch, 1));
    display::setTextColor(screen, textColour, 0);
    display::printText(screen, " ");
    display::printText(screen, meaning);
    display::printText(screen, "  ");
}

// The file name as found, shortened from the left to fit `width` columns.
std::string fitted(std::string name, std::size_t width) {
    if (name.size() > width) name = "..." + name.substr(name.size() - (width - 3));
    return name;
}

}  // namespace

void drawHelpPage(kernel::Program& program, const std::string& mapFile, const std::string& dipFile) {
    display::Screen& screen = program.screen();
    display::resetViewport(screen);
    display::resetWorldWindow(screen);
    display::clearScreen(screen);
    printAt(screen, 1, 34, titleColour, "Quorvane help");

    std::vector<const kernel::Feature*> keys;
    int legendRows = 0;
    for (const kernel::Feature& feature : program.features) {
        if (feature.helpKey != nullptr) keys.push_back(&feature);
        if (feature.legendKey != nullptr) legendRows += static_cast<int>(feature.legend.size());
    }
    const int keyRows = static_cast<int>((keys.size() + 1) / 2);
    // The page holds the title, the key list and the legend under their
    // headings, three rows on height and data files and the closing line;
    // blank rows between the parts only while they fit, and the key list's
    // heading goes first when even they do not.
    int spare = display::textRows - (1 + 1 + keyRows + 1 + legendRows + 3 + 1);
    const bool keysHeading = spare >= 0;
    if (!keysHeading) ++spare;
    const auto blank = [&spare] { return spare-- > 0 ? 1 : 0; };

    int row = 2 + blank();
    if (keysHeading) printAt(screen, row++, 1, headingColour, "Keys");
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const int r = row + static_cast<int>(k) % keyRows;
        const int col = static_cast<int>(k) < keyRows ? 2 : secondColumn;
        printAt(screen, r, col, keyColour, keys[k]->helpKey);
        printAt(screen, r, col + 5, textColour, keys[k]->helpText);
    }
    row += keyRows + blank();

    printAt(screen, row++, 1, headingColour, "Colours on the map");
    for (const kernel::Feature& feature : program.features) {
        if (feature.legendKey == nullptr) continue;
        bool first = true;
        for (const kernel::LegendRow& legendRow : feature.legend) {
            if (first) {
                printAt(screen, row, 2, keyColour, feature.legendKey);
                display::printText(screen, " ");
            } else {
                display::setTextPosition(screen, row, 5);
            }
            first = false;
            display::setTextColor(screen, textColour, 0);
            display::printText(screen, legendRow.text);
            if (legendRow.overLand) display::printText(screen, "over land: ");
            for (const kernel::LegendSwatch& swatch : legendRow.swatches) {
                const int shown = legendRow.overLand ? (swatch.colour & map::landColour) : swatch.colour;
                legend(screen, shown, swatch.meaning);
            }
            ++row;
        }
    }
    row += blank();

    printAt(screen, row, 1, headingColour, "Scattering height ");
    display::setTextColor(screen, textColour, 0);
    display::printFormatted(screen, "### km", {double(program.state.scatterGeometry.height)}, true);
    // The space-weather sources: what they gave, or how to name them.
    const kernel::Sky& sky = program.sky;
    std::string skyText;
    if (kernel::kpReadoutShown(sky)) skyText = kernel::kpReadout(sky) + "  ";
    if (sky.aurora) skyText += "oval " + spaceweather::formatUtc(sky.aurora->forecastTime);
    else if (sky.auroraSource) skyText += "oval --";
    if (skyText.empty()) skyText = "--kp, --aurora URL|FILE or quorvane.conf";
    printAt(screen, row, 27, headingColour, "Sky ");
    display::setTextColor(screen, textColour, 0);
    display::printText(screen, fitted(skyText, 50));
    ++row;
    printAt(screen, row, 1, headingColour, "Map       ");
    display::setTextColor(screen, textColour, 0);
    display::printText(screen, fitted(mapFile, 70));
    ++row;
    printAt(screen, row, 1, headingColour, "Dip table ");
    display::setTextColor(screen, textColour, 0);
    display::printText(screen, fitted(dipFile, 70));

    printAt(screen, 25, 28, titleColour, "Press any key to return.");
    display::setTextColor(screen, textColour, 0);
}

void showHelp(kernel::Program& program) {
    // The files as found now, full path, in the same folders the program reads them from.
    const auto found = [&program](const std::string& name) {
        const std::string onDisk = kernel::findDataFile(program.platform.dataFolders, name);
        if (onDisk.empty()) return name + " (not found)";
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(onDisk, error);
        return error ? onDisk : absolute.lexically_normal().string();
    };
    std::string mapFile = found(map::mapFileNameFor(program.platform.mapArgument));
    if (program.state.mapFromAtlas) {
        const map::MapRect& r = program.state.mapRect;
        mapFile = "frame " + std::to_string(r.top) + "," + std::to_string(r.bottom) + "," + std::to_string(r.left) +
                  "," + std::to_string(int(map::wrapLongitude(r.right))) + " of " + found(map::atlasFileName);
    }
    const std::string dipFile = found("magdipv2.dat");
    ui::KeptScreen keeper(program.screen());
    drawHelpPage(program, mapFile, dipFile);
    ui::waitForPageKey(program, helpFunctionKey);
}

kernel::Feature helpEntry() {
    return {
        .functionKey = helpFunctionKey,
        .menuLetters = "?Hh",
        .helpKey = "F9",
        .helpText = "this help (? or H at the menu)",
        .handler = showHelp,
        .usageKeys = "F9",
        .usageText = "help page (? or H at the menu)",
    };
}

}  // namespace features
