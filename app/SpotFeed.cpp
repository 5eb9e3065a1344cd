#include "app/SpotFeed.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <unistd.h>

#include "base/Files.h"
#include "geodesy/GridSquare.h"
#include "spots/Classify.h"
#include "spots/LineSplitter.h"
#include "spotnet/PskReport.h"
#include "spotnet/Mqtt.h"
#include "spots/SpotLine.h"
#include "spots/SpotLog.h"
#include "ui/SpotView.h"

namespace app {

namespace {

// An ADIF log larger than this is not read (as `quorvane spots` refuses it).
constexpr std::size_t adifMaxBytes = 64u << 20;
constexpr int pollMilliseconds = 200;

// One line of a source into a report: a spot, or one more line not read
// (blank lines and HF spots are neither).
void takeLine(kernel::SpotReport& report, std::string_view line, bool broken) {
    if (broken) {
        ++report.notRead;
        return;
    }
    spots::LineResult result = spots::readSpotLine(line);
    if (result.verdict == spots::LineVerdict::Spot) report.spots.push_back(std::move(result.spot));
    else if (result.verdict == spots::LineVerdict::NotSpot) ++report.notRead;
}

// A source's new state; `live` for a source on the network.
void postState(kernel::SpotMailbox& mailbox, std::size_t source, const std::string& state, bool live) {
    kernel::SpotReport report;
    report.source = source;
    report.state = state;
    if (live) kernel::postLiveSpotReport(mailbox, std::move(report));
    else kernel::postSpotReport(mailbox, std::move(report));
}

// Cluster lines from a file or standard input, to its end; each piece read
// is posted as it comes (a pipe from a live source keeps the board current).
void readSpotFile(const std::string& name, std::size_t source, kernel::SpotMailbox& mailbox, const std::atomic<bool>& stop) {
    const bool standardInput = name == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 || (!standardInput && !base::isRegularFile(name))) {
        if (fd >= 0) ::close(fd);
        postState(mailbox, source, "unreadable", false);
        return;
    }
    postState(mailbox, source, "reading", false);
    spots::LineSplitter splitter;
    char buffer[16384];
    bool ended = false;
    while (!stop && !ended) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, pollMilliseconds);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        kernel::SpotReport report;
        report.source = source;
        const spots::LineSink sink = [&](std::string_view line, bool broken) { takeLine(report, line, broken); };
        if (got <= 0) {
            spots::finishLines(splitter, sink);
            report.state = got == 0 ? "ok" : "unreadable";
            ended = true;
        } else {
            spots::feedLines(splitter, std::string_view(buffer, static_cast<std::size_t>(got)), sink);
        }
        if (!report.spots.empty() || report.notRead > 0 || report.state) kernel::postSpotReport(mailbox, std::move(report));
    }
    if (!standardInput) ::close(fd);
}

void readAdifFile(const std::string& name, std::size_t source, kernel::SpotMailbox& mailbox) {
    std::vector<std::uint8_t> bytes;
    const base::FileRead read = base::readRegularFile(name, adifMaxBytes + 1, bytes);
    kernel::SpotReport report;
    report.source = source;
    if (read.status != base::ReadStatus::Read || bytes.size() > adifMaxBytes) {
        report.state = bytes.size() > adifMaxBytes ? "too large" : "unreadable";
    } else {
        // Classified again at the key loop, with the K-index of the moment.
        spots::SpotLog log = spots::readAdif(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), {});
        report.spots = std::move(log.spots);
        report.notRead = log.notRead;
        report.state = "ok";
    }
    kernel::postSpotReport(mailbox, std::move(report));
}

// A source on the network, connection after connection, until stopped:
// after a failed try the wait grows (spotnet::backoffSeconds); after a
// connection that came up it starts again from the shortest. `session` runs
// one connection, posting its states through the function it is given.
void followWithBackoff(std::size_t source, kernel::SpotMailbox& mailbox, SpotFeed& feed,
                       const std::function<spotnet::SessionEnd(const std::function<void(const std::string&)>&)>& session) {
    int failures = 0;
    while (!feed.stop) {
        bool cameUp = false;
        const spotnet::SessionEnd end = session([&](const std::string& state) {
            if (state == "ok") cameUp = true;
            postState(mailbox, source, state, true);
        });
        if (end == spotnet::SessionEnd::Stopped || feed.stop) return;
        failures = cameUp ? 0 : failures + 1;
        const int seconds = spotnet::backoffSeconds(cameUp ? 0 : failures - 1);
        postState(mailbox, source, std::string(spotnet::sessionEndText(end)) + ", retry " + std::to_string(seconds) + "s", true);
        std::unique_lock<std::mutex> lock(feed.mutex);
        feed.wake.wait_for(lock, std::chrono::seconds(seconds), [&feed] { return feed.stop.load(); });
    }
}

