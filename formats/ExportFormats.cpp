#include "formats/ExportFormats.h"

#include <cctype>

#include "formats/ResultFiles.h"

namespace formats {

namespace {

// In the order E's prompt and help line give them.
constexpr ExportFormat formatTable[] = {
    {"geojson", "json", 'G', "GeoJSON", "GeoJSON", "application/geo+json", resultGeoJson},
    {"kml", nullptr, 'K', "KML", "KML", "application/vnd.google-earth.kml+xml", resultKml},
    {"csv", nullptr, 'C', "CSV", "CSV", "text/csv", resultCsv},
    {"png", nullptr, 'P', "PNG", "PNG picture", "image/png", nullptr},
};

std::string lowered(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

}  // namespace

std::span<const ExportFormat> exportFormats() { return formatTable; }

const ExportFormat* exportFormatOf(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    const std::string extension = lowered(fileName.substr(dot + 1));
    for (const ExportFormat& format : formatTable) {
        if (extension == format.extension) return &format;
        if (format.otherExtension != nullptr && extension == format.otherExtension) return &format;
    }
    return nullptr;
}

const ExportFormat* exportFormatOfKey(char key) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    for (const ExportFormat& format : formatTable)
        if (upper == format.key) return &format;
    return nullptr;
}

}  // namespace formats
