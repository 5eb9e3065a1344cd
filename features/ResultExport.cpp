#include "features/ResultExport.h"

#include <cctype>

#include "base/Files.h"
#include "display/Screen.h"
#include "formats/Pcx.h"
#include "formats/ResultFiles.h"
#include "ui/Menu.h"

namespace features {

namespace {

constexpr char escapeKey = '\x1b';
constexpr std::size_t shownNameChars = 40;

void say(kernel::Program& program, const std::string& message) {
    display::Screen& screen = program.screen();
    display::setTextPosition(screen, 20, 1);
    std::string line = message.substr(0, display::textColumns - 1);
    line.resize(display::textColumns - 1, ' ');
    display::printText(screen, line);
}

}  // namespace

void exportResultsTo(kernel::Program& program, const std::string& fileName) {
    kernel::ProgramState& state = program.state;
    const std::string shown = base::printableExcerpt(fileName, shownNameChars);
    auto fail = [&](const std::string& why) {
        state.exportFailure = shown + ": " + why;
        say(program, "Export: " + state.exportFailure);
    };
    const std::optional<formats::ResultFormat> format = formats::resultFormatOf(fileName);
    if (!format) return fail("unknown format (use .geojson, .kml or .csv)");
    if (*format == formats::ResultFormat::Png) return fail("PNG export is not available");
    if (formats::nothingDrawn(state.results)) return fail("nothing drawn to export, no file written");
    std::string bytes;
    switch (*format) {
    case formats::ResultFormat::GeoJson: bytes = formats::resultGeoJson(state.results); break;
    case formats::ResultFormat::Kml: bytes = formats::resultKml(state.results); break;
    default: bytes = formats::resultCsv(state.results); break;
    }
    const int error = base::writeOutputFile(fileName, base::OnFailure::RemovePartial,
                                            [&bytes](int fd) { return base::writeAll(fd, bytes.data(), bytes.size()); });
    if (error != 0) return fail("not saved, " + base::writeErrorText(error));
    state.exportFailure.clear();
    say(program, "Exported " + shown);
}

void exportResultsByKey(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    say(program, "Export as G: GeoJSON  K: KML  C: CSV  (Esc: cancel)");
    for (;;) {
        kernel::waitStep(program);
        const std::string key = kernel::pollKey(program);
        if (key.size() != 1) continue;
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
        const char* extension = letter == 'G' ? ".geojson" : letter == 'K' ? ".kml" : letter == 'C' ? ".csv" : nullptr;
        if (key[0] == escapeKey) {
            say(program, "");
            return;
        }
        if (extension == nullptr) continue;
        exportResultsTo(program, formats::safePictureBaseName(state.pictureBaseName) + extension);
        return;
    }
}

}  // namespace features
