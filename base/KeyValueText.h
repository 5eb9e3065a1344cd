// Plain text as the settings files hold it: trimming, and "key = value"
// lines with blank lines and "#" comments between them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace base {

// The blanks around the words of a line of the remembered settings: space,
// tab, and the carriage return a file edited on Windows leaves at the end.
inline constexpr std::string_view lineBlanks = " \t\r";
// All of C's white space (as std::isspace in the "C" locale): the settings
// file and the K-index cache trim these.
inline constexpr std::string_view whiteSpace = " \t\n\v\f\r";

// `text` without the characters of `blanks` at either end.
std::string_view trim(std::string_view text, std::string_view blanks);
// `text` without the characters of `blanks` at its end.
std::string_view trimEnd(std::string_view text, std::string_view blanks);

// One line of a "key = value" text that is neither blank nor a comment.
struct KeyValueLine {
    std::size_t lineNumber = 0;  // counted from 1, blank and comment lines included
    bool isPair = false;         // false: no "=", or nothing but blanks before it
    std::string_view key;        // trimmed, as written (no case folded); empty unless isPair
    std::string_view value;      // trimmed; everything after the first "="
};

// The lines of `text` (ended by "\n"), each trimmed of `blanks`, without the
// blank ones and those starting with "#"; each split at its first "=" and
// its key and value trimmed of `blanks`. The views point into `text`.
std::vector<KeyValueLine> keyValueLines(std::string_view text, std::string_view blanks);

}  // namespace base
