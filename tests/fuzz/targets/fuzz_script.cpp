// The script parser on any text, and every script it accepts run through the
// whole program on the headless platform, on the bundled map and dip table.
// Pictures and texts the script asks for are not written; F6 writes its
// picture into a scratch folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/headless/ScriptPlatform.h"
#include "kernel/Program.h"
#include "app/StartUp.h"

namespace {
// The longest run a script may ask for: steps beyond this add time, not paths.
constexpr long maxSteps = 20000;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    const fs::path scratch = fs::temp_directory_path() / ("quorvane-fuzz-script-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    for (const char* file : {"map.esp", "magdipv2.dat"}) {
        fs::remove(scratch / file);
        fs::create_symlink(fs::path(QUORVANE_DATA_DIR) / file, scratch / file);
    }
    fs::current_path(scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::ScriptParseResult parsed = platform::parseScript(text, "fuzz.qvs");
    if (!parsed.error.empty()) return 0;
    std::vector<platform::ScriptCommand> commands;
    for (platform::ScriptCommand& command : parsed.commands) {
        using Kind = platform::ScriptCommand::Kind;
        if (command.kind == Kind::Screenshot || command.kind == Kind::Text) continue;
        if (command.kind == Kind::Steps && command.steps > maxSteps) command.steps = maxSteps;
        commands.push_back(std::move(command));
    }
    platform::ScriptOptions options;
    options.mousePresent = !commands.empty() && commands.size() % 3 != 0;
    platform::ScriptPlatform io(std::move(commands), options);
    kernel::Program program(io);
    (void)app::runProgram(program);
    return 0;
}
