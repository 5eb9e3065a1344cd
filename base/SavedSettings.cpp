#include "base/SavedSettings.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "base/KeyValueText.h"

namespace base {

namespace {

constexpr int smallestWindow = 320;
constexpr int largestWindow = 16384;
constexpr std::size_t longestName = 4096;

std::optional<float> number(std::string_view text, double low, double high) {
    const std::string copy(text);
    if (copy.empty() || copy.size() > 40) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value) || value < low || value > high) return std::nullopt;
    return static_cast<float>(value);
}

std::optional<int> whole(std::string_view text, int low, int high) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    const int value = std::atoi(std::string(text).c_str());
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Two numbers apart by spaces.
bool pair(std::string_view text, std::string_view& first, std::string_view& second) {
    const std::size_t space = text.find_first_of(" \t");
    if (space == std::string_view::npos) return false;
    first = text.substr(0, space);
    second = trim(text.substr(space), lineBlanks);
    return !second.empty() && second.find_first_of(" \t") == std::string_view::npos;
}

std::optional<bool> choice(std::string_view text, std::string_view yes, std::string_view no) {
    if (text == yes) return true;
    if (text == no) return false;
    return std::nullopt;
}

bool printableName(std::string_view text) {
    if (text.empty() || text.size() > longestName) return false;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

}  // namespace

SavedSettingsRead parseSavedSettings(std::string_view text) {
    SavedSettingsRead read;
    if (text.size() > savedSettingsMaxBytes) {
        read.error = "longer than " + std::to_string(savedSettingsMaxBytes / 1024) + " KiB";
        return read;
    }
    SavedSettings& s = read.settings;
    std::set<std::string> seen;
    for (const KeyValueLine& line : keyValueLines(text, lineBlanks)) {
        auto damaged = [&](const std::string& why) {
            read.error = "line " + std::to_string(line.lineNumber) + ": " + why;
            read.settings = {};
            return read;
        };
        if (!line.isPair) return damaged("not \"key = value\"");
        const std::string key(line.key);
        const std::string_view value = line.value;
        for (char c : key) {
            if (!std::islower(static_cast<unsigned char>(c)) && c != '-') return damaged("not \"key = value\"");
        }
        if (!seen.insert(key).second) return damaged(key + " is given twice");
        if (key == "location") {
            std::string_view a, b;
            std::optional<float> latitude, longitude;
            if (pair(value, a, b)) {
                latitude = number(a, -90, 90);
                longitude = number(b, -180, 180);
            }
            if (!latitude || !longitude) return damaged("location takes a latitude and a longitude in degrees");
            s.latitude = latitude;
            s.longitude = longitude;
        } else if (key == "height") {
            const std::optional<int> height = whole(value, 90, 120);
            if (!height || *height % 10 != 0) return damaged("height takes 90, 100, 110 or 120");
            s.heightKm = height;
        } else if (key == "field") {
            s.exactField = choice(value, "exact", "table");
            if (!s.exactField) return damaged("field takes table or exact");
        } else if (key == "entry") {
            s.keyboardEntry = choice(value, "keyboard", "mouse");
            if (!s.keyboardEntry) return damaged("entry takes keyboard or mouse");
        } else if (key == "live") {
            s.liveMode = choice(value, "on", "off");
            if (!s.liveMode) return damaged("live takes on or off");
        } else if (key == "map" || key == "frame" || key == "centre" || key == "span" || key == "region") {
            if (!printableName(value)) return damaged(key + " takes a name of printable characters");
            (key == "map" ? s.map : key == "frame" ? s.frame : key == "centre" ? s.centre : key == "span" ? s.span
                                                                                                  : s.region) =
                std::string(value);
        } else if (key == "window") {
            std::string_view a, b;
            std::optional<int> width, height;
            if (pair(value, a, b)) {
                width = whole(a, smallestWindow, largestWindow);
                height = whole(b, smallestWindow / 2, largestWindow);
            }
            if (!width || !height) return damaged("window takes a width and a height in pixels");
            s.windowWidth = width;
            s.windowHeight = height;
        } else if (key == "azimuthal") {
            s.azimuthalRadiusKm = whole(value, 500, 20000);
            if (!s.azimuthalRadiusKm) return damaged("azimuthal takes a radius of 500 to 20000 km");
        }
        // Any other key: a later version's, skipped.
    }
    read.ok = true;
    return read;
}

std::string formatSavedSettings(const SavedSettings& s) {
    std::string text = "# Quorvane's remembered settings, written when it ends; safe to delete.\n";
    auto line = [&](const char* key, const std::string& value) { text += std::string(key) + " = " + value + "\n"; };
    if (s.latitude && s.longitude) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.9g %.9g", static_cast<double>(*s.latitude),
                      static_cast<double>(*s.longitude));
        line("location", buffer);
    }
    if (s.heightKm) line("height", std::to_string(*s.heightKm));
    if (s.exactField) line("field", *s.exactField ? "exact" : "table");
    if (s.keyboardEntry) line("entry", *s.keyboardEntry ? "keyboard" : "mouse");
    if (s.liveMode) line("live", *s.liveMode ? "on" : "off");
    // A name that would not read back (a line break in it) is left out.
    if (printableName(s.map)) line("map", s.map);
    if (printableName(s.frame)) line("frame", s.frame);
    if (printableName(s.centre)) line("centre", s.centre);
    if (printableName(s.span)) line("span", s.span);
    if (printableName(s.region)) line("region", s.region);
    if (s.windowWidth && s.windowHeight)
        line("window", std::to_string(*s.windowWidth) + " " + std::to_string(*s.windowHeight));
    if (s.azimuthalRadiusKm) line("azimuthal", std::to_string(*s.azimuthalRadiusKm));
    return text;
}

}  // namespace base
