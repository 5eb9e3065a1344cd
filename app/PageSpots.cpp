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
#include "spotnet/Mqtt.h"
#include "spotnet/PskReport.h"
#include "spots/SpotLog.h"

namespace app {

namespace {

kernel::Program* accepted = nullptr;

constexpr const char* pageSourceName = "page";
constexpr const char* pskSourceName = "psk";

// The board's index of the source `name`, added on its first report.
std::size_t sourceIndex(kernel::SpotBoard& board, const char* name) {
    std::size_t source = 0;
    while (source < board.sourceNames.size() && board.sourceNames[source] != name) ++source;
    if (source == board.sourceNames.size()) {
        board.sourceNames.push_back(name);
        board.sourceStates.resize(board.sourceNames.size());
    }
    if (!board.mailbox) board.mailbox = std::make_shared<kernel::SpotMailbox>();
    return source;
}

std::string readAndRemove(const char* name) {
    std::vector<std::uint8_t> bytes;
    const base::FileRead read = base::readRegularFile(name, pageSpotsMaxBytes + 1, bytes);
    std::remove(name);
    if (read.status != base::ReadStatus::Read || bytes.size() > pageSpotsMaxBytes) return {};
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string counted(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// PSK Reporter's messages taken since the accepted program started.
long pskRead = 0, pskNotRead = 0;

void acceptPageSpots(kernel::Program* program) {
    accepted = program;
    pskRead = pskNotRead = 0;
}

std::string takePageSpots(kernel::Program& program, std::string_view bytes) {
    if (bytes.size() > pageSpotsMaxBytes) return "The spots were not read: larger than 16 MB.";
    // Classed again at the key loop, with the K-index of the moment.
    spots::SpotLog log = spots::readSpotSource(bytes, {});
    kernel::SpotBoard& board = program.spots;
    const std::size_t source = sourceIndex(board, pageSourceName);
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

void takePagePskMessages(kernel::Program& program, std::string_view lines, long& read, long& notRead) {
    kernel::SpotBoard& board = program.spots;
    kernel::SpotReport report;
    report.source = sourceIndex(board, pskSourceName);
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string_view message = lines.substr(0, end);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        if (message.empty()) continue;
        std::optional<spots::Spot> spot = spotnet::readPskReport(message);
        if (spot) report.spots.push_back(std::move(*spot));
        else ++report.notRead;
    }
    read += static_cast<long>(report.spots.size());
    notRead += report.notRead;
    if (!report.spots.empty() || report.notRead > 0) kernel::postSpotReport(*board.mailbox, std::move(report));
}

void setPagePskState(kernel::Program& program, const std::string& state) {
    kernel::SpotReport report;
    report.source = sourceIndex(program.spots, pskSourceName);
    report.state = state;
    kernel::postSpotReport(*program.spots.mailbox, std::move(report));
}

}  // namespace app

extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_take_spots() {
    static std::string said;
    const bool present = base::isRegularFile(app::pageSpotsFile);
    const std::string bytes = app::readAndRemove(app::pageSpotsFile);
    if (app::accepted == nullptr) said = "Quorvane is not running: no spots taken.";
    else if (!present) said = "The spots could not be read.";
    else said = app::takePageSpots(*app::accepted, bytes);
    return said.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_take_psk() {
    static std::string said;
    const std::string lines = app::readAndRemove(app::pagePskFile);
    if (app::accepted == nullptr) return "";
    app::takePagePskMessages(*app::accepted, lines, app::pskRead, app::pskNotRead);
    said = "PSK Reporter: " + app::counted(app::pskRead, "spot", "spots") + " read";
    if (app::pskNotRead > 0) said += ", " + app::counted(app::pskNotRead, "message", "messages") + " not read";
    return said.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void qv_psk_state(int state, int seconds) {
    if (app::accepted == nullptr) return;
    const std::string text = state == 0   ? "connecting"
                             : state == 1 ? "ok"
                                          : "closed, retry " + std::to_string(seconds) + "s";
    app::setPagePskState(*app::accepted, text);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* qv_psk_topics() {
    static std::string topics;
    topics.clear();
    for (const std::string& topic : spotnet::pskReporterTopics()) topics += topic + "\n";
    return topics.c_str();
}
