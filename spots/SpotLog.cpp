#include "spots/SpotLog.h"

#include <cctype>
#include <string>

#include "spots/Classify.h"
#include "spots/LineSplitter.h"
#include "spots/SpotLine.h"

namespace spots {

namespace {

bool containsNoCase(std::string_view bytes, std::string_view word) {
    if (word.size() > bytes.size()) return false;
    for (std::size_t pos = 0; pos + word.size() <= bytes.size(); ++pos) {
        std::size_t k = 0;
        while (k < word.size() && std::tolower(static_cast<unsigned char>(bytes[pos + k])) == word[k]) ++k;
        if (k == word.size()) return true;
    }
    return false;
}

}  // namespace

bool looksLikeAdif(std::string_view bytes) {
    return containsNoCase(bytes, "<eoh>") || containsNoCase(bytes, "<eor>") || containsNoCase(bytes, "<adx>") ||
           containsNoCase(bytes, "<adx ") || containsNoCase(bytes, "<call:");
}

SpotLog readSpotSource(std::string_view bytes, const ReadOptions& options) {
    if (looksLikeAdif(bytes)) return readAdif(bytes, options);
    SpotLog log;
    LineSplitter splitter;
    const LineSink sink = [&](std::string_view line, bool overlong) {
        if (overlong) {
            ++log.notRead;
            return;
        }
        LineResult result = readSpotLine(line, options.keepHf);
        switch (result.verdict) {
        case LineVerdict::Spot:
            classify(result.spot, options.kIndex);
            log.spots.push_back(std::move(result.spot));
            break;
        case LineVerdict::NotSpot: ++log.notRead; break;
        case LineVerdict::OutOfBand: ++log.outOfBand; break;
        case LineVerdict::Blank: break;
        }
    };
    feedLines(splitter, bytes, sink);
    finishLines(splitter, sink);
    return log;
}

}  // namespace spots
