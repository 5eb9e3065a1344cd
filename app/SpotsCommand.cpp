#include "app/SpotsCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Compute.h"
#include "base/Files.h"
#include "base/StandardDescriptors.h"
#include "geodesy/GridSquare.h"
#include "spots/SpotFiles.h"
#include "spots/SpotLog.h"

namespace app {

namespace {

constexpr int exitUnreadable = 1;
constexpr int exitUsage = 2;
constexpr int exitOutputLost = 3;

// A log of a whole contest season is some megabytes; a file past this is
// not one (and is not read into memory).
constexpr std::size_t spotSourceMaxBytes = 64u << 20;

int usageError(const std::string& message) {
    std::fprintf(stderr,
                 "quorvane: %s\nusage: quorvane spots FILE|- [--format text|csv|geojson|kml] [--from GRID] [--k K] [--hf]\n",
                 message.c_str());
    return exitUsage;
}

int valueError(const std::string& message) {
    std::fprintf(stderr, "quorvane: %s\n", message.c_str());
    return exitUsage;
}

struct SpotsRequest {
    std::string source;  // a file name, or "-" for standard input
    std::string format = "text";
    spots::SpotView view;
    spots::ReadOptions read;
};

constexpr int argumentsRead = -1;

int readArguments(int argc, char** argv, SpotsRequest& request) {
    bool haveSource = false;
    for (int k = 2; k < argc; ++k) {
        const std::string arg = argv[k];
        auto value = [&](std::string& into) {
            if (k + 1 >= argc || argv[k + 1][0] == '\0') return false;
            into = argv[++k];
            return true;
        };
        std::string text;
        if (arg == "--format") {
            if (!value(request.format)) return usageError("--format needs a value");
            if (const std::string refusal = formatRefusal(request.format); !refusal.empty()) return valueError(refusal);
        } else if (arg == "--from") {
            if (!value(text)) return usageError("--from needs a grid square");
            if (!geodesy::isGridSquare(text)) return valueError("\"" + base::printableExcerpt(text) + "\" is not a grid square");
            for (char& ch : text) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
            request.view.homeSquare = text;
        } else if (arg == "--k") {
            if (!value(text)) return usageError("--k needs a value");
            if (text.size() != 1 || text[0] < '0' || text[0] > '9')
                return valueError("--k takes a K-index of 0 to 9, not \"" + base::printableExcerpt(text) + "\"");
            request.read.kIndex = text[0] - '0';
        } else if (arg == "--hf") {
            request.read.keepHf = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + base::printableExcerpt(arg));
        } else if (!haveSource) {
            request.source = arg;
            haveSource = true;
        } else {
            return usageError("only one file of spots can be given");
        }
    }
    if (!haveSource) return usageError("spots needs a file of spot lines or an ADIF log (- for standard input)");
    return argumentsRead;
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

}  // namespace

bool isSpotsCommand(int argc, char** argv) { return argc >= 2 && std::string(argv[1]) == "spots"; }

int runSpotsCommand(int argc, char** argv) {
    SpotsRequest request;
    const int argumentStatus = readArguments(argc, argv, request);
    if (argumentStatus != argumentsRead) return argumentStatus;
    if (base::standardDescriptorWasClosed(STDOUT_FILENO)) {
        std::fprintf(stderr, "quorvane: standard output is closed; nothing read\n");
        return exitOutputLost;
    }
    std::string bytes, error;
    if (!readSource(request.source, bytes, error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        return exitUnreadable;
    }
    const spots::SpotLog log = spots::readSpotSource(bytes, request.read);
    const std::string out = spotsIn(request.format, log.spots, request.view);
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
