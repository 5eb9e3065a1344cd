#include "base/Format.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace base {
namespace {

enum class FieldKind {
    Number,     // "#" digit positions with an optional "."
    FixedText,  // "\", blanks, "\"
    WholeText,  // "&"
};

struct Field {
    FieldKind kind = FieldKind::Number;
    std::size_t length = 0;  // characters of the format it takes
    int integerDigits = 0;   // "#" before the point
    bool hasPoint = false;
    int decimals = 0;        // "#" after the point
    int width = 0;           // characters it prints (Number, FixedText)
};

std::size_t countHashes(std::string_view format, std::size_t at) {
    std::size_t n = 0;
    while (at + n < format.size() && format[at + n] == '#') ++n;
    return n;
}

// A number field starts with "#", or with "." directly followed by "#"; a
// "." right after the leading "#" belongs to the field ("##." prints "12.").
Field numberField(std::string_view format, std::size_t at) {
    Field field;
    std::size_t i = at;
    field.integerDigits = static_cast<int>(countHashes(format, i));
    i += field.integerDigits;
    if (i < format.size() && format[i] == '.') {
        field.hasPoint = true;
        ++i;
        field.decimals = static_cast<int>(countHashes(format, i));
        i += field.decimals;
    }
    field.length = i - at;
    field.width = static_cast<int>(field.length);
    return field;
}

// The field starting at format[at], if one does.
std::optional<Field> fieldAt(std::string_view format, std::size_t at) {
    const char c = format[at];
    const bool nextIsHash = at + 1 < format.size() && format[at + 1] == '#';
    if (c == '#' || (c == '.' && nextIsHash)) return numberField(format, at);
    if (c == '&') return Field{FieldKind::WholeText, 1};
    if (c == '\\') {
        std::size_t end = at + 1;
        while (end < format.size() && format[end] == ' ') ++end;
        if (end < format.size() && format[end] == '\\') {
            Field field{FieldKind::FixedText, end - at + 1};
            field.width = static_cast<int>(field.length);
            return field;
        }
    }
    return std::nullopt;
}

// The buffer is sized by the first call; GCC cannot see that and warns that
// the second might be cut short.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
std::string fixedDecimals(double magnitude, int decimals) {
    const int size = std::snprintf(nullptr, 0, "%.*f", decimals, magnitude);
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, magnitude);
    return std::string(buffer.data(), static_cast<std::size_t>(size));
}
#pragma GCC diagnostic pop

std::string padLeft(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// Rounding is snprintf's on the exact binary value: a value that is exactly
// half way (0.5, 2.5, 0.125 to two places) goes to the even neighbour, as
// whole-number rounding does everywhere in the program; a decimal such as
// 2.675 is not exactly half way in binary and rounds by its true value.
// The sign follows the value, not its rounded digits: -0.0001 in "#.##"
// prints "-.00", as classic BASIC does; zero itself (also -0) has no sign.
std::string formatNumber(double value, const Field& field) {
    if (!std::isfinite(value)) return std::isnan(value) ? "%nan" : (value < 0 ? "%-inf" : "%inf");
    const bool negative = value < 0;
    std::string digits = fixedDecimals(std::fabs(value), field.decimals);
    if (field.hasPoint && field.decimals == 0) digits += '.';
    const bool belowOne = digits[0] == '0' && (digits.size() == 1 || digits[1] == '.');
    // A lone 0 before the point needs a digit position of its own, and one
    // more beside the minus sign; a field with a point drops it for the sign.
    if (belowOne && field.hasPoint) {
        const int positionsNeeded = negative ? 2 : 1;
        if (field.integerDigits < positionsNeeded) digits.erase(0, 1);
    }
    std::string text = negative ? "-" + digits : digits;
    if (static_cast<int>(text.size()) > field.width) return "%" + text;
    return padLeft(std::move(text), field.width);
}

std::string formatFixedText(std::string text, int width) {
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

// A number in a text field prints in its shortest plain form; a text in a
// number field prints right-aligned in the field's width, never cut.
std::string asText(const FormatValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", std::get<double>(value));
    return buffer;
}

std::string formatField(const Field& field, const FormatValue& value) {
    switch (field.kind) {
        case FieldKind::Number:
            if (const auto* number = std::get_if<double>(&value)) return formatNumber(*number, field);
            return padLeft(std::get<std::string>(value), field.width);
        case FieldKind::FixedText:
            return formatFixedText(asText(value), field.width);
        case FieldKind::WholeText:
            return asText(value);
    }
    return {};
}

}  // namespace

// Values beyond the last field are not printed; the format is not reused.
std::string formatUsing(std::string_view format, const std::vector<FormatValue>& values) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t at = 0; at < format.size();) {
        const std::optional<Field> field = fieldAt(format, at);
        if (!field) {
            out += format[at++];
            continue;
        }
        if (next == values.size()) break;
        out += formatField(*field, values[next++]);
        at += field->length;
    }
    return out;
}

}  // namespace base
