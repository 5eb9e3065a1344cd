// Runs the whole program in-process on the headless front end, in a folder of
// the test's choice, and keeps what the run left behind for the assertions.
#pragma once

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <tuple>
#include <string>
#include <unistd.h>
#include <vector>

#include "map/MapFile.h"
#include "display/Screen.h"
#include "platform/headless/ScriptPlatform.h"
#include "kernel/Program.h"
#include "app/StartUp.h"
#include "FixedDate.h"
#include "Scratch.h"

namespace testsupport {

struct RunResult {
    int status = -1;
    display::Screen screen;
    int beeps = 0;
    std::vector<std::string> notices;  // the desktop notices' summaries
    bool pointerVisible = false;
    kernel::ProgramState state;
    std::string parseError;

    std::string row(int r) const { return display::textRow(screen, r); }
    // Text of `length` cells from (row, col), both 1-based.
    std::string text(int r, int col, int length) const { return row(r).substr(col - 1, length); }
    std::uint8_t pixel(int x, int y) const { return screen.pixel(x, y); }
};

// Changes into `dir` for the lifetime of the object.
class InDirectory {
public:
    explicit InDirectory(const std::filesystem::path& dir) : previous(std::filesystem::current_path()) {
        outsideSourceTree(dir);
        std::filesystem::current_path(dir);
    }
    ~InDirectory() { std::filesystem::current_path(previous); }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::filesystem::path previous;
};

struct RunOptions {
    std::string mapName;
    bool mouse = true;
    float clockStep = 0;
    kernel::FieldRequest field = fixedField();  // --field and --epoch (a fixed date unless a test names one)
    // Run on the program before it starts and after it has ended (while it
    // still exists): e.g. a rotator set up, and read back.
    std::function<void(kernel::Program&)> before, after;
    kernel::MapRequest map;      // --frame, --centre, a region: a map made from the atlas
};

inline RunResult runScript(const std::string& script, const std::filesystem::path& dir, RunOptions options = {}) {
    RunResult result;
    platform::ScriptParseResult parsed = platform::parseScript(script, "test-script");
    if (!parsed.error.empty()) {
        result.parseError = parsed.error;
        return result;
    }
    if (!outsideSourceTree(dir)) return result;
    InDirectory in(dir);
    platform::ScriptPlatform io(parsed.commands, platform::ScriptOptions{options.mouse, options.clockStep});
    io.mapArgument = options.mapName;
    kernel::Program program(io, options.field);
    if (options.before) options.before(program);
    program.mapRequest = options.map;
    result.status = app::runProgram(program);
    if (options.after) options.after(program);
    result.screen = io.screen;
    result.beeps = io.beeps();
    result.notices = io.notices();
    result.pointerVisible = io.pointerVisible();
    result.state = program.state;
    return result;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// --- Small map files made in the test ------------------------------------

inline void appendRecord(std::vector<std::uint8_t>& bytes, std::uint8_t tag, std::int16_t value) {
    const auto word = static_cast<std::uint16_t>(value);
    bytes.push_back(tag);
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
}

// The planar image of a width x height picture whose colour at (x, y) is colourAt(x, y).
template <typename ColourAt>
std::vector<std::uint16_t> planarWords(int width, int height, ColourAt colourAt) {
    const int perPlane = (width + 7) / 8;
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(width & 0xFF), static_cast<std::uint8_t>(width >> 8),
                                       static_cast<std::uint8_t>(height & 0xFF), static_cast<std::uint8_t>(height >> 8)};
    for (int y = 0; y < height; ++y) {
        for (int plane = 0; plane < 4; ++plane) {
            for (int b = 0; b < perPlane; ++b) {
                std::uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = b * 8 + bit;
                    if (x < width && ((colourAt(x, y) >> plane) & 1)) byte |= static_cast<std::uint8_t>(0x80 >> bit);
                }
                bytes.push_back(byte);
            }
        }
    }
    if (bytes.size() % 2) bytes.push_back(0);
    std::vector<std::uint16_t> words;
    for (std::size_t k = 0; k < bytes.size(); k += 2) words.push_back(static_cast<std::uint16_t>(bytes[k] | (bytes[k + 1] << 8)));
    return words;
}

// Run-length records of words (counts up to 255).
inline std::vector<std::pair<std::uint8_t, std::int16_t>> runsOf(const std::vector<std::uint16_t>& words) {
    std::vector<std::pair<std::uint8_t, std::int16_t>> runs;
    for (std::size_t k = 0; k < words.size();) {
        std::size_t n = 1;
        while (k + n < words.size() && words[k + n] == words[k] && n < 255) ++n;
        runs.emplace_back(static_cast<std::uint8_t>(n), static_cast<std::int16_t>(words[k]));
        k += n;
    }
    return runs;
}

// A whole map file for the given edges; colourAt(x, y) over the 600 x 249 map.
template <typename ColourAt>
std::vector<std::uint8_t> mapFileBytes(int top, int bottom, int left, int right, ColourAt colourAt) {
    auto upper = runsOf(planarWords(600, 215, [&](int x, int y) { return colourAt(x, y); }));
    auto lower = runsOf(planarWords(600, 34, [&](int x, int y) { return colourAt(x, y + 215); }));
    std::vector<std::uint8_t> bytes;
    appendRecord(bytes, '9', static_cast<std::int16_t>(top));
    appendRecord(bytes, 0, static_cast<std::int16_t>(bottom));
    appendRecord(bytes, 0, static_cast<std::int16_t>(left));
    appendRecord(bytes, 0, static_cast<std::int16_t>(right));
    appendRecord(bytes, 0, static_cast<std::int16_t>(upper.size()));
    appendRecord(bytes, 0, static_cast<std::int16_t>(lower.size()));
    for (auto [count, word] : upper) appendRecord(bytes, count, word);
    for (auto [count, word] : lower) appendRecord(bytes, count, word);
    return bytes;
}

// The North America frame with land (colour 7) west of 100 W and sea east of it.
inline std::vector<std::uint8_t> simpleMapFile() {
    return mapFileBytes(70, 10, -130, -60, [](int x, int) { return x < 257 ? 7 : 0; });
}

// A dip table whose dip rises evenly with latitude: 30 degrees at 10 N, 1 degree a degree.
inline std::vector<std::uint8_t> simpleDipFile() {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 56; ++i) {
        for (int j = 0; j < 81; ++j) {
            const auto value = static_cast<std::uint16_t>((30 + i) * 300);
            bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        }
    }
    return bytes;
}

// A folder with map.esp and magdipv2.dat made in the test.
inline std::filesystem::path makeDataDir(const std::string& name) {
    const auto dir = makeTempDir(name);
    writeFile(dir / "map.esp", simpleMapFile());
    writeFile(dir / "magdipv2.dat", simpleDipFile());
    return dir;
}

}  // namespace testsupport

namespace testsupport {

using Mark = std::tuple<int, int, int>;  // x, y, colour

// The pixels of the map rectangle that differ from the bare map's.
inline std::set<Mark> changes(const RunResult& run, const RunResult& bare) {
    std::set<Mark> marks;
    for (int y = 14; y <= 262; ++y)
        for (int x = 20; x <= 619; ++x)
            if (run.pixel(x, y) != bare.pixel(x, y)) marks.insert({x, y, run.pixel(x, y)});
    return marks;
}

inline std::set<Mark> withColour(const std::set<Mark>& marks, int colour) {
    std::set<Mark> out;
    for (const Mark& m : marks)
        if (std::get<2>(m) == colour) out.insert(m);
    return out;
}

}  // namespace testsupport
