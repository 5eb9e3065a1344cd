/*
 * Draws the full-screen help page from a fixed key list, colour legends, the current scattering
 * height and the data files as found on disk, then holds it until input arrives. showHelp looks
 * the files up first, then takes a copy of the whole screen in a ScreenKeeper before drawing, so
 * the copy goes back whether the page ends by a key, by a function key or by an EndProgram thrown
 * out of the wait loop. The page never changes program state.
 */
#include "shell/Help.h"

#include <filesystem>
#include <string_view>

#include "map/MapFile.h"
#include "platform/Format.h"

namespace shell {

namespace {

constexpr int titleColour = 15;
constexpr int headingColour = 14;
constexpr int textColour = 7;
constexpr int keyColour = 15;
constexpr char swatch = '\xDB';  // a full block of code page 437
// Only F9 is taken off the queue when it ends the page; any other function key stays queued for
// the caller to act on.
constexpr int helpFunctionKey = 9;
// Column of the key list's right half; each key's description starts five columns after its key.
constexpr int secondColumn = 41;

void printAt(platform::Screen& screen, int row, int col, int colour, std::string_view text) {
    platform::setTextPosition(screen, row, col);
    platform::setTextColor(screen, colour, 0);
    platform::printText(screen, text);
}

// A block in `colour` followed by its meaning; the cursor stays behind it.
void legend(platform::Screen& screen, int colour, std::string_view meaning) {
    platform::setTextColor(screen, colour, 0);
    platform::printText(screen, std::string_view(&swatch, 1));
    platform::setTextColor(screen, textColour, 0);
    platform::printText(screen, " ");
    platform::printText(screen, meaning);
    platform::printText(screen, "  ");
}

// The file name as found, shortened from the left to fit `width` columns.
std::string fitted(std::string name, std::size_t width) {
    // Keeps the last width - 3 characters behind "...": an 80-character path at width 70 becomes
    // "..." plus its last 67 characters, exactly 70.
    if (name.size() > width) name = "..." + name.substr(name.size() - (width - 3));
    return name;
}

// The screen as it was when the help page came up; put back however the page ends.
struct ScreenKeeper {
    platform::Screen& screen;
    platform::Screen kept;
    // The whole Screen is copied here, before the help page draws anything.
    explicit ScreenKeeper(platform::Screen& s) : screen(s), kept(s) {}
    ~ScreenKeeper() {
        // The generation is read before the assignment because restoring the copy would put back
        // the old, smaller value.
        const std::uint64_t generation = screen.generation;
        screen = kept;
        // Newer than the help page, so that a front end shows it again.
        screen.generation = generation + 1;
    }
    // Copying is disabled so that exactly one destructor restores the screen.
    ScreenKeeper(const ScreenKeeper&) = delete;
    ScreenKeeper& operator=(const ScreenKeeper&) = delete;
};

}  // namespace

const std::vector<HelpKey>& helpKeys() {
    // Built once on the first call and shared by every later one.
    static const std::vector<HelpKey> keys = {
        {"F1", "isoflection loci of a scatterer"},
        {"F2", "FAI path of two stations"},
        {"F3", "AU maximum working area"},
        {"F4", "AU southern boundary at a K-index"},
        {"F5", "clear the map"},
        {"F6", "save the map as a PCX picture"},
        {"F7", "set your own location"},
        {"F8", "scattering height 110,120,90,100"},
        {"F9", "this help (? or H at the menu)"},
        {"F10", "stop an analysis; at the menu, end"},
        {"Q", "end the program (at the menu)"},
        {"K", "typed grid squares or mouse clicks"},
        {"M", "field model: dip table or WMM"},
        {"F11", "window: full screen on and off"},
    };
    return keys;
}

void drawHelpPage(Program& program, const std::string& mapFile, const std::string& dipFile) {
    platform::Screen& screen = program.screen();
    platform::resetViewport(screen);
    platform::resetWorldWindow(screen);
    platform::clearScreen(screen);
    printAt(screen, 1, 34, titleColour, "Quorvane help");

    int row = 3;
    printAt(screen, row++, 1, headingColour, "Keys");
    const std::vector<HelpKey>& keys = helpKeys();
    // Half the keys rounded up: 14 keys give 7 rows, entries 0 to 6 in column 2 and 7 to 13 in
    // column 41 on the same rows (k % 7); with 15 keys the left column would take 8.
    const int keyRows = static_cast<int>((keys.size() + 1) / 2);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const int r = row + static_cast<int>(k) % keyRows;
        const int col = static_cast<int>(k) < keyRows ? 2 : secondColumn;
        printAt(screen, r, col, keyColour, keys[k].key);
        printAt(screen, r, col + 5, textColour, keys[k].what);
    }
    // Past the key rows, with one blank row before the next heading.
    row += keyRows + 1;

