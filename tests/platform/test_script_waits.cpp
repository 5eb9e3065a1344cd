// Every wait for input takes the script on: "steps" met in a typed entry or a
// wait for a click is used up, and a script that cannot give the program what
// it waits for ends the run with status 0. Random sessions end by themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/Platform.h"
#include "platform/headless/ScriptPlatform.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

platform::ScriptPlatform scripted(const std::string& script) {
    const auto parsed = platform::parseScript(script, "t.qvs");
    EXPECT_EQ(parsed.error, "");
    return platform::ScriptPlatform(parsed.commands, {});
}

TEST(ScriptWaits, StepsInATypedEntryAreUsedUp) {
    auto io = scripted("type ab\nsteps 5\nsteps 3\ntype c\nenter\n");
    EXPECT_EQ(platform::readLine(io, "X", platform::ReplyKind::Text).text, "abc");
}

TEST(ScriptWaits, ATypedEntryGivenOnlyStepsAndClicksSeesTheEndOfInput) {
    auto io = scripted("type ab\nsteps 5\nclick 100 100\nsteps 2\nrclick 3 4\n");
    EXPECT_THROW(platform::readLine(io, "X", platform::ReplyKind::Text), platform::InputClosed);
}

// A folder holding the bundled data (linked) in which the program may write.
fs::path runFolder(const std::string& name) { return testsupport::makeBundledDataDir("waits-" + name); }

testsupport::ProcessOutcome runScriptFile(const fs::path& dir, const std::string& script, int limitSeconds = 120) {
    std::ofstream(dir / "s.qvs") << script;
    return testsupport::runProgramIn(dir, "--script s.qvs --exit-text last.txt", limitSeconds);
}

TEST(ScriptWaits, TheProgramEndsWhenTheScriptCannotGiveWhatItWaitsFor) {
    ASSERT_TRUE(testsupport::bundledDataPresent());
    struct Case {
        const char* what;
        const char* script;
        int row;          // a text row of the last screen
        const char* text;  // how it starts
    };
    const Case cases[] = {
        {"steps while the second grid square is typed", "key k\nkey F2\ntype FN31PR\nenter\nsteps 5\nkey x\n", 21,
         "Enter Grid Square of second location: ? x "},
        {"steps and a click while a grid square is typed",
         "key k\nkey F2\ntype FN31PR\nenter\nsteps 5\nclick 300 100\nsteps 7\n", 21,
         "Enter Grid Square of second location: ?  "},
        {"steps while a K-index is typed", "key k\nkey F4\ntype 5\nsteps 9\nsteps 1\ntype 3\n", 20,
         "Enter K-index: ? 53 "},
        // A key that cannot begin a grid square is dropped by the pick; a
        // letter turns the pick into a typed entry, which then waits.
        {"steps and keys while waiting for a click", "key F1\nsteps 4\nkey 5\nsteps 2\n", 20,
         "Click on scatterer location."},
        {"steps and a letter while waiting for a click", "key F1\nsteps 4\nkey x\nsteps 2\n", 20,
         "Enter Grid Square: ? x "},
    };
    const fs::path dir = runFolder("ends");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto outcome = runScriptFile(dir, c.script, 60);
        EXPECT_FALSE(outcome.timedOut) << "the run never ended";
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        const std::string text = testsupport::readText(dir / "last.txt");
        std::size_t at = 0;
        for (int row = 1; row < c.row && at != std::string::npos; ++row) at = text.find('\n', at) + 1;
        EXPECT_EQ(text.substr(at, std::string(c.text).size()), c.text) << text;
    }
    fs::remove_all(dir);
}

// A random session: thousands of events of every kind the script knows, with
// "steps" between them so that keys land in the middle of analyses, entries
// and waits for clicks. Q and F10 would end the run early, so only the last
// mix has them.
std::string randomSession(unsigned seed, int events, bool withEndKeys) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static const char* const grids[] = {"FN31PR", "EM79UT", "EN61", "fn31", "DM79", "CN87", "AA00AA", "RR99XX", "JJ"};
    static const char* const keyNames[] = {"Esc", "Enter", "Backspace", "Space", "k", "K", "1", "x", "-"};
    std::string script;
    for (int n = 0; n < events; ++n) {
        switch (pick(12)) {
        case 0:
        case 1:
            script += "steps " + std::to_string(pick(4) == 0 ? pick(3000) : pick(40)) + "\n";
            break;
        case 2:
            script += "click " + std::to_string(pick(700) - 30) + " " + std::to_string(pick(400) - 25) + "\n";
            break;
        case 3:
            script += "rclick " + std::to_string(pick(640)) + " " + std::to_string(pick(350)) + "\n";
            break;
        case 4:
            script += "move " + std::to_string(pick(640)) + " " + std::to_string(pick(350)) + "\n";
            break;
        case 5:
        case 6: {
            int key = 1 + pick(9);  // F1..F9: F9 is no function of the program
            if (withEndKeys && pick(4) == 0) key = 10;
            script += "key F" + std::to_string(key) + "\n";
            break;
        }
        case 7:
            script += std::string("key ") + keyNames[pick(9)] + "\n";
            if (withEndKeys && pick(30) == 0) script += "key q\n";
            break;
        case 8:
            script += std::string("type ") + grids[pick(9)] + "\nenter\n";
            break;
        case 9: {
            // Junk: printable ASCII but no Q, which ends the program at the menu.
            std::string junk;
            for (int k = pick(30); k > 0; --k) {
                char ch = static_cast<char>(0x20 + pick(0x5F));
                if (ch == 'q' || ch == 'Q') ch = '?';
                junk += ch;
            }
            script += "type " + junk + "\n";
            break;
        }
        case 10:
            script += "type " + std::to_string(pick(12)) + "\nenter\n";
            break;
        default:
            script += "enter\n";
            break;
        }
    }
    return script;
}

TEST(ScriptWaits, RandomSessionsEndByThemselves) {
    ASSERT_TRUE(testsupport::bundledDataPresent());
    struct Case {
        unsigned seed;
        int events;
        bool withEndKeys;
    };
    const Case cases[] = {{20261213, 3000, false}, {9, 3000, false}, {77, 4000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const fs::path dir = runFolder("random-" + std::to_string(c.seed));
        // Without Q and F10 the program takes the whole script: its last
        // command saves the screen text.
        const auto outcome = runScriptFile(dir, randomSession(c.seed, c.events, c.withEndKeys) + "text end.txt\n");
        EXPECT_FALSE(outcome.timedOut) << "the session never ended";
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_EQ(outcome.output, "") << "nothing to report, no sanitizer finding";
        if (!c.withEndKeys) {
            EXPECT_TRUE(fs::exists(dir / "end.txt")) << "the whole script was taken";
        }
        fs::remove_all(dir);
    }
}

}  // namespace
