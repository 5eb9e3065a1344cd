// Bytes as they arrive (a file read in pieces, a socket) into lines, within
// a bound: a line longer than maxLineBytes is kept to that length while the
// rest of it is dropped, and handed on marked overlong, so that a peer that
// never sends a newline costs no more memory than one line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace spots {

// Called with each line (without its CR/LF) and whether it was too long
// (its text then cut at maxLineBytes).
using LineSink = std::function<void(std::string_view line, bool overlong)>;

struct LineSplitter {
    std::string pending;   // the line begun, up to maxLineBytes + 1 bytes
    bool overlong = false; // the line begun has been cut
};

void feedLines(LineSplitter& splitter, std::string_view bytes, const LineSink& sink);
// The last line when the bytes end without a newline (none when nothing is
// pending); the splitter is empty after it.
void finishLines(LineSplitter& splitter, const LineSink& sink);

}  // namespace spots
