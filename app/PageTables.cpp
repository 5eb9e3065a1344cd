#include "app/PageTables.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "formats/ExportFormats.h"
#include "map/Frames.h"

namespace app {

namespace {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

}  // namespace

std::string pageTables() {
    std::string regions;
    for (const map::NamedRegion& region : map::namedRegions())
        regions += (regions.empty() ? "[" : ", [") + jsonString(region.name) + ", " + jsonString(region.title) + "]";
    std::string types;
    for (const formats::ExportFormat& format : formats::exportFormats())
        types += (types.empty() ? "" : ", ") + jsonString(format.extension) + ": " + jsonString(format.mimeType);
    return "{\"regions\": [" + regions + "], \"fileTypes\": {" + types + "}}";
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