void followCluster(const SpotSources& sources, std::size_t source, kernel::SpotMailbox& mailbox, SpotFeed& feed) {
    spotnet::ClusterAddress address;
    std::string error;
    if (!spotnet::parseClusterAddress(sources.cluster, address, error)) {
        postState(mailbox, source, "bad address", true);
        return;
    }
    followWithBackoff(source, mailbox, feed, [&](const std::function<void(const std::string&)>& state) {
        spotnet::SessionEvents events;
        events.state = state;
        events.line = [&](std::string_view line, bool broken) {
            kernel::SpotReport report;
            report.source = source;
            takeLine(report, line, broken);
            if (!report.spots.empty() || report.notRead > 0) kernel::postLiveSpotReport(mailbox, std::move(report));
        };
        return spotnet::runClusterSession(address, sources.call, sources.limits, feed.stop, events);
    });
}

// PSK Reporter's reports: a message that is not a report of the bands
// followed (not JSON, fields missing, HF) is one not read.
// The topics follow the user's square: `interest`'s when given (from the key
// loop's first word, so that a remembered location counts from the start),
// else the sources' own.
void followPskReporter(const SpotSources& sources, std::size_t source, kernel::SpotMailbox& mailbox, SpotFeed& feed,
                       const std::shared_ptr<kernel::SpotInterest>& interest) {
    spotnet::ClusterAddress broker;
    std::string error;
    if (!spotnet::parseClusterAddress(sources.pskBroker, broker, error)) {
        postState(mailbox, source, "bad address", true);
        return;
    }
    const auto interestKnown = [&] {
        const std::lock_guard<std::mutex> lock(interest->mutex);
        return interest->known;
    };
    while (interest && !feed.stop && !interestKnown()) {
        std::unique_lock<std::mutex> lock(feed.mutex);
        feed.wake.wait_for(lock, std::chrono::milliseconds(50), [&feed] { return feed.stop.load(); });
    }
    // The topics of the square now; `onlyChanged`: nothing unless it has
    // changed since last asked.
    const auto topicsNow = [&](bool onlyChanged) -> std::optional<std::vector<std::string>> {
        if (!interest) return onlyChanged ? std::nullopt : std::optional(spotnet::pskReporterTopics(sources.square));
        const std::lock_guard<std::mutex> lock(interest->mutex);
        if (onlyChanged && !interest->changed) return std::nullopt;
        interest->changed = false;
        return spotnet::pskReporterTopics(interest->square);
    };
    followWithBackoff(source, mailbox, feed, [&](const std::function<void(const std::string&)>& state) {
        spotnet::MqttEvents events;
        events.state = state;
        events.newTopics = [&] { return topicsNow(true); };
        events.message = [&](std::string_view payload, bool tooLong) {
            kernel::SpotReport report;
            report.source = source;
            std::optional<spots::Spot> spot = tooLong ? std::nullopt : spotnet::readPskReport(payload);
            if (spot) report.spots.push_back(std::move(*spot));
            else ++report.notRead;
            kernel::postLiveSpotReport(mailbox, std::move(report));
        };
        return spotnet::runMqttSession(broker, *topicsNow(false), sources.limits, feed.stop, events);
    });
}

}  // namespace

SpotSources spotSourcesOf(const Options& options, const spaceweather::SkySettings* settings) {
    SpotSources sources;
    sources.spotFile = options.spotFile;
    sources.adifFile = options.adifFile;
    sources.cluster = options.cluster;
    sources.call = options.call;
    sources.pskReporter = options.pskReporter || !options.pskBroker.empty();
    if (!options.pskBroker.empty()) sources.pskBroker = options.pskBroker;
    if (settings == nullptr) return sources;
    if (sources.spotFile.empty()) sources.spotFile = settings->spotFile;
    if (sources.adifFile.empty()) sources.adifFile = settings->adifFile;
    if (sources.cluster.empty()) sources.cluster = settings->cluster;
    if (sources.call.empty()) sources.call = settings->call;
    if (!sources.pskReporter && settings->pskReporter != "off") {
        sources.pskReporter = true;
        if (settings->pskReporter != "on") sources.pskBroker = settings->pskReporter;
    }
    return sources;
}

bool checkSpotSources(const SpotSources& sources, std::string& error) {
    spotnet::ClusterAddress address;
    if (sources.pskReporter && !spotnet::parseClusterAddress(sources.pskBroker, address, error)) return false;
    if (sources.cluster.empty()) return true;
    if (!spotnet::parseClusterAddress(sources.cluster, address, error)) return false;
    if (sources.call.empty()) {
        error = "a cluster needs the call to log in with (--call CALL, or call = in quorvane.conf)";
        return false;
    }
    for (char ch : sources.call) {
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '/' && ch != '-') {
            error = "--call takes a call sign (letters, digits, / and -), not \"" + base::printableExcerpt(sources.call) + "\"";
            return false;
        }
    }
    return true;
}

