// The JSON of the space-weather feeds, read as a stream (nlohmann's SAX
// reader): no tree of the whole text is made. Every feed is a list of rows
// (the K-index rows, the aurora grid's points), so the reader hands each
// row to the caller as soon as it has been read and keeps nothing of it
// afterwards; what it holds at a time is one row. A text that is not JSON,
// nesting deeper than `maxJsonDepth`, more than `maxJsonValues` values or a
// row of more than `maxJsonRowMembers` members is refused with a one-line
// reason; nothing is read past the given bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace spaceweather {

constexpr int maxJsonDepth = 32;
// Every scalar, list and object counts as one value. The largest feed, the
// whole OVATION grid, holds 65,160 points of 3 numbers (about 261,000
// values); the cap leaves it room four times over and bounds the time a
// text of 8 MiB of values can take.
constexpr std::size_t maxJsonValues = 1'000'000;
// A feed's row has a handful of members (the K-index feeds' up to 8 columns,
// the aurora grid's 3 numbers).
constexpr std::size_t maxJsonRowMembers = 64;

enum class JsonKind { Null, Bool, Number, String, Array, Object };

// A member of a row: a scalar as it stands, a list or an object by its kind
// only (what it holds is read over and not kept).
struct JsonCell {
    JsonKind kind = JsonKind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;  // a string's value
};

// One element of the list of rows: a list or an object of cells, or a
// scalar (then `cells` holds it alone).
struct JsonRow {
    std::size_t number = 0;          // counted from 1 in the list
    JsonKind kind = JsonKind::Null;  // Array, Object, or the scalar's kind
    std::vector<JsonCell> cells;
    std::vector<std::string> keys;   // an object's member names, one per cell

    // The first member named `key` of an object row; null when it has none.
    const JsonCell* member(std::string_view key) const;
};

struct JsonRows {
    JsonKind rootKind = JsonKind::Null;
    // The list of rows (the root, or the root object's member named so) as
    // it was found: Null when there is none.
    JsonKind listKind = JsonKind::Null;
    // The scalar members of a root object (when the rows are one of its
    // members), by name, the first of each name.
    std::vector<std::pair<std::string, JsonCell>> rootMembers;
    std::string error;  // empty when the text was read (or `take` stopped it)

    const JsonCell* rootMember(std::string_view key) const;
};

// Returns false to stop the reading (the caller keeps its own reason).
using JsonRowSink = std::function<bool(const JsonRow& row)>;

// Reads `bytes` as one JSON value. With `rowsMember` empty the root is the
// list of rows; otherwise the list is the member so named of a root object.
// Every element of the list goes to `take` in order; a list elsewhere, or
// a root of another kind, gives no rows. A UTF-8 byte-order mark may stand
// before the value.
JsonRows readJsonRows(std::span<const std::uint8_t> bytes, std::string_view rowsMember, const JsonRowSink& take);

}  // namespace spaceweather
