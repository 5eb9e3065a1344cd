#include "app/Compute.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/MapChoice.h"
#include "app/StartUp.h"
#include "base/Files.h"
#include "base/Folders.h"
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

std::string number(double value, const char* format) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The plain text form: one line a station, a mark or a scatterer, and a
// line a locus with its number of points.
std::string resultText(const formats::ResultRecord& record) {
    std::string text = "# height " + number(record.heightKm, "%.0f") + " km, field model " +
                       (record.exactField ? "WMM2025 at " + number(record.epoch, "%.2f") : std::string("dip table"));
    if (record.kIndex) text += ", K-index " + number(*record.kIndex, "%.0f");
    text += "\n";
    for (const auto& station : record.stations)
        text += station.role + " " + std::string(base::trimEnd(station.name, " ")) + " " +
                number(station.at.latitude, "%.4f") + " " + number(station.at.longitude, "%.4f") + "\n";
    for (const auto& mark : record.marks) {
        text += "mark " + number(mark.at.latitude, "%.4f") + " " + number(mark.at.longitude, "%.4f") + " deviation " +
                number(mark.deviationDeg, "%.4f") + (mark.close ? " close" : " within") + " pixel " +
                std::to_string(mark.pixelX) + " " + std::to_string(mark.pixelY);
        if (record.exactField)
            text += " aspect-loss-estimate-dB " + number(formats::aspectLossDbEstimate(mark.deviationDeg), "%.2f");
        text += "\n";
    }
    for (const auto& locus : record.loci) {
        std::size_t points = 0;
        for (const auto& branch : locus.branches) points += branch.size();
        text += locus.kind + " locus " + number(locus.angleDeg, "%.2f") + " deg, " + std::to_string(points) + " points\n";
    }
    if (!record.isoclinePoints.empty())
        text += "isocline points " + std::to_string(record.isoclinePoints.size()) + "\n";
    if (record.marks.empty() && record.loci.empty() && record.isoclinePoints.empty()) text += "no solution\n";
    return text;
}

}  // namespace

bool isComputeCommand(int argc, char** argv) {
    if (argc < 2) return false;
    const std::string command = argv[1];
    return command == "fai" || command == "loci" || command == "au";
}

int runCompute(int argc, char** argv) {
    const std::string command = argv[1];
    std::vector<std::string> grids;
    std::string format = "text";
    MapChoice choice;
    int heightKm = 110;
    std::string kIndex;
    kernel::FieldRequest field;
    for (int k = 2; k < argc; ++k) {
        const std::string arg = argv[k];
        auto value = [&](std::string& into) {
            if (k + 1 >= argc || argv[k + 1][0] == '\0') return false;
            into = argv[++k];
            return true;
        };
        std::string text;
        if (arg == "--format") {
            if (!value(format)) return usageError("--format needs a value");
            if (format != "text" && format != "csv" && format != "geojson" && format != "kml")
                return valueError("--format takes text, csv, geojson or kml, not \"" + base::printableExcerpt(format) + "\"");
        } else if (arg == "--height") {
            if (!value(text)) return usageError("--height needs a value");
            char* end = nullptr;
            const long height = std::strtol(text.c_str(), &end, 10);
            if (end == text.c_str() || *end != '\0' || height < 90 || height > 120 || height % 10 != 0)
                return valueError("--height takes 90, 100, 110 or 120 (km), not \"" + base::printableExcerpt(text) + "\"");
            heightKm = static_cast<int>(height);
        } else if (arg == "--k") {
            if (command != "au") return usageError("--k is for au only");
            if (!value(kIndex)) return usageError("--k needs a value");
            if (kIndex.size() != 1 || kIndex[0] < '3' || kIndex[0] > '9')
                return valueError("--k takes a K-index of 3 to 9, not \"" + base::printableExcerpt(kIndex) + "\"");
        } else if (arg == "--field") {
            if (!value(text)) return usageError("--field needs a value");
            if (text == "exact" || text == "wmm") field.kind = scatter::FieldModelKind::Exact;
            else if (text == "table") field.kind = scatter::FieldModelKind::Table;
            else return valueError("--field takes exact (or wmm) or table, not \"" + base::printableExcerpt(text) + "\"");
            field.kindGiven = true;
        } else if (arg == "--epoch") {
            std::string error;
            if (!value(text)) return usageError("--epoch needs a value");
            if (!scatter::parseEpoch(text, field.epoch, error)) return valueError(error);
            field.epochGiven = true;
        } else if (arg == "--frame" || arg == "--centre" || arg == "--center" || arg == "--span" || arg == "--region") {
            // The map as the window takes it: a frame made from the world atlas.
            if (!value(text)) return usageError(arg + " needs a value");
            (arg == "--frame" ? choice.frame : arg == "--span" ? choice.span : arg == "--region" ? choice.region
                                                                                      : choice.centre) = text;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + base::printableExcerpt(arg));
        } else if (grids.size() < (command == "fai" ? 2u : 1u)) {
            if (!geodesy::isGridSquare(arg)) return valueError("\"" + base::printableExcerpt(arg) + "\" is not a grid square");
            grids.push_back(arg);
        } else if (choice.mapName.empty()) {
            choice.mapName = arg;
        } else {
            return usageError("only one map name can be given");
        }
    }
    if (grids.size() < (command == "fai" ? 2u : 1u)) return usageError(command + " needs " + (command == "fai" ? "two grid squares" : "a grid square"));

    // The keys a user would press (without a mouse grid squares are typed):
    // the height by F8, then the analysis.
    std::string script;
    const int heightPresses = heightKm == 110 ? 0 : heightKm == 120 ? 1 : heightKm == 90 ? 2 : 3;
    for (int i = 0; i < heightPresses; ++i) script += "key F8\n";
    if (command == "fai") {
        script += "key F2\ntype " + grids[0] + "\nenter\ntype " + grids[1] + "\nenter\n";
    } else if (command == "loci") {
        script += "key F1\ntype " + grids[0] + "\nenter\n";
    } else if (kIndex.empty()) {
        script += "key F3\ntype " + grids[0] + "\nenter\n";
    } else {
        script += "key F4\ntype " + kIndex + "\nenter\ntype " + grids[0] + "\nenter\n";
    }
    kernel::MapRequest mapRequest;
    std::string error;
    if (!resolveMapChoice(choice, mapRequest, error)) return valueError(error);

    platform::ScriptParseResult parsed = platform::parseScript(script, command);
    if (!parsed.error.empty()) return valueError(parsed.error);
    platform::ScriptOptions options;
    options.mousePresent = false;
    platform::ScriptPlatform io(parsed.commands, options);
    io.mapArgument = choice.mapName;
    io.dataFolders = base::dataFolders(base::environmentOfThisProcess());
    kernel::Program program(io, field);
    program.mapRequest = mapRequest;
    const int status = runProgram(program);
    if (!program.state.dataFileMessage.empty())
        std::fprintf(stderr, "quorvane: %s\n", base::printableExcerpt(program.state.dataFileMessage, 200).c_str());
    if (status != 0) return status;

    const formats::ResultRecord& record = program.state.results;
    std::string out;
    if (format == "csv") out = formats::resultCsv(record);
    else if (format == "geojson") out = formats::resultGeoJson(record);
    else if (format == "kml") out = formats::resultKml(record);
    else out = resultText(record);
    if (base::writeAll(STDOUT_FILENO, out.data(), out.size()) != 0) {
        std::fprintf(stderr, "quorvane: standard output could not be written\n");
        return exitOutputLost;
    }
    return 0;
}

}  // namespace app
