// The small pieces of reading a feed's text that its readers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace spaceweather {

// Where the content begins: past a UTF-8 byte-order mark and white space.
std::size_t firstNonBlank(std::span<const std::uint8_t> bytes);

// A finite decimal number and nothing else ("4.33", "-1.000"); nullopt for
// anything else ("NaN", "inf", "4Z", "").
std::optional<double> numberFrom(std::string_view text);

// The words of a line, split at blanks, tabs and carriage returns.
std::vector<std::string_view> tokens(std::string_view line);

}  // namespace spaceweather
