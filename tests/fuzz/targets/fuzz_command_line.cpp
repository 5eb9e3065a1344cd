// The window's and the script runner's command line (app/CommandLine.h) on
// any arguments: the input is cut into arguments at each NUL byte. Nothing
// may crash; a refusal is one line, and what is taken lies in its range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t mostArguments = 64;
    std::vector<std::string> arguments{"quorvane"};
    std::string current;
    for (std::size_t k = 0; k < size && arguments.size() < mostArguments; ++k) {
        if (data[k] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[k]));
        }
    }
    if (!current.empty() && arguments.size() < mostArguments) arguments.push_back(current);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    app::Options options;
    std::string error;
    const bool ok = app::parseOptions(static_cast<int>(arguments.size()), argv.data(), options, error);
    if (!ok && (error.empty() || error.find('\n') != std::string::npos)) std::abort();
    if (ok) {
        if (options.rotatorOffsetGiven && !(std::fabs(options.rotatorOffset) <= 360)) std::abort();
        if (options.rotatorGiven && options.rotatorRequest.model <= 0) std::abort();
        if (!(options.clockStep >= 0 && options.clockStep < 86400)) std::abort();
        if (options.downloadSeconds < 1 || options.downloadSeconds > 600) std::abort();
    }
    return 0;
}
