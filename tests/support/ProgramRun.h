// Runs the built program as a separate process. Every run of the program by a
// test goes through runProgram: a time limit (a run that would never end
// fails the test instead of hanging it), a working folder of the test's own
// (never the source tree), and no DISPLAY or WAYLAND_DISPLAY unless the test
// is about the window.
#pragma once

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Scratch.h"

namespace testsupport {

struct ProcessOutcome {
    int status = -1;       // the exit status; -1 when killed by a signal
    int signal = 0;         // the signal that ended it, if one did
    bool timedOut = false;  // the time limit ended it
    std::string output;    // standard output and standard error together (or as asked)
};

// Quotes one word for sh.
inline std::string shellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char ch : word) {
        if (ch == '\'') quoted += "'\\''";
        else quoted += ch;
    }
    return quoted + "'";
}

// Runs `command` through sh and collects what it prints; the status is -1
// when a signal ended it. For commands other than the program (tools, cmake).
inline ProcessOutcome runShellCommand(const std::string& command) {
    ProcessOutcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
    const int status = pclose(pipe);
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

struct ProgramRun {
    std::filesystem::path dir;   // the working folder: a folder the test made (makeTempDir)
    std::string arguments;       // passed to sh as they stand (quote names with shellQuoted)
    int limitSeconds = 120;
    std::string prefix;          // shell commands run first in the same shell (a ulimit)
    std::string environment;     // words for env(1), its -u options first: "-u XDG_DATA_HOME HOME=/x"
    std::string runAs;           // words put before the program (setpriv ... to drop root)
    bool window = false;         // keeps DISPLAY and WAYLAND_DISPLAY
    enum class Capture { Both, Errors, Output };
    Capture capture = Capture::Both;  // what `output` holds; the other stream is dropped
    std::string binary = QUORVANE_BINARY;
};

// `timeout -s KILL` kills its process group, itself included: a time-out
// ends the shell (which became timeout by exec) with SIGKILL, or with 137.
inline ProcessOutcome runProgram(const ProgramRun& run) {
    if (!outsideSourceTree(run.dir)) return {};
    const std::string dir = std::filesystem::absolute(run.dir).lexically_normal().string();
    std::string command = "cd " + shellQuoted(dir) + " && " + (run.prefix.empty() ? "" : run.prefix + "; ");
    command += "exec env";
    if (!run.window) command += " -u DISPLAY -u WAYLAND_DISPLAY";
    if (!run.environment.empty()) command += " " + run.environment;
    command += " timeout -s KILL " + std::to_string(run.limitSeconds) + " ";
    if (!run.runAs.empty()) command += run.runAs + " ";
    command += shellQuoted(run.binary) + " " + run.arguments;
    command += run.capture == ProgramRun::Capture::Errors   ? " 2>&1 >/dev/null"
               : run.capture == ProgramRun::Capture::Output ? " 2>/dev/null"
                                                            : " 2>&1";
    ProcessOutcome outcome = runShellCommand(command);
    outcome.timedOut = outcome.status == 137 || outcome.signal == SIGKILL;
    if (outcome.timedOut) outcome.output += "(ended by the time limit of " + std::to_string(run.limitSeconds) + " s)\n";
    return outcome;
}

// The common case: the program in `dir` with `arguments`.
inline ProcessOutcome runProgramIn(const std::filesystem::path& dir, const std::string& arguments,
                                   int limitSeconds = 120, const std::string& prefix = "") {
    ProgramRun run;
    run.dir = dir;
    run.arguments = arguments;
    run.limitSeconds = limitSeconds;
    run.prefix = prefix;
    return runProgram(run);
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A text's lines, without their line ends (a program's output, its exit text).
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace testsupport
