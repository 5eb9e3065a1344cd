#include "app/SpotsCommand.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <optional>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstdio>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Compute.h"
#include "app/SpotFeed.h"
#include "base/Files.h"
#include "base/StandardDescriptors.h"
#include "geodesy/GridSquare.h"
#include "map/Frames.h"
#include "map/Rasterise.h"
#include "scatter/FieldModel.h"
#include "spotgeo/PlacedFiles.h"
#include "spots/Classify.h"
#include "spots/SpotFiles.h"
#include "spots/SpotLog.h"

namespace app {

namespace {

constexpr int exitUnreadable = 1;
constexpr int exitOutputLost = 3;

// A log of a whole contest season is some megabytes; a file past this is
// not one (and is not read into memory).
constexpr std::size_t spotSourceMaxBytes = 64u << 20;

constexpr const char* spotsUsage =
    "usage: quorvane spots FILE|- [--format text|csv|geojson|kml] [--from GRID] [--k K] [--hf] [--placed [--epoch YEAR]]\n"
    "       quorvane spots --cluster HOST:PORT --call CALL | --pskreporter [--until N] [...]";

int usageError(const std::string& message) { return commandUsageError(message, spotsUsage); }

int valueError(const std::string& message) { return commandValueError(message); }

struct SpotsRequest {
    std::string source;  // a file name, or "-" for standard input
    SpotSources live;           // --cluster, --call, --pskreporter: instead of a file
    long until = 0;             // with --cluster: end after this many spots (0: never)
    std::string format = "text";
    spots::SpotView view;
    spots::ReadOptions read;
    bool placed = false;        // --placed: each spot's geometry instead of the spot
    std::optional<double> epoch;  // --epoch: the field model's decimal year (else today's)
};

int readArguments(int argc, char** argv, SpotsRequest& request) {
    bool haveSource = false;
    const auto option = [&](const std::string& arg, const OptionValue& value) {
        std::string text;
        if (arg == "--from") {
            if (!value(text)) return usageError("--from needs a grid square");
            if (!geodesy::isGridSquare(text)) return valueError("\"" + base::printableExcerpt(text) + "\" is not a grid square");
            for (char& ch : text) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
            request.view.homeSquare = text;
        } else if (arg == "--k") {
            if (!value(text)) return usageError("--k needs a value");
            if (text.size() != 1 || text[0] < '0' || text[0] > '9')
                return valueError("--k takes a K-index of 0 to 9, not \"" + base::printableExcerpt(text) + "\"");
            request.read.kIndex = text[0] - '0';
        } else if (arg == "--cluster") {
            if (!value(request.live.cluster)) return usageError("--cluster needs HOST:PORT");
        } else if (arg == "--call") {
            if (!value(request.live.call)) return usageError("--call needs a call sign");
        } else if (arg == "--pskreporter") {
            request.live.pskReporter = true;
        } else if (arg == "--pskreporter-broker") {
            if (!value(request.live.pskBroker)) return usageError("--pskreporter-broker needs HOST:PORT");
            request.live.pskReporter = true;
        } else if (arg == "--until") {
            if (!value(text)) return usageError("--until needs a number of spots");
            char* end = nullptr;
            request.until = std::strtol(text.c_str(), &end, 10);
            if (end == text.c_str() || *end != '\0' || request.until < 1 || request.until > 1000000)
                return valueError("--until takes a number of spots from 1 to 1000000, not \"" + base::printableExcerpt(text) + "\"");
        } else if (arg == "--placed") {
            request.placed = true;
        } else if (arg == "--epoch") {
            if (!value(text)) return usageError("--epoch needs a decimal year");
            double epoch = 0;
            std::string error;
            if (!scatter::parseEpoch(text, epoch, error)) return valueError(error);
            request.epoch = epoch;
        } else if (arg == "--hf") {
            request.read.keepHf = true;
        } else {
            return notAnOption;
        }
        return argumentTaken;
    };
    const auto operand = [&](const std::string& arg) {
        if (haveSource) return usageError("only one file of spots can be given");
        request.source = arg;
        haveSource = true;
        return argumentTaken;
    };
    if (const int status = readCommandArguments(argc, argv, spotsUsage, request.format, option, operand); status != argumentTaken)
        return status;
    if (request.live.any()) {
        if (request.placed) return usageError("--placed is for a file of spots");
        if (haveSource) return usageError("a file and --cluster or --pskreporter cannot be given together");
        if ((request.format == "geojson" || request.format == "kml") && request.until == 0)
            return usageError("--format " + request.format + " from a live source needs --until N");
        std::string error;
        if (!checkSpotSources(request.live, error)) return valueError(error);
        // PSK Reporter's reports of the square of --from only.
        request.live.square = request.view.homeSquare;
        return argumentTaken;
    }
    if (request.until != 0) return usageError("--until is for --cluster and --pskreporter");
    if (request.epoch && !request.placed) return usageError("--epoch is for --placed");
    if (!haveSource) return usageError("spots needs a file of spot lines or an ADIF log (- for standard input)");
    return argumentTaken;
}

// Standard input up to the bound; false when it was not read or is larger.
bool readStandardInput(std::string& bytes, std::string& error) {
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = "standard input could not be read";
            return false;
        }
        if (bytes.size() + static_cast<std::size_t>(got) > spotSourceMaxBytes) {
            error = "standard input holds more than 64 MiB of spots; nothing read";
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool readSource(const std::string& name, std::string& bytes, std::string& error) {
    if (name == "-") return readStandardInput(bytes, error);
    std::vector<std::uint8_t> data;
    const base::FileRead read = base::readRegularFile(name, spotSourceMaxBytes + 1, data);
    const std::string shown = base::printableExcerpt(name, 200);
    switch (read.status) {
    case base::ReadStatus::Read: break;
    case base::ReadStatus::Missing: error = shown + ": no such file"; return false;
    case base::ReadStatus::NotRegular: error = shown + " is not a file"; return false;
    case base::ReadStatus::Unreadable: error = shown + " cannot be read"; return false;
    }
    if (data.size() > spotSourceMaxBytes) {
        error = shown + " is larger than 64 MiB; nothing read";
        return false;
    }
    bytes.assign(data.begin(), data.end());
    return true;
}

std::string spotsIn(const std::string& format, const std::vector<spots::Spot>& list, const spots::SpotView& view) {
    if (format == "csv") return spots::spotsCsv(list, view);
    if (format == "geojson") return spots::spotsGeoJson(list, view);
    if (format == "kml") return spots::spotsKml(list, view);
    return spots::spotsText(list, view);
}

bool writeOut(const std::string& text) {
    const int writeError = base::writeAll(STDOUT_FILENO, text.data(), text.size());
    if (writeError == EPIPE) base::endByBrokenPipe();
    return writeError == 0;
}

// Everything after the first line (the header).
std::string withoutHeader(const std::string& text) {
    const std::size_t newline = text.find('\n');
    return newline == std::string::npos ? std::string() : text.substr(newline + 1);
}

// The live sources followed as the window follows them: each spot written
// as it comes (text and CSV), the connections' states on standard error,
// until --until spots have come (or for ever).
int followLive(const SpotsRequest& request) {
    const std::vector<std::string> names = spotSourceNames(request.live);
    const auto mailbox = std::make_shared<kernel::SpotMailbox>();
    const std::unique_ptr<SpotFeed> feed = startSpotSources(request.live, mailbox, false);
    const bool streamed = request.format == "text" || request.format == "csv";
    std::vector<spots::Spot> heard;
    if (streamed && !writeOut(spotsIn(request.format, {}, request.view))) return exitOutputLost;
    while (request.until == 0 || static_cast<long>(heard.size()) < request.until) {
        for (kernel::SpotReport& report : kernel::takeSpotReports(*mailbox)) {
            if (report.state)
                std::fprintf(stderr, "quorvane: %s %s\n", report.source < names.size() ? names[report.source].c_str() : "?",
                             report.state->c_str());
            if (report.notRead > 0) std::fprintf(stderr, "quorvane: %ld %s not read\n", report.notRead, report.notRead == 1 ? "line" : "lines");
            for (spots::Spot& spot : report.spots) {
                if (request.until != 0 && static_cast<long>(heard.size()) >= request.until) break;
                spots::classify(spot, request.read.kIndex);
                if (streamed && !writeOut(withoutHeader(spotsIn(request.format, {spot}, request.view)))) return exitOutputLost;
                heard.push_back(std::move(spot));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!streamed && !writeOut(spotsIn(request.format, heard, request.view))) return exitOutputLost;
    return 0;
}

// Today's decimal year, for the field model when --epoch is not given.
double epochToday() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return scatter::epochOfDate(utc.tm_year + 1900, utc.tm_yday);
}

// Each spot placed as its scatter, written in the format asked for. An FAI
// spot's marks are F2's on a map of the pair (30 degrees of longitude by 20
// of latitude round its midpoint).
std::string placedIn(const SpotsRequest& request, const std::vector<spots::Spot>& list) {
    spotgeo::PlaceOptions options;
    options.kIndex = request.read.kIndex;
    options.auModel = scatter::exactFieldModel(request.epoch ? *request.epoch : epochToday());
    options.faiModel = options.auModel;
    scatter::updateScatterGeometry(options.geometry);
    std::vector<spotgeo::PlacedEntry> entries;
    for (const spots::Spot& spot : list) {
        if (const auto ends = spotgeo::spotEnds(spot); ends && spot.propagation == spots::Propagation::Fai) {
            const geodesy::GeoPoint middle = spotgeo::midpoint(ends->spotter, ends->dx);
            const int top = std::min(90, static_cast<int>(std::lround(middle.latitude)) + 10);
            const int left = std::max(-180, static_cast<int>(std::lround(middle.longitude)) - 15);
            options.frame = map::frameOfRect(map::MapRect{top, top - 20, left, std::min(180, left + 30)});
        }
        entries.push_back({&spot, spotgeo::placeSpot(spot, options)});
    }
    if (request.format == "csv") return spotgeo::placedCsv(entries);
    if (request.format == "geojson") return spotgeo::placedGeoJson(entries);
    if (request.format == "kml") return spotgeo::placedKml(entries);
    return spotgeo::placedText(entries);
}

}  // namespace

bool isSpotsCommand(int argc, char** argv) { return argc >= 2 && std::string(argv[1]) == "spots"; }

int runSpotsCommand(int argc, char** argv) {
    SpotsRequest request;
    const int argumentStatus = readArguments(argc, argv, request);
    if (argumentStatus != argumentTaken) return argumentStatus;
    if (base::standardDescriptorWasClosed(STDOUT_FILENO)) {
        std::fprintf(stderr, "quorvane: standard output is closed; nothing read\n");
        return exitOutputLost;
    }
    if (request.live.any()) {
        const int status = followLive(request);
        if (status == exitOutputLost) std::fprintf(stderr, "quorvane: standard output could not be written\n");
        return status;
    }
    std::string bytes, error;
    if (!readSource(request.source, bytes, error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        return exitUnreadable;
    }
    const spots::SpotLog log = spots::readSpotSource(bytes, request.read);
    const std::string out = request.placed ? placedIn(request, log.spots) : spotsIn(request.format, log.spots, request.view);
    const int writeError = base::writeAll(STDOUT_FILENO, out.data(), out.size());
    if (writeError == EPIPE) base::endByBrokenPipe();
    if (writeError != 0) {
        std::fprintf(stderr, "quorvane: standard output could not be written\n");
        return exitOutputLost;
    }
    if (log.notRead > 0 || log.outOfBand > 0) {
        std::string summary = std::to_string(log.spots.size()) + (log.spots.size() == 1 ? " spot read" : " spots read");
        if (log.notRead > 0) summary += ", " + std::to_string(log.notRead) + (log.notRead == 1 ? " line not read" : " lines not read");
        if (log.outOfBand > 0)
            summary += ", " + std::to_string(log.outOfBand) + " on HF or no band left out" + (request.read.keepHf ? "" : " (--hf keeps HF)");
        std::fprintf(stderr, "quorvane: %s\n", summary.c_str());
    }
    return 0;
}

}  // namespace app
