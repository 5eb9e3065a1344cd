#include "app/PageSpots.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#define EMSCRIPTEN_KEEPALIVE
#endif

#include "base/Files.h"
#include "spots/SpotLog.h"

namespace app {

namespace {

kernel::Program* accepted = nullptr;

constexpr const char* pageSourceName = "page";

std::string counted(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void acceptPageSpots(kernel::Program* program) { accepted = program; }

std::string takePageSpots(kernel::Program& program, std::string_view bytes) {
    if (bytes.size() > pageSpotsMaxBytes) return "The spots were not read: larger than 16 MB.";
    // Classed again at the key loop, with the K-index of the moment.
    spots::SpotLog log = spots::readSpotSource(bytes, {});
    kernel::SpotBoard& board = program.spots;
    std::size_t source = 0;
    while (source < board.sourceNames.size() && board.sourceNames[source] != pageSourceName) ++source;
    if (source == board.sourceNames.size()) {
        board.sourceNames.push_back(pageSourceName);
        board.sourceStates.resize(board.sourceNames.size());
    }
    if (!board.mailbox) board.mailbox = std::make_shared<kernel::SpotMailbox>();
    std::string said = counted(static_cast<long>(log.spots.size()), "spot", "spots") + " read";
    if (log.notRead > 0) said += ", " + counted(log.notRead, "line", "lines") + " not read";
    if (log.outOfBand > 0) said += ", " + counted(log.outOfBand, "spot", "spots") + " on HF or without a band left out";
    kernel::SpotReport report;
    report.source = source;
    report.spots = std::move(log.spots);
    report.notRead = log.notRead;
    report.state = "ok";
    kernel::postSpotReport(*board.mailbox, std::move(report));
    return said + ".";
}

}  // namespace app

extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_take_spots() {
    static std::string said;
    std::vector<std::uint8_t> bytes;
    const base::FileRead read = base::readRegularFile(app::pageSpotsFile, app::pageSpotsMaxBytes + 1, bytes);
    std::remove(app::pageSpotsFile);
    if (app::accepted == nullptr) said = "Quorvane is not running: no spots taken.";
    else if (read.status != base::ReadStatus::Read) said = "The spots could not be read.";
    else
        said = app::takePageSpots(*app::accepted,
                                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return said.c_str();
}
