#include "features/ResultExport.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "base/Files.h"
#include "base/KeyValueText.h"
#include "display/Png.h"
#include "display/Screen.h"
#include "formats/ExportFormats.h"
#include "formats/Pcx.h"
#include "formats/ResultFiles.h"
#include "formats/ResultPicture.h"
#include "kernel/Sky.h"
#include "kernel/SpotLayer.h"
#include "platform/Keys.h"
#include "spotgeo/PlacedFiles.h"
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

// What an export writes: what the analyses drew, and the spots the spot
// layer shows while it is shown.
formats::ResultRecord exportedRecord(const kernel::Program& program) {
    formats::ResultRecord record = program.state.results;
    const kernel::SpotLayer& layer = program.spotLayer;
    if (layer.shown)
        for (const kernel::ShownSpot& shown : kernel::shownSpots(layer, kernel::skyNow(program.sky)))
            record.spots.push_back(spotgeo::spotRecordOf(*shown.spot, *shown.placed));
    return record;
}

// Nothing drawn and no spot shown.
bool nothingToExport(const kernel::Program& program) {
    const kernel::SpotLayer& layer = program.spotLayer;
    return formats::nothingDrawn(program.state.results) &&
           (!layer.shown || kernel::shownSpots(layer, kernel::skyNow(program.sky)).empty());
}

// Writes the captioned picture of the map with `record`'s caption and
// legend; false with the reason in `error`.
bool writePicture(kernel::Program& program, formats::ResultRecord record, const std::string& fileName, std::string& error) {
    kernel::ProgramState& state = program.state;
    const bool pointer = state.pointerShown && state.mousePresent;
    if (pointer) kernel::mouseHide(program);
    record.forecastSlot = kernel::slotCaption(program.sky);
    const formats::IndexedPicture picture = formats::captionedPicture(
        program.screen(), state.mapFrame.viewTop, state.mapFrame.viewBottom, record, utcNow());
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

// The first of NAME.EXT, NAME-2.EXT, ... that names nothing yet; empty
// when every one up to the last tried does.
std::string unusedFileName(const std::string& name, const std::string& extension) {
    constexpr int lastTried = 999;
    std::string fileName = name + "." + extension;
    for (int n = 2; base::pathExists(fileName); ++n) {
        if (n > lastTried) return {};
        fileName = name + "-" + std::to_string(n) + "." + extension;
    }
    return fileName;
}

void exportByKey(kernel::Program& program, const formats::ExportFormat& format) {
    kernel::ProgramState& state = program.state;
    const std::string name = formats::safePictureBaseName(
        state.exportBaseName.empty() ? state.pictureBaseName : state.exportBaseName);
    const std::string fileName = unusedFileName(name, format.extension);
    if (fileName.empty()) {
        state.exportFailure = name + "." + format.extension + ": not saved, every numbered name is taken";
        say(program, "Export: " + state.exportFailure);
        return;
    }
    exportResultsTo(program, fileName, shownByKey(program, fileName));
}

// ".geojson, .kml, .csv or .png"
std::string extensionsOffered() {
    const std::span<const formats::ExportFormat> table = formats::exportFormats();
    std::string out;
    for (std::size_t k = 0; k < table.size(); ++k)
        out += std::string(k == 0 ? "" : k + 1 == table.size() ? " or " : ", ") + "." + table[k].extension;
    return out;
}

// "Export as G: GeoJSON  K: KML  ...  (Esc: cancel)"
std::string keyPrompt() {
    std::string out = "Export as ";
    for (const formats::ExportFormat& format : formats::exportFormats())
        out += std::string(1, format.key) + ": " + format.label + "  ";
    return out + "(Esc: cancel)";
}

// The captioned picture: the row without an encoder.
const formats::ExportFormat& captionedPicture() {
    for (const formats::ExportFormat& format : formats::exportFormats())
        if (format.encode == nullptr) return format;
    std::abort();
}

}  // namespace

const char* exportHelpLine() {
    static const std::string line = [] {
        std::string out = "export: ";
        for (const formats::ExportFormat& format : formats::exportFormats())
            out += std::string(out.size() == 8 ? "" : ", ") + format.name;
        return out;
    }();
    return line.c_str();
}

const char* exportUsageLine() {
    static const std::string line = [] {
        std::string out = "export what is drawn:";
        for (const formats::ExportFormat& format : formats::exportFormats())
            out += std::string(out.back() == ':' ? " " : ", ") + format.key + " " + format.label;
        return out;
    }();
    return line.c_str();
}

void nameExports(kernel::ProgramState& state, std::initializer_list<std::string_view> parts) {
    std::string name;
    for (std::string_view part : parts) {
        const std::string_view kept = base::trim(part, " ");
        if (kept.empty()) continue;
        name += kept;
    }
    state.exportBaseName = name;
}

void exportResultsTo(kernel::Program& program, const std::string& fileName) {
    exportResultsTo(program, fileName, base::printableExcerpt(fileName, shownNameChars));
}

void exportResultsTo(kernel::Program& program, const std::string& fileName, const std::string& shown) {
    kernel::ProgramState& state = program.state;
    auto fail = [&](const std::string& why) {
        state.exportFailure = shown + ": " + why;
        say(program, "Export: " + state.exportFailure);
    };
    const formats::ExportFormat* format = formats::exportFormatOf(fileName);
    if (format == nullptr) return fail("unknown format (use " + extensionsOffered() + ")");
    const formats::ResultRecord record = exportedRecord(program);
    if (formats::nothingDrawn(record)) return fail("nothing drawn to export, no file written");
    if (format->encode == nullptr) {
        std::string error;
        if (!writePicture(program, record, fileName, error)) {
            const std::size_t colon = error.rfind(": ");
            return fail("not saved, " + (colon == std::string::npos ? error : error.substr(colon + 2)));
        }
        state.exportFailure.clear();
        state.drawnSinceSaved = false;
        say(program, "Exported " + shown);
        return;
    }
    const std::string bytes = format->encode(record);
    const int error = base::writeOutputFile(fileName, base::OnFailure::RemovePartial,
                                            [&bytes](int fd) { return base::writeAll(fd, bytes.data(), bytes.size()); });
    if (error != 0) return fail("not saved, " + base::writeErrorText(error));
    state.exportFailure.clear();
    state.drawnSinceSaved = false;
    say(program, "Exported " + shown);
}

void exportResultsByKey(kernel::Program& program) {
    // Nothing to save is no lost file here: the key only says so (the script
    // command, which names a file, counts it as one).
    if (nothingToExport(program)) {
        say(program, "Export: nothing drawn to export");
        return;
    }
    say(program, keyPrompt());
    for (;;) {
        kernel::waitStep(program);
        const std::string key = kernel::pollKey(program);
        if (key.size() != 1) continue;
        if (key[0] == platform::escapeKey) {
            say(program, "");
            return;
        }
        const formats::ExportFormat* format = formats::exportFormatOfKey(key[0]);
        if (format == nullptr) continue;
        exportByKey(program, *format);
        return;
    }
}

void saveCaptionedPictureByKey(kernel::Program& program) {
    if (nothingToExport(program)) {
        say(program, "Export: nothing drawn to export");
        return;
    }
    exportByKey(program, captionedPicture());
}

kernel::Feature resultExportEntry() {
    return {
        .menuLetters = "Ee",
        .helpKey = "E",
        .helpText = exportHelpLine(),
        .handler = exportResultsByKey,
        .scriptCommand = "export",
        .commandHandler = exportResultsTo,
        .usageKeys = "E",
        .usageText = exportUsageLine(),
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
