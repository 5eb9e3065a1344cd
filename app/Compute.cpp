#include "app/Compute.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/MapChoice.h"
#include "app/StartUp.h"
#include "base/Files.h"
#include "base/Folders.h"
#include "base/StandardDescriptors.h"
#include "display/Screen.h"
#include "app/CommandLine.h"
#include "base/KeyValueText.h"
#include "formats/ResultFiles.h"
#include "geodesy/GridSquare.h"
#include "kernel/DataFiles.h"
#include "kernel/Program.h"
#include "map/MapFile.h"
#include "platform/headless/ScriptPlatform.h"
#include "scatter/FieldModel.h"

namespace app {

namespace {

constexpr int exitUsage = 2;
constexpr int exitOutputLost = 3;
// The analysis ran and found nothing on the frame (no mark, no locus point,
// no isocline point): what was drawn (the stations) is printed as ever.
constexpr int exitNothingFound = 4;

// How far around the stations a frame the program makes itself reaches:
// the ground reach of a scatter point at the highest height F8 offers
// (about 11 degrees of arc), and a little.
constexpr double selfFrameMarginDeg = 12;

constexpr const char* computeUsage = "usage: quorvane fai GRID1 GRID2 | fai --pairs FILE | loci GRID | au GRID [--k K] [OPTION]... [MAP]";

int usageError(const std::string& message) { return commandUsageError(message, computeUsage); }

int valueError(const std::string& message) { return commandValueError(message); }

// What the command line asks for.
struct ComputeRequest {
    std::string command;  // fai, loci or au
    std::vector<std::string> grids;
    std::string format = "text";
    MapChoice choice;
    int heightKm = 110;
    std::string kIndex;  // au with --k: F4 at this K-index; empty: F3
    kernel::FieldRequest field;
    std::string pairsFile;  // fai --pairs FILE ("-": standard input): a batch, no grid squares
};

std::size_t gridsNeeded(const ComputeRequest& request) {
    if (!request.pairsFile.empty()) return 0;
    return request.command == "fai" ? 2u : 1u;
}

// The options, grid squares and map name after the command; argumentTaken,
// or the exit status after the error message.
int readArguments(int argc, char** argv, ComputeRequest& request) {
    const std::string& command = request.command;
    MapChoice& choice = request.choice;
    const auto option = [&](const std::string& arg, const OptionValue& value) {
        std::string text;
        if (arg == "--height") {
            if (!value(text)) return usageError("--height needs a value");
            char* end = nullptr;
            const long height = std::strtol(text.c_str(), &end, 10);
            if (end == text.c_str() || *end != '\0' || height < 90 || height > 120 || height % 10 != 0)
                return valueError("--height takes 90, 100, 110 or 120 (km), not \"" + base::printableExcerpt(text) + "\"");
            request.heightKm = static_cast<int>(height);
        } else if (arg == "--k") {
            if (command != "au") return usageError("--k is for au only");
            if (!value(request.kIndex)) return usageError("--k needs a value");
            const std::string& kIndex = request.kIndex;
            if (kIndex.size() != 1 || kIndex[0] < '3' || kIndex[0] > '9')
                return valueError("--k takes a K-index of 3 to 9, not \"" + base::printableExcerpt(kIndex) + "\"");
        } else if (arg == "--field") {
            std::string error;
            if (!value(text)) return usageError("--field needs a value");
            if (!takeFieldModel(request.field, text, error)) return valueError(error);
        } else if (arg == "--epoch") {
            std::string error;
            if (!value(text)) return usageError("--epoch needs a value");
            if (!takeFieldEpoch(request.field, text, error)) return valueError(error);
        } else if (arg == "--pairs") {
            if (command != "fai") return usageError("--pairs is for fai only");
            if (!value(request.pairsFile)) return usageError("--pairs needs a file name, or - for standard input");
            if (!request.grids.empty()) return usageError("--pairs takes the grid squares from its file");
        } else if (arg == "--frame" || arg == "--centre" || arg == "--center" || arg == "--span" || arg == "--region") {
            // The map as the window takes it: a frame made from the world atlas.
            if (!value(text)) return usageError(arg + " needs a value");
            (arg == "--frame" ? choice.frame : arg == "--span" ? choice.span : arg == "--region" ? choice.region
                                                                                      : choice.centre) = text;
        } else {
            return notAnOption;
        }
        return argumentTaken;
    };
    const auto operand = [&](const std::string& arg) {
        if (request.grids.size() < gridsNeeded(request)) {
            if (!geodesy::isGridSquare(arg)) return valueError("\"" + base::printableExcerpt(arg) + "\" is not a grid square");
            request.grids.push_back(arg);
        } else if (choice.mapName.empty()) {
            choice.mapName = arg;
        } else {
            return usageError("only one map name can be given");
        }
        return argumentTaken;
    };
    if (const int status = readCommandArguments(argc, argv, computeUsage, request.format, option, operand); status != argumentTaken)
        return status;
    if (request.grids.size() < gridsNeeded(request))
        return usageError(command + " needs " + (command == "fai" ? "two grid squares" : "a grid square"));
    return argumentTaken;
}

// The keys a user would press (without a mouse grid squares are typed): the
// height by F8, then the analysis.
std::string keyScript(const ComputeRequest& request, const std::vector<std::string>& grids) {
    std::string script;
    const int heightKm = request.heightKm;
    const int heightPresses = heightKm == 110 ? 0 : heightKm == 120 ? 1 : heightKm == 90 ? 2 : 3;
    for (int i = 0; i < heightPresses; ++i) script += "key F8\n";
    if (request.command == "fai") {
        script += "key F2\ntype " + grids[0] + "\nenter\ntype " + grids[1] + "\nenter\n";
    } else if (request.command == "loci") {
        script += "key F1\ntype " + grids[0] + "\nenter\n";
    } else if (request.kIndex.empty()) {
        script += "key F3\ntype " + grids[0] + "\nenter\n";
    } else {
        script += "key F4\ntype " + request.kIndex + "\nenter\ntype " + grids[0] + "\nenter\n";
    }
    return script;
}

// The stations of the request in map form (degrees).
std::vector<geodesy::GeoPoint> stationsOf(const std::vector<std::string>& grids) {
    std::vector<geodesy::GeoPoint> points;
    for (std::string grid : grids) {
        geodesy::GridSquareCodes codes;
        const geodesy::GeoPoint radians = geodesy::gridSquareToGeo(grid, codes, [](int) {});
        points.push_back({static_cast<float>(radians.latitude * 180.0 / M_PI),
                          static_cast<float>(radians.longitude * 180.0 / M_PI)});
    }
    return points;
}

double wrapped(double longitude) {
    while (longitude >= 180) longitude -= 360;
    while (longitude < -180) longitude += 360;
    return longitude;
}

// Without a map named, the default map serves as ever when it holds every
// station; otherwise the program frames itself around them (a --frame of
// their box and `selfFrameMarginDeg` around it, made from the atlas).
// Empty: the default map (or none could be read, which the run reports).
std::string selfFrame(const std::vector<std::string>& grids, const std::vector<std::string>& folders) {
    const std::vector<geodesy::GeoPoint> stations = stationsOf(grids);
    std::vector<std::uint8_t> bytes;
    const std::string path = kernel::findDataFile(folders, "map.esp");
    if (path.empty() || !map::readWholeFile(path, bytes)) return {};
    const map::MapLoadResult loaded = map::parseMapFile(bytes);
    if (loaded.status != map::MapLoadStatus::Loaded) return {};
    const map::MapFrame& frame = loaded.frame;
    bool allOnMap = true;
    for (const geodesy::GeoPoint& p : stations) {
        double east = p.longitude - frame.leftLongitude;
        while (east < 0) east += 360;
        while (east >= 360) east -= 360;
        allOnMap = allOnMap && p.latitude <= frame.topLatitude && p.latitude >= frame.bottomLatitude &&
                   east <= frame.rightLongitude - frame.leftLongitude;
    }
    if (allOnMap) return {};
    // The box of the stations, in longitude about the first one (a pair may
    // lie across 180 degrees).
    double north = -90, south = 90, westOffset = 0, eastOffset = 0;
    for (const geodesy::GeoPoint& p : stations) {
        north = std::max(north, double(p.latitude));
        south = std::min(south, double(p.latitude));
        const double offset = wrapped(p.longitude - stations[0].longitude);
        westOffset = std::min(westOffset, offset);
        eastOffset = std::max(eastOffset, offset);
    }
    north = std::min(89.0, north + selfFrameMarginDeg);
    south = std::max(-89.0, south - selfFrameMarginDeg);
    const double poleward = std::min(80.0, std::max(std::fabs(north), std::fabs(south)));
    const double lonMargin = selfFrameMarginDeg / std::cos(poleward * M_PI / 180.0);
    double west = stations[0].longitude + westOffset - lonMargin;
    double east = stations[0].longitude + eastOffset + lonMargin;
    if (east - west >= 360) {
        west = -180;
        east = 180;
    } else {
        west = wrapped(west);
        east = wrapped(east);
    }
    char text[96];
    std::snprintf(text, sizeof text, "%.0f,%.0f,%.0f,%.0f", std::ceil(north), std::floor(south), std::floor(west),
                  std::ceil(east));
    return text;
}

// True when the analysis drew nothing on the frame: no mark, no point of a
// locus, no isocline point.
bool nothingFound(const formats::ResultRecord& record) {
    if (!record.marks.empty() || !record.isoclinePoints.empty()) return false;
    for (const formats::ResultLocus& locus : record.loci)
        for (const std::vector<formats::ResultPoint>& branch : locus.branches)
            if (!branch.empty()) return false;
    return true;
}

formats::ResultForm formOf(const std::string& format) {
    if (format == "csv") return formats::ResultForm::Csv;
    if (format == "geojson") return formats::ResultForm::GeoJson;
    if (format == "kml") return formats::ResultForm::Kml;
    return formats::ResultForm::Text;
}

// The record in the --format asked for.
std::string resultIn(const std::string& format, const formats::ResultRecord& record) {
    switch (formOf(format)) {
    case formats::ResultForm::Csv: return formats::resultCsv(record);
    case formats::ResultForm::GeoJson: return formats::resultGeoJson(record);
    case formats::ResultForm::Kml: return formats::resultKml(record);
    case formats::ResultForm::Text: break;
    }
    return formats::resultText(record);
}

// One computation: the program, headless, given the keys of `grids`.
struct Computed {
    int status = 0;
    formats::ResultRecord record;
    std::string why;  // row 21 of the last screen, trailing blanks taken off
};

Computed compute(const ComputeRequest& request, const std::vector<std::string>& grids,
                 const kernel::MapRequest& mapRequest, const std::vector<std::string>& dataFolders) {
    Computed computed;
    const platform::ScriptParseResult parsed = platform::parseScript(keyScript(request, grids), request.command);
    if (!parsed.error.empty()) {
        computed.status = valueError(parsed.error);
        return computed;
    }
    platform::ScriptOptions options;
    options.mousePresent = false;
    platform::ScriptPlatform io(parsed.commands, options);
    io.mapArgument = request.choice.mapName;
    io.dataFolders = dataFolders;
    kernel::Program program(io, request.field);
    program.mapRequest = mapRequest;
    computed.status = runProgram(program);
    if (!program.state.dataFileMessage.empty())
        std::fprintf(stderr, "quorvane: %s\n", base::printableExcerpt(program.state.dataFileMessage, 200).c_str());
    computed.record = std::move(program.state.results);
    computed.why = display::textRow(io.screen, 21);
    computed.why.erase(computed.why.find_last_not_of(' ') + 1);
    return computed;
}

// Writes `text` to standard output: 0, or the exit status after the message.
// A reader that left early (`| head`) has what it wanted: the program ends
// as programs that write to a pipe do, without a message.
int writeOut(const std::string& text) {
    if (text.empty()) return 0;
    const int writeError = base::writeAll(STDOUT_FILENO, text.data(), text.size());
    if (writeError == EPIPE) base::endByBrokenPipe();
    if (writeError != 0) {
        std::fprintf(stderr, "quorvane: standard output could not be written\n");
        return exitOutputLost;
    }
    return 0;
}

// The longest line of a pairs file read; a longer one is a bad line.
constexpr std::size_t maxPairLineBytes = 1024;

// A line of a pairs file: two grid squares apart by blanks or a comma. A
// blank line or one that starts with '#' holds none (false, `why` empty); a
// bad one gives false and the reason in `why`.
bool readPairLine(const std::string& line, std::vector<std::string>& grids, std::string& why) {
    grids.clear();
    why.clear();
    if (line.size() > maxPairLineBytes) {
        why = "a line longer than " + std::to_string(maxPairLineBytes) + " bytes";
        return false;
    }
    std::string word;
    std::vector<std::string> words;
    for (char ch : line + ' ') {
        if (ch == ' ' || ch == '\t' || ch == ',' || ch == '\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += ch;
        }
    }
    if (words.empty() || words[0][0] == '#') return false;
    if (words.size() != 2) {
        why = "two grid squares are needed, not \"" + base::printableExcerpt(line) + "\"";
        return false;
    }
    for (const std::string& grid : words) {
        if (!geodesy::isGridSquare(grid)) {
            why = "\"" + base::printableExcerpt(grid) + "\" is not a grid square";
            return false;
        }
    }
    grids = words;
    return true;
}

// fai --pairs: each pair of the file computed as `quorvane fai GRID1 GRID2`
// computes it, the results under the key "GRID1 GRID2" as the line gives
// them (formats::keyedResult), written as they are made. A bad line is
// named on standard error and counted; the others are computed.
int runPairs(const ComputeRequest& request, const kernel::MapRequest& mapRequest,
             const std::vector<std::string>& dataFolders) {
    std::ifstream file;
    if (request.pairsFile != "-") {
        file.open(request.pairsFile, std::ios::binary);
        if (!file) return valueError("cannot read the pairs file " + base::printableExcerpt(request.pairsFile));
    }
    std::istream& in = request.pairsFile == "-" ? std::cin : file;
    formats::KeyedResults results;
    results.form = formOf(request.format);
    if (const int status = writeOut(formats::keyedResultsStart(results))) return status;
    long lineNumber = 0, pairs = 0, bad = 0;
    std::string line, why;
    std::vector<std::string> grids;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!readPairLine(line, grids, why)) {
            if (why.empty()) continue;
            ++pairs;
            ++bad;
            std::fprintf(stderr, "quorvane: %s line %ld: %s\n", request.pairsFile == "-" ? "standard input" :
                         base::printableExcerpt(request.pairsFile).c_str(), lineNumber, why.c_str());
            continue;
        }
        ++pairs;
        // Without a map named, each pair is framed as its single run frames
        // it: the default map when it holds both stations, else a frame
        // around them.
        kernel::MapRequest pairMap = mapRequest;
        const MapChoice& choice = request.choice;
        if (choice.mapName.empty() && choice.frame.empty() && choice.centre.empty() && choice.region.empty()) {
            MapChoice framed = choice;
            framed.frame = selfFrame(grids, dataFolders);
            std::string error;
            if (!framed.frame.empty() && !resolveMapChoice(framed, pairMap, error)) return valueError(error);
        }
        const Computed computed = compute(request, grids, pairMap, dataFolders);
        // A data file missing or invalid fails every pair alike: the batch ends.
        if (computed.status != 0) return computed.status;
        if (const int status = writeOut(formats::keyedResult(results, grids[0] + " " + grids[1], computed.record)))
            return status;
    }
    if (in.bad()) {
        std::fprintf(stderr, "quorvane: the pairs file could not be read to its end\n");
        return exitUsage;
    }
    if (const int status = writeOut(formats::keyedResultsEnd(results))) return status;
    if (bad > 0) {
        std::fprintf(stderr, "quorvane: %ld of %ld pairs not computed (bad lines)\n", bad, pairs);
        return exitUsage;
    }
    return 0;
}

}  // namespace

