#include "spaceweather/Json.h"

#include <nlohmann/json.hpp>

namespace spaceweather {

namespace {

using Json = nlohmann::json;

// A reason of nlohmann's, cut to what a line of the program's own can hold:
// without its "[json.exception...]" tag and the token it had read (which may
// be megabytes long and hold any byte).
std::string shortReason(const std::string& what) {
    std::string reason = what;
    const std::size_t tagEnd = reason.find("] ");
    if (reason.rfind("[json.exception.", 0) == 0 && tagEnd != std::string::npos) reason.erase(0, tagEnd + 2);
    // "parse error at line 1, column 9: ": the caller says the byte.
    const std::size_t where = reason.find(": ");
    if (reason.rfind("parse error", 0) == 0 && where != std::string::npos) reason.erase(0, where + 2);
    const std::size_t lastRead = reason.find("; last read:");
    if (lastRead != std::string::npos) reason.erase(lastRead);
    const std::size_t overflow = reason.find("number overflow");
    if (overflow != std::string::npos) reason = "a number out of range";
    std::string shown;
    for (char c : reason) {
        if (shown.size() >= 100) {
            shown += "...";
            break;
        }
        shown.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    return shown;
}

// The events of nlohmann's reader, turned into rows. `depth` counts the
// lists and objects open around the next value: the root stands at 0, the
// elements of the list of rows at `listDepth`, a row's members one deeper.
struct RowReader {
    std::string_view rowsMember;
    const JsonRowSink& take;
    JsonRows& out;

    std::size_t values = 0;
    int depth = 0;
    int listDepth = -1;        // the depth of the rows while the list is open
    bool listSeen = false;
    std::string rootKey{};     // the name of the root object's member being read
    std::size_t rootMemberCount = 0;
    bool rowOpen = false;
    JsonRow row{};
    std::string cellKey{};     // the name of the row's member being read
    std::size_t rowsTaken = 0;

    bool refuse(const std::string& why) {
        if (out.error.empty()) out.error = why;
        return false;
    }

    // A value begins at the current depth (a scalar, or a list or object
    // that opens): counted, placed, and for a scalar kept where it belongs.
    bool value(JsonKind kind, JsonCell&& scalar) {
        if (++values > maxJsonValues)
            return refuse("more than " + std::to_string(maxJsonValues) + " JSON values, more than a feed holds");
        if (depth > maxJsonDepth) return refuse("malformed JSON: nesting deeper than " + std::to_string(maxJsonDepth));
        scalar.kind = kind;
        const bool container = kind == JsonKind::Array || kind == JsonKind::Object;
        if (depth == 0) {
            out.rootKind = kind;
            if (rowsMember.empty()) {
                listSeen = true;
                out.listKind = kind;
                if (kind == JsonKind::Array) listDepth = 1;
            }
        } else if (depth == 1 && !rowsMember.empty() && out.rootKind == JsonKind::Object) {
            if (++rootMemberCount > maxJsonRowMembers)
                return refuse("an object of more than " + std::to_string(maxJsonRowMembers) + " members");
            if (rootKey == rowsMember && !listSeen) {
                listSeen = true;
                out.listKind = kind;
                if (kind == JsonKind::Array) listDepth = 2;
            } else if (!container && out.rootMember(rootKey) == nullptr) {
                out.rootMembers.emplace_back(std::move(rootKey), std::move(scalar));
            }
        } else if (depth == listDepth) {
            row.number = ++rowsTaken;
            row.kind = kind;
            row.cells.clear();
            row.keys.clear();
            if (!container) {
                row.cells.push_back(std::move(scalar));
                return take(row);
            }
            rowOpen = true;
        } else if (rowOpen && depth == listDepth + 1) {
            if (row.cells.size() >= maxJsonRowMembers)
                return refuse("row " + std::to_string(row.number) + " has more than " +
                              std::to_string(maxJsonRowMembers) + " members");
            if (row.kind == JsonKind::Object) row.keys.push_back(std::move(cellKey));
            row.cells.push_back(std::move(scalar));
        }
        if (container) ++depth;
        return true;
    }
    bool scalar(JsonKind kind, JsonCell&& cell = {}) { return value(kind, std::move(cell)); }

    // A list or object closes.
    bool close() {
        --depth;
        if (rowOpen && depth == listDepth) {
            rowOpen = false;
            return take(row);
        }
        if (depth == listDepth - 1) listDepth = -1;  // the list of rows has ended
        return true;
    }

    // nlohmann's SAX interface.
    bool null() { return scalar(JsonKind::Null); }
    bool boolean(bool b) {
        JsonCell cell;
        cell.boolean = b;
        return scalar(JsonKind::Bool, std::move(cell));
    }
    bool number(double n) {
        JsonCell cell;
        cell.number = n;
        return scalar(JsonKind::Number, std::move(cell));
    }
    bool number_integer(Json::number_integer_t n) { return number(static_cast<double>(n)); }
    bool number_unsigned(Json::number_unsigned_t n) { return number(static_cast<double>(n)); }
    bool number_float(Json::number_float_t n, const std::string&) { return number(n); }
    bool string(std::string& text) {
        JsonCell cell;
        cell.text = std::move(text);
        return scalar(JsonKind::String, std::move(cell));
    }
    bool binary(Json::binary_t&) { return refuse("malformed JSON: binary data"); }
    bool start_object(std::size_t) { return value(JsonKind::Object, {}); }
    bool start_array(std::size_t) { return value(JsonKind::Array, {}); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& name) {
        if (depth == 1) rootKey = std::move(name);
        else if (rowOpen && depth == listDepth + 1) cellKey = std::move(name);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
        return refuse("malformed JSON at byte " + std::to_string(position) + ": " + shortReason(error.what()));
    }
};

}  // namespace

const JsonCell* JsonRow::member(std::string_view key) const {
    if (kind != JsonKind::Object) return nullptr;
    for (std::size_t k = 0; k < keys.size() && k < cells.size(); ++k) {
        if (keys[k] == key) return &cells[k];
    }
    return nullptr;
}

const JsonCell* JsonRows::rootMember(std::string_view key) const {
    for (const auto& [name, cell] : rootMembers) {
        if (name == key) return &cell;
    }
    return nullptr;
}

JsonRows readJsonRows(std::span<const std::uint8_t> bytes, std::string_view rowsMember, const JsonRowSink& take) {
    JsonRows out;
    RowReader reader{rowsMember, take, out};
    const char* first = reinterpret_cast<const char*>(bytes.data());
    // nlohmann's reader skips a byte-order mark itself; a stop of the
    // caller's (`take` returned false) leaves `error` empty.
    Json::sax_parse(first, first + bytes.size(), &reader, Json::input_format_t::json, true, false);
    return out;
}

}  // namespace spaceweather