    printAt(screen, row++, 1, headingColour, "Colours on the map");
    printAt(screen, row, 2, keyColour, "F2 ");
    // Each legend leaves the cursor after its text, so consecutive calls share one line.
    legend(screen, 4, "reflection condition within 0.25\xF8");
    legend(screen, 1, "within 0.75\xF8");
    ++row;
    printAt(screen, row, 2, keyColour, "F1 ");
    platform::setTextColor(screen, textColour, 0);
    platform::printText(screen, "loci of equal field angle: 90\xF8 black, and the pairs");
    ++row;
    platform::setTextPosition(screen, row, 5);
    const char* const pairs[] = {"92/88", "94/86", "96/84", "98/82", "100/80", "102/78"};
    // Colours 1 to 6 label the six angle pairs in order.
    for (int k = 0; k < 6; ++k) legend(screen, k + 1, pairs[k]);
    ++row;
    platform::setTextPosition(screen, row, 5);
    legend(screen, 15, "partners of your own location (F7)");
    ++row;
    printAt(screen, row, 2, keyColour, "F3 ");
    legend(screen, 11, "isocline points in range");
    legend(screen, 1, "loci below 71\xF8 of dip");
    legend(screen, 5, "from 71\xF8");
    ++row;
    printAt(screen, row, 2, keyColour, "F4 ");
    legend(screen, 11, "isocline points in range");
    legend(screen, 5, "loci of the K-index boundary");
    row += 2;

    printAt(screen, row, 1, headingColour, "Scattering height ");
    platform::setTextColor(screen, textColour, 0);
    platform::printFormatted(screen, "### km", {double(program.state.scatterGeometry.height)}, true);
    ++row;
    printAt(screen, row, 1, headingColour, "Map       ");
    platform::setTextColor(screen, textColour, 0);
    platform::printText(screen, fitted(mapFile, 70));
    ++row;
    printAt(screen, row, 1, headingColour, "Dip table ");
    platform::setTextColor(screen, textColour, 0);
    platform::printText(screen, fitted(dipFile, 70));

    printAt(screen, 25, 28, titleColour, "Press any key to return.");
    platform::setTextColor(screen, textColour, 0);
}

void showHelp(Program& program) {
    // The files as found now, with their folder: the program reads them from its current one.
    const auto found = [](const std::string& name) {
        const std::string onDisk = map::findFileIgnoringCase(name);
        if (onDisk.empty()) return name + " (not found)";
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(onDisk, error);
        return error ? onDisk : absolute.lexically_normal().string();
    };
    const std::string mapFile = found(map::mapFileName(platform::commandTail(program.io)));
    const std::string dipFile = found("magdipv2.dat");
    // Made after the file lookups and before drawing, so its destructor restores the screen on
    // return and on every throw below.
    ScreenKeeper keeper(program.screen());
    drawHelpPage(program, mapFile, dipFile);
    platform::InputQueue& input = program.io.input;
    for (;;) {
        program.io.pump();
        if (input.quitRequested) throw EndProgram{0};
        // An ordinary key is checked before function keys and is consumed; the page ends either
        // way.
        if (!input.keys.empty()) {
            input.keys.pop_front();
            return;
        }
        if (!input.functionKeys.empty()) {
            if (input.functionKeys.front() == helpFunctionKey) input.functionKeys.pop_front();
            return;
        }
        // Input closed ends the program; the keeper still restores the screen while unwinding.
        if (!program.io.waitForInput()) throw EndProgram{0};
    }
}

}  // namespace shell
