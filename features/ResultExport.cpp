#include "features/ResultExport.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "base/Files.h"
#include "display/Png.h"
#include "display/Screen.h"
#include "formats/Pcx.h"
#include "formats/ResultFiles.h"
#include "formats/ResultPicture.h"
#include "platform/Keys.h"
#include "ui/Menu.h"

namespace features {

namespace {

constexpr std::size_t shownNameChars = 40;

void say(kernel::Program& program, const std::string& message) {
    display::Screen& screen = program.screen();
    display::setTextPosition(screen, 20, 1);
    std::string line = message.substr(0, display::textColumns - 1);
    line.resize(display::textColumns - 1, ' ');
    display::printText(screen, line);
}

// The caption's date and time: now, or SOURCE_DATE_EPOCH (seconds since
// 1970) when set, so that a picture can be made again byte for byte.
std::string utcNow() {
    std::time_t now = std::time(nullptr);
    if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH"); fixed != nullptr && *fixed != '\0') {
        char* end = nullptr;
        const long long seconds = std::strtoll(fixed, &end, 10);
        if (*end == '\0' && seconds >= 0) now = static_cast<std::time_t>(seconds);
    }
    std::tm parts{};
    gmtime_r(&now, &parts);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M UTC", &parts);
    return buffer;
}

// Writes the captioned picture of the map; false with the reason in `error`.
bool writePicture(kernel::Program& program, const std::string& fileName, std::string& error) {
    kernel::ProgramState& state = program.state;
    const bool pointer = state.pointerShown && state.mousePresent;
    if (pointer) kernel::mouseHide(program);
    const formats::IndexedPicture picture = formats::captionedPicture(
        program.screen(), state.mapFrame.viewTop, state.mapFrame.viewBottom, state.results, utcNow());
    if (pointer) kernel::mouseShow(program);
    return display::writeIndexedPng(fileName, picture.width, picture.height, picture.pixels, error);
}

// The name a key's export is written under, as the message shows it: the
// file name, or the full path where the user may not know the working
// folder (started from the desktop menu), its start given up to "..." when
// too long for the row.
std::string shownByKey(const kernel::Program& program, const std::string& fileName) {
    if (!program.platform.fullPicturePaths) return fileName;
    std::error_code error;
    const std::string full = std::filesystem::absolute(fileName, error).string();
    if (error) return fileName;
    constexpr std::size_t room = display::textColumns - 1 - std::string_view("Exported ").size();
    return full.size() <= room ? full : "..." + full.substr(full.size() - (room - 3));
}

void exportByKey(kernel::Program& program, const char* extension) {
    const std::string fileName = formats::safePictureBaseName(program.state.pictureBaseName) + extension;
    exportResultsTo(program, fileName, shownByKey(program, fileName));
}

}  // namespace

void exportResultsTo(kernel::Program& program, const std::string& fileName) {
    exportResultsTo(program, fileName, base::printableExcerpt(fileName, shownNameChars));
}

void exportResultsTo(kernel::Program& program, const std::string& fileName, const std::string& shown) {
    kernel::ProgramState& state = program.state;
    auto fail = [&](const std::string& why) {
        state.exportFailure = shown + ": " + why;
        say(program, "Export: " + state.exportFailure);
    };
    const std::optional<formats::ResultFormat> format = formats::resultFormatOf(fileName);
    if (!format) return fail("unknown format (use .geojson, .kml, .csv or .png)");
    if (formats::nothingDrawn(state.results)) return fail("nothing drawn to export, no file written");
    if (*format == formats::ResultFormat::Png) {
        std::string error;
        if (!writePicture(program, fileName, error)) {
            const std::size_t colon = error.rfind(": ");
            return fail("not saved, " + (colon == std::string::npos ? error : error.substr(colon + 2)));
        }
        state.exportFailure.clear();
        say(program, "Exported " + shown);
        return;
    }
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
    // Nothing to save is no lost file here: the key only says so (the script
    // command, which names a file, counts it as one).
    if (formats::nothingDrawn(state.results)) {
        say(program, "Export: nothing drawn to export");
        return;
    }
    say(program, "Export as G: GeoJSON  K: KML  C: CSV  P: PNG picture  (Esc: cancel)");
    for (;;) {
        kernel::waitStep(program);
        const std::string key = kernel::pollKey(program);
        if (key.size() != 1) continue;
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
        const char* extension = letter == 'G' ? ".geojson" : letter == 'K' ? ".kml" : letter == 'C' ? ".csv"
                                : letter == 'P' ? ".png" : nullptr;
        if (key[0] == platform::escapeKey) {
            say(program, "");
            return;
        }
        if (extension == nullptr) continue;
        exportByKey(program, extension);
        return;
    }
}

void saveCaptionedPictureByKey(kernel::Program& program) {
    if (formats::nothingDrawn(program.state.results)) {
        say(program, "Export: nothing drawn to export");
        return;
    }
    exportByKey(program, ".png");
}

kernel::Feature resultExportEntry() {
    return {
        .menuLetters = "Ee",
        .helpKey = "E",
        .helpText = "export: GeoJSON, KML, CSV, PNG",
        .handler = exportResultsByKey,
        .scriptCommand = "export",
        .commandHandler = exportResultsTo,
        .usageKeys = "E",
        .usageText = "export what is drawn: G GeoJSON, K KML, C CSV, P captioned PNG",
    };
}

kernel::Feature captionedPictureEntry() {
    // In the browser the page keeps Ctrl+S for its own Save PNG.
    return {
        .menuLetters = "\x13",
        .helpKey = "^S",
        .helpText = "save the captioned PNG (E, P)",
        .handler = saveCaptionedPictureByKey,
        .usageKeys = "Ctrl+S",
        .usageText = "save the captioned PNG (as E, P)",
    };
}

}  // namespace features
