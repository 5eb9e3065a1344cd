// The command-line mode that computes without a screen:
//   quorvane fai GRID1 GRID2 | fai --pairs FILE | loci GRID | au GRID [--k K]
//   [--format text|csv|geojson|kml] [--height KM] [--field M] [--epoch Y]
//   [MAP | --frame N,S,W,E | --centre GRID [--span DEG] | --region NAME]
// The analysis runs as the screen runs it (the same program, headless, its
// grid squares typed, on the same map or frame) and what it drew is printed
// to standard output.
#pragma once

#include <functional>
#include <string>

#include "app/SpotsCommand.h"

namespace app {

// The message refusing a --format value of the commands without a screen
// (text, csv, geojson and kml are taken); empty for one of them.
std::string formatRefusal(const std::string& format);

// What a command's argument readers return to go on; anything else is the
// exit status to end with.
inline constexpr int argumentTaken = -1;
// What an option reader returns for an option that is none of its command's.
inline constexpr int notAnOption = -2;

// Takes the argument after an option as its value: false when there is
// none or it is empty.
using OptionValue = std::function<bool(std::string& into)>;

// Reads a command's arguments (argv[2] on) in order, as every command
// without a screen reads them: --format (checked) into `format`, each other
// option (an argument of two or more characters starting with "-") through
// `option`, the rest ("-" included: standard input) through `operand`.
// The first status other than argumentTaken ends it and is returned; an
// option that `option` does not know is "unknown option" with `usage`.
int readCommandArguments(int argc, char** argv, const char* usage, std::string& format,
                         const std::function<int(const std::string& option, const OptionValue& value)>& option,
                         const std::function<int(const std::string& operand)>& operand);

// "quorvane: MESSAGE" and `usage` on standard error; the usage error's status.
int commandUsageError(const std::string& message, const char* usage);
// "quorvane: MESSAGE" on standard error; the usage error's status.
int commandValueError(const std::string& message);

// Runs fai, loci or au; returns the exit status (0 done, 1 a data file
// missing or invalid, 2 a usage error, a grid square that is not one, a
// height other than 90, 100, 110 or 120 km or a frame that is not one, 3 when
// standard output was closed at start or could not be written, 4 when the
// analysis found nothing on the frame). Without a map named, stations the
// default map does not hold are given a frame around them (in a --pairs
// batch, pair by pair). A reader of standard output
// that leaves early (`| head`) ends it as SIGPIPE does, without a message.
int runCompute(int argc, char** argv);

// A computation without a screen, named by the first argument. The command
// `quorvane` runs these itself, without loading the window, the network or
// the rotator (app/CommandMain.cpp); one that needs the network or the
// rotator says so, and the command hands it to the whole program.
struct ComputeCommand {
    const char* name;
    int (*run)(int argc, char** argv);
    bool needsWholeProgram = false;
};

// The computations, one line each.
inline constexpr ComputeCommand computeCommands[] = {
    {.name = "fai", .run = runCompute},
    {.name = "loci", .run = runCompute},
    {.name = "au", .run = runCompute},
    // Spots may come over the network (a cluster, MQTT): the whole program's.
    {.name = "spots", .run = runSpotsCommand, .needsWholeProgram = true},
};

// The computation the first argument names; null when it names none.
const ComputeCommand* findComputeCommand(int argc, char** argv);

}  // namespace app