const ComputeCommand* findComputeCommand(int argc, char** argv) {
    if (argc < 2) return nullptr;
    for (const ComputeCommand& command : computeCommands)
        if (std::strcmp(argv[1], command.name) == 0) return &command;
    return nullptr;
}

std::string formatRefusal(const std::string& format) {
    if (format == "text" || format == "csv" || format == "geojson" || format == "kml") return {};
    return "--format takes text, csv, geojson or kml, not \"" + base::printableExcerpt(format) + "\"";
}

int commandUsageError(const std::string& message, const char* usage) {
    std::fprintf(stderr, "quorvane: %s\n%s\n", message.c_str(), usage);
    return exitUsage;
}

int commandValueError(const std::string& message) {
    std::fprintf(stderr, "quorvane: %s\n", message.c_str());
    return exitUsage;
}

int readCommandArguments(int argc, char** argv, const char* usage, std::string& format,
                         const std::function<int(const std::string& option, const OptionValue& value)>& option,
                         const std::function<int(const std::string& operand)>& operand) {
    for (int k = 2; k < argc; ++k) {
        const std::string arg = argv[k];
        const OptionValue value = [&](std::string& into) {
            if (k + 1 >= argc || argv[k + 1][0] == '\0') return false;
            into = argv[++k];
            return true;
        };
        int status = argumentTaken;
        if (arg == "--format") {
            if (!value(format)) return commandUsageError("--format needs a value", usage);
            if (const std::string refusal = formatRefusal(format); !refusal.empty()) return commandValueError(refusal);
        } else if (arg.size() > 1 && arg[0] == '-') {
            status = option(arg, value);
            if (status == notAnOption) return commandUsageError("unknown option " + base::printableExcerpt(arg), usage);
        } else {
            status = operand(arg);
        }
        if (status != argumentTaken) return status;
    }
    return argumentTaken;
}

