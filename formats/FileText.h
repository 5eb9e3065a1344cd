// Text as the result files hold it: a JSON string, XML character data, a
// CSV field. The screen's code page is turned into UTF-8 where it can be
// (the degree sign), anything else beyond ASCII into '?'.
#pragma once

#include <string>

namespace formats {

// With its quotes; control characters escaped.
std::string jsonString(const std::string& text);
// Control characters other than a line break or a tab become blanks.
std::string xmlText(const std::string& text);
// Quoted where it holds a comma, a quote or a line break.
std::string csvField(const std::string& text);
// A number with `decimals` decimals ("%.*f"); empty for one that is none (NaN, infinite).
std::string fixedDecimals(double value, int decimals);

}  // namespace formats