std::vector<std::string> spotSourceNames(const SpotSources& sources) {
    std::vector<std::string> names;
    if (!sources.spotFile.empty()) names.push_back("file");
    if (!sources.adifFile.empty()) names.push_back("adif");
    if (!sources.cluster.empty()) names.push_back("cluster");
    if (sources.pskReporter) names.push_back("psk");
    return names;
}

SpotFeed::~SpotFeed() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers)
        if (worker.joinable()) worker.join();
}

std::unique_ptr<SpotFeed> startSpotSources(const SpotSources& sources, const std::shared_ptr<kernel::SpotMailbox>& mailbox,
                                           bool wait, const std::shared_ptr<kernel::SpotInterest>& interest) {
    auto feed = std::make_unique<SpotFeed>();
    SpotFeed* self = feed.get();
    std::size_t source = 0;
#ifdef __EMSCRIPTEN__
    // A page has no threads and no network: files are read at once, and the
    // network's sources say that they have none.
    wait = true;
    const bool network = false;
#else
    const bool network = true;
#endif
    if (!sources.spotFile.empty()) {
        const std::size_t index = source++;
        if (wait) readSpotFile(sources.spotFile, index, *mailbox, self->stop);
        else self->workers.emplace_back([=] { readSpotFile(sources.spotFile, index, *mailbox, self->stop); });
    }
    if (!sources.adifFile.empty()) {
        const std::size_t index = source++;
        if (wait) readAdifFile(sources.adifFile, index, *mailbox);
        else self->workers.emplace_back([=] { readAdifFile(sources.adifFile, index, *mailbox); });
    }
    if (!sources.cluster.empty()) {
        const std::size_t index = source++;
        if (network) self->workers.emplace_back([=] { followCluster(sources, index, *mailbox, *self); });
        else postState(*mailbox, index, "no network", true);
    }
    if (sources.pskReporter) {
        const std::size_t index = source++;
        if (network) self->workers.emplace_back([=] { followPskReporter(sources, index, *mailbox, *self, interest); });
        else postState(*mailbox, index, "no network", true);
    }
    return feed;
}

std::unique_ptr<SpotFeed> startSpots(kernel::Program& program, const SpotSources& sources, bool wait) {
    if (!sources.any()) return nullptr;
    kernel::SpotBoard& board = program.spots;
    board.sourceNames = spotSourceNames(sources);
    board.sourceStates.assign(board.sourceNames.size(), std::string());
    board.mailbox = std::make_shared<kernel::SpotMailbox>();
    board.mailbox->spotBound = kernel::spotsKept;
    if (sources.pskReporter) board.interest = std::make_shared<kernel::SpotInterest>();
    return startSpotSources(sources, board.mailbox, wait, board.interest);
}

void takeSpotReports(kernel::Program& program) {
    kernel::SpotBoard& board = program.spots;
    if (!board.mailbox) return;
    if (board.interest) {
        const geodesy::GeoPoint& home = program.state.userLocation;
        const std::string square = home.latitude != 0 || home.longitude != 0
                                       ? geodesy::geoToGridSquare(home.latitude, home.longitude).substr(0, 4)
                                       : std::string();
        kernel::SpotInterest& interest = *board.interest;
        const std::lock_guard<std::mutex> lock(interest.mutex);
        if (!interest.known || interest.square != square) {
            interest.changed = interest.known;
            interest.known = true;
            interest.square = square;
        }
    }
    std::vector<kernel::SpotReport> reports = kernel::takeSpotReports(*board.mailbox);
    std::optional<int> kIndex;
    if (program.sky.kp) kIndex = static_cast<int>(std::lround(program.sky.kp->kp));
    const geodesy::GeoPoint home = program.state.userLocation;
    const std::optional<geodesy::GeoPoint> location =
        home.latitude != 0 || home.longitude != 0 ? std::optional<geodesy::GeoPoint>(home) : std::nullopt;
    // However many spots came, one alert: the nearest, the rest counted.
    std::optional<kernel::Alert> nearest;
    int alerts = 0;
    for (kernel::SpotReport& report : reports) {
        for (spots::Spot& spot : report.spots) {
            spots::classify(spot, kIndex);
            if (std::optional<kernel::Alert> alert = kernel::spotAlert(program.alerts, spot, location)) {
                ++alerts;
                if (!nearest || alert->distanceKm < nearest->distanceKm) nearest = std::move(alert);
            }
        }
        kernel::takeSpotReport(board, std::move(report));
    }
    if (kernel::spotStatus(board) != board.shownStatus) ui::printSpotStatus(program);
    if (nearest) {
        if (alerts > 1) nearest->body += " (" + std::to_string(alerts - 1) + " more near you)";
        ui::raiseAlert(program, *nearest);
    }
}

}  // namespace app
