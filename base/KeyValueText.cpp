/*
 * Splits settings text into trimmed lines and key/value pairs. Every result is a view into the
 * caller's text, so that text must outlive it.
 */
#include "base/KeyValueText.h"

namespace base {

std::string_view trim(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    // A text made only of blanks gives an empty view.
    if (first == std::string_view::npos) return {};
    return trimEnd(text.substr(first), blanks);
}

std::string_view trimEnd(std::string_view text, std::string_view blanks) {
    const std::size_t last = text.find_last_not_of(blanks);
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::vector<KeyValueLine> keyValueLines(std::string_view text, std::string_view blanks) {
    std::vector<KeyValueLine> lines;
    std::size_t at = 0, lineNumber = 0;
    // A last line without "\n" is still read, and a trailing "\n" adds no empty line.
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(at, end - at), blanks);
        // Every line is counted, skipped ones included, so reported numbers match the file.
        at = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        KeyValueLine read;
        read.lineNumber = lineNumber;
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos) {
            read.key = trim(line.substr(0, equals), blanks);
            // "= x" is kept with isPair false, so the caller can report it by line; "a = b = c"
            // gives value "b = c".
            read.isPair = !read.key.empty();
            if (read.isPair) read.value = trim(line.substr(equals + 1), blanks);
        }
        lines.push_back(read);
    }
    return lines;
}

}  // namespace base
