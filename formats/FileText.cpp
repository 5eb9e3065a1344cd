/*
 * Escapes screen text for the result writers: each function walks the input once into a new
 * string, turning the screen's degree-sign byte into UTF-8 and any other byte from 0x80 up into
 * '?', while fixedDecimals formats a number or gives an empty cell.
 */
#include "formats/FileText.h"

#include <cmath>
#include <cstdio>

#include "display/Screen.h"

namespace formats {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // Reading bytes as unsigned keeps the 0x20 and 0x80 tests right whatever the signedness of
    // char.
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", ch);
            out += buffer;
        } else if (ch >= 0x80) {
            // The screen's code page: the degree sign, else a question mark.
            out += static_cast<char>(ch) == display::degreeSign ? "\u00B0" : "?";
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

std::string xmlText(const std::string& text) {
    std::string out;
    for (unsigned char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            if (ch >= 0x80) out += static_cast<char>(ch) == display::degreeSign ? "\u00B0" : "?";
            else if (ch < 0x20 && ch != '\n' && ch != '\t') out += ' ';
            else out += static_cast<char>(ch);
        }
    }
    return out;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string out = "\"";
    for (char ch : text) {
        // A quote is doubled inside the surrounding quotes, so a"b becomes "a""b".
        if (ch == '"') out += '"';
        out += ch;
    }
    return out + "\"";
}

std::string fixedDecimals(double value, int decimals) {
    if (!std::isfinite(value)) return "";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace formats
