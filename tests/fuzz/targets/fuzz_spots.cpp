// The spot readers on any bytes: cluster lines, ADIF logs (.adi and .adx),
// PSK Reporter's MQTT messages,
// and the line splitter fed in pieces as a socket would. None may crash,
// hang, keep a line past its bound, or hand on a spot whose fields are out
// of their ranges; the writers take whatever was read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "geodesy/GridSquare.h"
#include "spots/LineSplitter.h"
#include "spotnet/PskReport.h"
#include "spots/SpotFiles.h"
#include "spots/SpotLine.h"
#include "spots/SpotLog.h"

namespace {

void check(const spots::Spot& spot) {
    if (!spot.spotterSquare.empty() && !geodesy::isGridSquare(spot.spotterSquare)) std::abort();
    if (!spot.dxSquare.empty() && !geodesy::isGridSquare(spot.dxSquare)) std::abort();
    if (spot.headingDeg && !(*spot.headingDeg >= 0 && *spot.headingDeg < 360)) std::abort();
    if (spot.minuteOfDay < -1 || spot.minuteOfDay > 1439) std::abort();
    if (spot.dx.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    spots::ReadOptions options;
    options.keepHf = size % 2 == 1;
    options.kIndex = static_cast<int>(size % 10);
    const spots::SpotLog log = spots::readSpotSource(bytes, options);
    for (const spots::Spot& spot : log.spots) check(spot);
    if (log.notRead < 0 || log.outOfBand < 0) std::abort();
    const spots::SpotView view{"JO62QM"};
    (void)spots::spotsText(log.spots, view);
    (void)spots::spotsCsv(log.spots, view);
    (void)spots::spotsGeoJson(log.spots, view);
    (void)spots::spotsKml(log.spots, view);

    if (const std::optional<spots::Spot> report = spotnet::readPskReport(bytes, options.keepHf)) check(*report);

    // The same bytes as they might arrive from a socket: in pieces whose
    // sizes the first byte chooses.
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 97;
    spots::LineSplitter splitter;
    const spots::LineSink sink = [](std::string_view line, bool) {
        if (line.size() > spots::maxLineBytes) std::abort();
        const spots::LineResult result = spots::readSpotLine(line);
        if (result.verdict == spots::LineVerdict::Spot) check(result.spot);
    };
    for (std::size_t at = 0; at < size; at += piece) {
        spots::feedLines(splitter, bytes.substr(at, piece), sink);
        if (splitter.pending.size() > spots::maxLineBytes + 1) std::abort();
    }
    spots::finishLines(splitter, sink);
    return 0;
}
