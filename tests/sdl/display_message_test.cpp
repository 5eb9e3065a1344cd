// What the program says when it cannot open a window: the one line on
// stderr, then the demo run headless in the folder it was started from.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../support/ProgramRun.h"
#include "../support/ScriptRun.h"

namespace {

// A local X display number nobody serves: no socket and no lock file.
int unusedDisplayNumber() {
    for (int n = 271; n < 1000; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (!std::filesystem::exists(socket) && !std::filesystem::exists(lock)) return n;
    }
    return -1;
}

using Outcome = testsupport::ProcessOutcome;

// Runs the program without a script in `dir`, with the environment settings
// `environment` (words for env(1)) in front.
Outcome runWindowed(const std::filesystem::path& dir, const std::string& environment) {
    testsupport::ProgramRun run;
    run.dir = dir;
    run.window = true;  // the display is what the test sets
    // SDL and the D-Bus library keep allocations until exit. The run's other
    // sanitizer options (a preloaded clock's) are kept.
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = (given != nullptr && *given != '\0' ? std::string(given) + ":" : "") + "detect_leaks=0";
    run.environment = "-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + environment +
                      " ASAN_OPTIONS=" + testsupport::shellQuoted(asanOptions);
    return testsupport::runProgram(run);
}

TEST(DisplayMessage, SaysWhyNoWindowOpenedThenRunsTheDemoWhereStarted) {
    const int display = unusedDisplayNumber();
    ASSERT_GE(display, 0) << "no free display number";
    const std::string name = ":" + std::to_string(display);
    struct Case {
        std::string environment;
        std::string firstLine;
        std::string alsoSays;
    };
    const Case cases[] = {
        {"DISPLAY=" + name, "quorvane: cannot open display " + name + ": x11: ",
         "no X server answers at /tmp/.X11-unix/X" + std::to_string(display)},
        {"-u DISPLAY", "quorvane: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        const std::filesystem::path dir = testsupport::makeDataDir("display-message");
        std::filesystem::copy_file(QUORVANE_DATA_DIR "/demo.qvs", dir / "demo.qvs");
        const Outcome run = runWindowed(dir, c.environment);
        EXPECT_EQ(run.status, 0) << run.output;
        const std::size_t at = run.output.find("quorvane: ");
        ASSERT_NE(at, std::string::npos) << run.output;
        const std::string line = run.output.substr(at, run.output.find('\n', at) - at);
        EXPECT_EQ(line.rfind(c.firstLine, 0), 0u) << line;
        EXPECT_NE(line.find(c.alsoSays), std::string::npos) << line;
        EXPECT_NE(line.find("; running the demo script demo.qvs headless instead."), std::string::npos) << line;
        EXPECT_TRUE(std::filesystem::exists(dir / "quorvane-demo.png")) << "the demo picture lands where the program ran";
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
