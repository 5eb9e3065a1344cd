// The command `quorvane` computes without loading the window (SDL), the
// network (libcurl) or the rotator (Hamlib); everything else it hands to the
// whole program, which loads them. What a run loads is read from the dynamic
// loader's own account (LD_DEBUG=libs: a line for each library it
// initialises).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/ProgramRun.h"
#include "../support/Scratch.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRun;

// The libraries the loader initialised in a run with `arguments`.
std::vector<std::string> librariesLoaded(const fs::path& dir, const std::string& arguments) {
    ProgramRun run;
    run.dir = dir;
    run.arguments = arguments;
    run.environment = "LD_DEBUG=libs";
    run.capture = ProgramRun::Capture::Errors;
    const testsupport::ProcessOutcome outcome = testsupport::runProgram(run);
    std::vector<std::string> libraries;
    std::istringstream lines(outcome.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("calling init: ");
        if (at != std::string::npos) libraries.push_back(line.substr(at + 14));
    }
    return libraries;
}

// The window's, the network's and the rotator's libraries among `libraries`.
std::vector<std::string> heavyOnes(const std::vector<std::string>& libraries) {
    std::vector<std::string> heavy;
    for (const std::string& library : libraries) {
        const std::string name = fs::path(library).filename().string();
        if (name.rfind("libSDL2", 0) == 0 || name.rfind("libcurl", 0) == 0 || name.rfind("libhamlib", 0) == 0)
            heavy.push_back(name);
    }
    return heavy;
}

TEST(CommandLoads, ComputationsHelpAndVersionLoadNeitherWindowNetworkNorRotator) {
    const fs::path dir = testsupport::makeBundledDataDir("command-loads");
    std::ofstream(dir / "pairs.txt") << "FN31PR EM79UT\n";
    for (const char* arguments : {"fai FN31PR EM79UT", "fai --pairs pairs.txt --format csv", "loci EN61",
                                  "au FN31PR --k 5", "--version", "--help"}) {
        SCOPED_TRACE(arguments);
        const std::vector<std::string> libraries = librariesLoaded(dir, arguments);
        // The loader's account was read: the C library at least is in it.
        ASSERT_FALSE(libraries.empty());
        EXPECT_EQ(heavyOnes(libraries), std::vector<std::string>{});
    }
}

// The probe sees them where they are loaded: a script run is the whole
// program's, with all three.
TEST(CommandLoads, AScriptRunIsTheWholeProgramWithAllThree) {
    const fs::path dir = testsupport::makeBundledDataDir("command-loads-script");
    std::ofstream(dir / "quit.qvs") << "key Q\nkey Y\n";
    const std::vector<std::string> heavy = heavyOnes(librariesLoaded(dir, "--script quit.qvs"));
    for (const char* name : {"libSDL2", "libcurl", "libhamlib"}) {
        SCOPED_TRACE(name);
        bool found = false;
        for (const std::string& library : heavy) found = found || library.rfind(name, 0) == 0;
        EXPECT_TRUE(found);
    }
}

}  // namespace
