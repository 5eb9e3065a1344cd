#include "spaceweather/Json.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace spaceweather {

namespace {

struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    JsonDocument& doc;
    std::string error;

    bool fail(const std::string& why) {
        if (error.empty()) error = why + " at byte " + std::to_string(at);
        return false;
    }
    void skipBlanks() {
        while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\n' || bytes[at] == '\r'))
            ++at;
    }
    bool literal(std::string_view word) {
        if (bytes.size() - at < word.size()) return fail("a cut-off word");
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (bytes[at + k] != static_cast<std::uint8_t>(word[k])) return fail("an unknown word");
        }
        at += word.size();
        return true;
    }
    bool hex4(unsigned& code) {
        if (bytes.size() - at < 4) return fail("a cut-off \\u escape");
        code = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = static_cast<char>(bytes[at++]);
            code <<= 4;
            if (c >= '0' && c <= '9') code |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') code |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') code |= unsigned(c - 'A' + 10);
            else return fail("a bad \\u escape");
        }
        return true;
    }
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    bool string(std::string& out) {
        ++at;  // the opening quote
        for (;;) {
            if (at >= bytes.size()) return fail("a string without its closing quote");
            const std::uint8_t c = bytes[at++];
            if (c == '"') return true;
            if (c < 0x20) return fail("a control character in a string");
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                continue;
            }
            if (at >= bytes.size()) return fail("a cut-off escape");
            const char e = static_cast<char>(bytes[at++]);
            switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                unsigned code = 0;
                if (!hex4(code)) return false;
                if (code >= 0xD800 && code < 0xDC00 && bytes.size() - at >= 6 && bytes[at] == '\\' &&
                    bytes[at + 1] == 'u') {
                    at += 2;
                    unsigned low = 0;
                    if (!hex4(low)) return false;
                    if (low >= 0xDC00 && low < 0xE000) code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    else code = 0xFFFD;
                } else if (code >= 0xD800 && code < 0xE000) {
                    code = 0xFFFD;
                }
                appendUtf8(out, code);
                break;
            }
            default: return fail("an unknown escape");
            }
        }
    }
    bool number(double& out) {
        const std::size_t start = at;
        if (at < bytes.size() && bytes[at] == '-') ++at;
        std::size_t digits = 0;
        while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') ++at, ++digits;
        if (digits == 0) return fail("a number without digits");
        if (at < bytes.size() && bytes[at] == '.') {
            ++at;
            std::size_t fraction = 0;
            while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') ++at, ++fraction;
            if (fraction == 0) return fail("a number without digits after its point");
        }
        if (at < bytes.size() && (bytes[at] == 'e' || bytes[at] == 'E')) {
            ++at;
            if (at < bytes.size() && (bytes[at] == '+' || bytes[at] == '-')) ++at;
            std::size_t exponent = 0;
            while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') ++at, ++exponent;
            if (exponent == 0) return fail("a number without an exponent");
        }
        if (at - start > 64) return fail("a number too long");
        const std::string text(reinterpret_cast<const char*>(bytes.data() + start), at - start);
        errno = 0;
        out = std::strtod(text.c_str(), nullptr);
        if (!std::isfinite(out)) return fail("a number out of range");
        return true;
    }
    // Reads one value into doc.values[index].
    bool value(std::size_t index, int depth) {
        if (depth > maxJsonDepth) return fail("nesting too deep");
        skipBlanks();
        if (at >= bytes.size()) return fail("the text ends where a value should be");
        const std::uint8_t c = bytes[at];
        if (c == '"') {
            doc.values[index].kind = JsonKind::String;
            std::string text;
            if (!string(text)) return false;
            doc.values[index].text = std::move(text);
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            double n = 0;
            if (!number(n)) return false;
            doc.values[index].kind = JsonKind::Number;
            doc.values[index].number = n;
            return true;
        }
        if (c == 't' || c == 'f') {
            const bool truth = c == 't';
            if (!literal(truth ? "true" : "false")) return false;
            doc.values[index].kind = JsonKind::Bool;
            doc.values[index].boolean = truth;
            return true;
        }
        if (c == 'n') return literal("null");
        if (c != '[' && c != '{') return fail("not a JSON value");
        const bool object = c == '{';
        doc.values[index].kind = object ? JsonKind::Object : JsonKind::Array;
        ++at;
        skipBlanks();
        const char close = object ? '}' : ']';
        if (at < bytes.size() && bytes[at] == close) {
            ++at;
            return true;
        }
        for (;;) {
            skipBlanks();
            std::string key;
            if (object) {
                if (at >= bytes.size() || bytes[at] != '"') return fail("an object member without a name");
                if (!string(key)) return false;
                skipBlanks();
                if (at >= bytes.size() || bytes[at] != ':') return fail("a name without ':'");
                ++at;
            }
            const std::size_t child = doc.values.size();
            doc.values.emplace_back();
            if (!value(child, depth + 1)) return false;
            doc.values[index].items.push_back(child);
            if (object) doc.values[index].keys.push_back(std::move(key));
            skipBlanks();
            if (at >= bytes.size()) return fail("the text ends inside a list");
            if (bytes[at] == ',') {
                ++at;
                continue;
            }
            if (bytes[at] == static_cast<std::uint8_t>(close)) {
                ++at;
                return true;
            }
            return fail("a list without ',' between its members");
        }
    }
};

}  // namespace

const JsonValue* JsonDocument::member(const JsonValue& object, std::string_view key) const {
    if (object.kind != JsonKind::Object) return nullptr;
    for (std::size_t k = 0; k < object.keys.size(); ++k) {
        if (object.keys[k] == key) return &values[object.items[k]];
    }
    return nullptr;
}

JsonDocument parseJson(std::span<const std::uint8_t> bytes) {
    JsonDocument doc;
    doc.values.emplace_back();
    Reader reader{bytes, 0, doc, {}};
    // A UTF-8 byte-order mark is allowed before the value.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) reader.at = 3;
    if (reader.value(0, 0)) {
        reader.skipBlanks();
        if (reader.at != bytes.size()) reader.fail("bytes after the JSON value");
    }
    if (!reader.error.empty()) {
        doc.values.assign(1, JsonValue{});
        doc.error = "malformed JSON: " + reader.error;
    }
    return doc;
}

}  // namespace spaceweather
