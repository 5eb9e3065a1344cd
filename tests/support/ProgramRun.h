// Runs the built program as a separate process, with a time limit, so that a
// run that would never end fails the test instead of hanging it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

struct ProcessOutcome {
    int status = -1;       // the exit status; -1 when killed by a signal
    bool timedOut = false;  // the time limit ended it
    std::string output;    // standard output and standard error together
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
// when a signal ended it.
inline ProcessOutcome runShellCommand(const std::string& command) {
    ProcessOutcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
    const int status = pclose(pipe);
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    return outcome;
}

// `arguments` are passed to sh as they stand (quote names with shellQuoted);
// `prefix` runs before the program in the same shell (for example a ulimit).
inline ProcessOutcome runProgramIn(const std::filesystem::path& dir, const std::string& arguments,
                                   int limitSeconds = 120, const std::string& prefix = "") {
    const std::string command = "cd " + shellQuoted(dir.string()) + " && " + (prefix.empty() ? "" : prefix + "; ") +
                                "exec timeout -s KILL " + std::to_string(limitSeconds) + " " +
                                shellQuoted(QUORVANE_BINARY) + " " + arguments + " 2>&1";
    ProcessOutcome outcome = runShellCommand(command);
    outcome.timedOut = outcome.status == 137;  // timeout -s KILL, seen through exec
    return outcome;
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
