#include "app/Compute.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/MapChoice.h"
#include "app/StartUp.h"
#include "base/Files.h"
#include "base/Folders.h"
#include "base/StandardDescriptors.h"
#include "app/CommandLine.h"
#include "base/KeyValueText.h"
#include "formats/ResultFiles.h"
#include "geodesy/GridSquare.h"
#include "kernel/Program.h"
#include "platform/headless/ScriptPlatform.h"
#include "scatter/FieldModel.h"

namespace app {

namespace {

constexpr int exitUsage = 2;
constexpr int exitOutputLost = 3;

int usageError(const std::string& message) {
    std::fprintf(stderr, "quorvane: %s\nusage: quorvane fai GRID1 GRID2 | loci GRID | au GRID [--k K] [OPTION]... [MAP]\n",
                 message.c_str());
    return exitUsage;
}

int valueError(const std::string& message) {
    std::fprintf(stderr, "quorvane: %s\n", message.c_str());
    return exitUsage;
}

// What the command line asks for.
struct ComputeRequest {
    std::string command;  // fai, loci or au
    std::vector<std::string> grids;
    std::string format = "text";
    MapChoice choice;
    int heightKm = 110;
    std::string kIndex;  // au with --k: F4 at this K-index; empty: F3
    kernel::FieldRequest field;
};

constexpr int argumentsRead = 0;

std::size_t gridsNeeded(const std::string& command) { return command == "fai" ? 2u : 1u; }

// The options, grid squares and map name after the command; argumentsRead,
// or the exit status after the error message.
int readArguments(int argc, char** argv, ComputeRequest& request) {
    const std::string& command = request.command;
    MapChoice& choice = request.choice;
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
        } else if (arg == "--height") {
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
        } else if (arg == "--frame" || arg == "--centre" || arg == "--center" || arg == "--span" || arg == "--region") {
            // The map as the window takes it: a frame made from the world atlas.
            if (!value(text)) return usageError(arg + " needs a value");
            (arg == "--frame" ? choice.frame : arg == "--span" ? choice.span : arg == "--region" ? choice.region
                                                                                      : choice.centre) = text;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + base::printableExcerpt(arg));
        } else if (request.grids.size() < gridsNeeded(command)) {
            if (!geodesy::isGridSquare(arg)) return valueError("\"" + base::printableExcerpt(arg) + "\" is not a grid square");
            request.grids.push_back(arg);
        } else if (choice.mapName.empty()) {
            choice.mapName = arg;
        } else {
            return usageError("only one map name can be given");
        }
    }
    if (request.grids.size() < gridsNeeded(command))
        return usageError(command + " needs " + (command == "fai" ? "two grid squares" : "a grid square"));
    return argumentsRead;
}

// The keys a user would press (without a mouse grid squares are typed): the
// height by F8, then the analysis.
std::string keyScript(const ComputeRequest& request) {
    const std::vector<std::string>& grids = request.grids;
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

// The record in the --format asked for.
std::string resultIn(const std::string& format, const formats::ResultRecord& record) {
    if (format == "csv") return formats::resultCsv(record);
    if (format == "geojson") return formats::resultGeoJson(record);
    if (format == "kml") return formats::resultKml(record);
    return formats::resultText(record);
}

}  // namespace

std::string formatRefusal(const std::string& format) {
    if (format == "text" || format == "csv" || format == "geojson" || format == "kml") return {};
    return "--format takes text, csv, geojson or kml, not \"" + base::printableExcerpt(format) + "\"";
}

bool isComputeCommand(int argc, char** argv) {
    if (argc < 2) return false;
    const std::string command = argv[1];
    return command == "fai" || command == "loci" || command == "au";
}

int runCompute(int argc, char** argv) {
    ComputeRequest request;
    request.command = argv[1];
    const int argumentStatus = readArguments(argc, argv, request);
    if (argumentStatus != argumentsRead) return argumentStatus;
    // Nothing could be seen of what would be computed.
    if (base::standardDescriptorWasClosed(STDOUT_FILENO)) {
        std::fprintf(stderr, "quorvane: standard output is closed; nothing computed\n");
        return exitOutputLost;
    }
    const std::string script = keyScript(request);

    kernel::MapRequest mapRequest;
    std::string error;
    if (!resolveMapChoice(request.choice, mapRequest, error)) return valueError(error);

    platform::ScriptParseResult parsed = platform::parseScript(script, request.command);
    if (!parsed.error.empty()) return valueError(parsed.error);
    platform::ScriptOptions options;
    options.mousePresent = false;
    platform::ScriptPlatform io(parsed.commands, options);
    io.mapArgument = request.choice.mapName;
    io.dataFolders = base::dataFolders(base::environmentOfThisProcess());
    kernel::Program program(io, request.field);
    program.mapRequest = mapRequest;
    const int status = runProgram(program);
    if (!program.state.dataFileMessage.empty())
        std::fprintf(stderr, "quorvane: %s\n", base::printableExcerpt(program.state.dataFileMessage, 200).c_str());
    if (status != 0) return status;

    const std::string out = resultIn(request.format, program.state.results);
    const int writeError = base::writeAll(STDOUT_FILENO, out.data(), out.size());
    // A reader that left early (`| head`) has what it wanted: the program
    // ends as programs that write to a pipe do, without a message.
    if (writeError == EPIPE) base::endByBrokenPipe();
    if (writeError != 0) {
        std::fprintf(stderr, "quorvane: standard output could not be written\n");
        return exitOutputLost;
    }
    return 0;
}

}  // namespace app