int runCompute(int argc, char** argv) {
    ComputeRequest request;
    request.command = argv[1];
    const int argumentStatus = readArguments(argc, argv, request);
    if (argumentStatus != argumentTaken) return argumentStatus;
    // Nothing could be seen of what would be computed.
    if (base::standardDescriptorWasClosed(STDOUT_FILENO)) {
        std::fprintf(stderr, "quorvane: standard output is closed; nothing computed\n");
        return exitOutputLost;
    }
    const std::vector<std::string> folders = base::dataFolders(base::environmentOfThisProcess());
    MapChoice& choice = request.choice;
    if (choice.mapName.empty() && choice.frame.empty() && choice.centre.empty() && choice.region.empty()) {
        choice.frame = selfFrame(request.grids, folders);
        if (!choice.frame.empty())
            std::fprintf(stderr, "quorvane: the default map does not hold the station%s: on --frame %s\n",
                         request.grids.size() == 1 ? "" : "s", choice.frame.c_str());
    }
    kernel::MapRequest mapRequest;
    std::string error;
    if (!resolveMapChoice(request.choice, mapRequest, error)) return valueError(error);
    const std::vector<std::string> dataFolders = base::dataFolders(base::environmentOfThisProcess());
    if (!request.pairsFile.empty()) return runPairs(request, mapRequest, dataFolders);

    const Computed computed = compute(request, request.grids, mapRequest, dataFolders);
    if (computed.status != 0) return computed.status;
    if (const int status = writeOut(resultIn(request.format, computed.record))) return status;
    // The screen's word on what it found (row 21), where it gave one: that
    // the condition is met beyond the frame's edge, that the aurora in reach
    // has no partner area.
    const std::string& why = computed.why;
    if (nothingFound(computed.record)) {
        std::fprintf(stderr, "quorvane: nothing found on this frame%s%s\n", why.empty() ? "" : ": ", why.c_str());
        return exitNothingFound;
    }
    if (!why.empty()) std::fprintf(stderr, "quorvane: %s\n", why.c_str());
    return 0;
}

}  // namespace app
