// A small, bounded JSON reader for the space-weather feeds: the whole text
// becomes a tree of values held in one vector. Nesting deeper than
// `maxJsonDepth`, a text that is not JSON, or bytes after the value are
// refused with a one-line reason; nothing is read past the given bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace spaceweather {

constexpr int maxJsonDepth = 32;

enum class JsonKind { Null, Bool, Number, String, Array, Object };

struct JsonValue {
    JsonKind kind = JsonKind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;                 // a string's value, or an object member's key
    std::vector<std::size_t> items;   // an array's or object's members (indices into JsonDocument::values)
    std::vector<std::string> keys;    // an object's keys, one per item
};

struct JsonDocument {
    std::vector<JsonValue> values;  // values[0] is the root
    std::string error;              // empty when the text was read

    const JsonValue& root() const { return values.front(); }
    const JsonValue& at(std::size_t index) const { return values[index]; }
    // The member `key` of an object, or null when it has none.
    const JsonValue* member(const JsonValue& object, std::string_view key) const;
};

JsonDocument parseJson(std::span<const std::uint8_t> bytes);

}  // namespace spaceweather
