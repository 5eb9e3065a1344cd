#include "spots/LineSplitter.h"

#include <algorithm>

#include "spots/SpotLine.h"

namespace spots {

void feedLines(LineSplitter& splitter, std::string_view bytes, const LineSink& sink) {
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, newline);
        const std::size_t room = maxLineBytes + 1 - std::min(splitter.pending.size(), maxLineBytes + 1);
        splitter.pending.append(piece.substr(0, std::min(room, piece.size())));
        if (splitter.pending.size() > maxLineBytes) splitter.overlong = true;
        if (newline == std::string_view::npos) return;
        std::string_view line = splitter.pending;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (splitter.overlong) line = line.substr(0, maxLineBytes);
        sink(line, splitter.overlong);
        splitter.pending.clear();
        splitter.overlong = false;
        bytes.remove_prefix(newline + 1);
    }
}

void finishLines(LineSplitter& splitter, const LineSink& sink) {
    if (splitter.pending.empty() && !splitter.overlong) return;
    std::string_view line = splitter.pending;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (splitter.overlong) line = line.substr(0, maxLineBytes);
    sink(line, splitter.overlong);
    splitter.pending.clear();
    splitter.overlong = false;
}

}  // namespace spots
