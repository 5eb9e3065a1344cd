// The small format language of printed results: "#" digit positions, "."
// the decimal point, "\  \" text fields, "&" whole texts; every other
// character prints as itself.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace base {

// A value for one field: a number (singles are widened exactly) or a text.
using FormatValue = std::variant<double, std::string>;

// Formats the values through the format, filling the fields in order, one
// value per field. Output stops before the first field that has no value.
// The result is code page 437 text.
std::string formatUsing(std::string_view format, const std::vector<FormatValue>& values);

}  // namespace base

