#include "app/PageTables.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/FeatureTable.h"
#include "formats/ExportFormats.h"
#include "map/Frames.h"
#include "platform/Keys.h"
#include "platform/web/BrowserKeys.h"

namespace app {

namespace {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        if (static_cast<unsigned char>(ch) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(ch)));
            out += escaped;
            continue;
        }
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

// The key the program receives as `text` (a key without a character), by
// the browser's name, unless the browser keeps it.
std::optional<OnScreenKey> namedOnScreenKey(const std::string& text, const std::string& title) {
    const std::optional<platform::web::BrowserKey> key = platform::web::browserKeyOf(text);
    if (!key || platform::keptByBrowser.keeps(key->key)) return std::nullopt;
    return OnScreenKey{std::string(key->name), std::string(key->label), title};
}

std::optional<OnScreenKey> featureKey(const kernel::Feature& feature) {
    const std::string title = feature.usageText[0] != '\0' ? feature.usageText : feature.helpText;
    if (feature.functionKey > 0 && !platform::keptByBrowser.keeps(feature.functionKey)) {
        const std::string name = "F" + std::to_string(feature.functionKey);
        return OnScreenKey{name, name, title};
    }
    if (!feature.menuLetters.empty() && platform::isTypedCharacter(static_cast<unsigned char>(feature.menuLetters[0]))) {
        // A letter as a keyboard types it without Shift, labelled as printed on the key.
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(feature.menuLetters[0])));
        // The minus sign reads better on a key than the hyphen it types.
        const std::string label = letter == '-' ? "\u2212" : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
        return OnScreenKey{std::string(1, letter), label, title};
    }
    if (!feature.menuScanCodes.empty()) return namedOnScreenKey(std::string{'\0', feature.menuScanCodes[0]}, title);
    return std::nullopt;
}

}  // namespace

std::string pageTables() {
    std::string regions;
    for (const map::NamedRegion& region : map::namedRegions())
        regions += (regions.empty() ? "[" : ", [") + jsonString(region.name) + ", " + jsonString(region.title) + "]";
    std::string types;
    for (const formats::ExportFormat& format : formats::exportFormats())
        types += (types.empty() ? "" : ", ") + jsonString(format.extension) + ": " + jsonString(format.mimeType);
    std::string keys;
    for (const OnScreenKey& key : onScreenKeys())
        keys += (keys.empty() ? "[" : ", [") + jsonString(key.key) + ", " + jsonString(key.label) + ", " + jsonString(key.title) + "]";
    return "{\"regions\": [" + regions + "], \"fileTypes\": {" + types + "}, \"keys\": [" + keys + "]}";
}

std::vector<OnScreenKey> onScreenKeys() {
    std::vector<OnScreenKey> out;
    for (const kernel::Feature& feature : featureTable()) {
        if (std::optional<OnScreenKey> key = featureKey(feature)) out.push_back(*key);
    }
    for (const auto& [named, title] : {std::pair{platform::NamedKey::Escape, "cancel a pick or a typed entry"},
                                       std::pair{platform::NamedKey::Enter, "end a typed entry"}}) {
        if (std::optional<OnScreenKey> key = namedOnScreenKey(platform::keyText(named), title)) out.push_back(*key);
    }
    return out;
}

std::vector<std::string> exportFileExtensions() {
    std::vector<std::string> out;
    for (const formats::ExportFormat& format : formats::exportFormats()) out.push_back(std::string(".") + format.extension);
    return out;
}

}  // namespace app

#ifdef __EMSCRIPTEN__
// Called by the page (web/page.js) once the program has loaded.
extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_page_tables() {
    static const std::string tables = app::pageTables();
    return tables.c_str();
}
#endif
