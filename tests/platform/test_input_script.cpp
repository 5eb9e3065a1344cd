// Typed input, the script front end, and the command line of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "../support/ProgramRun.h"
#include "platform/Platform.h"
#include "platform/headless/ScriptPlatform.h"

namespace {

using platform::ScriptCommand;

// Parses the script under the name t.qvs and builds a script front end from its commands. A parse
// error fails the calling test through EXPECT_EQ, but the platform is still built from whatever
// commands the parse returned, so the caller's own checks go on running.
platform::ScriptPlatform scripted(const std::string& script, platform::ScriptOptions options = {}) {
    const auto parsed = platform::parseScript(script, "t.qvs");
    EXPECT_EQ(parsed.error, "");
    return platform::ScriptPlatform(parsed.commands, options);
}

TEST(ScriptParse, CommandsOfEveryKind) {
    const auto parsed = platform::parseScript(
        "# a comment\n\nkey F10\nkey esc\nkey Enter\nkey x\ntype  fn31 pr\nenter\nmove 10 20\n"
        "click 30 40\nrclick 50 60\nsteps 1000\nscreenshot a b.png\ntext out.txt\n",
        "s.qvs");
    ASSERT_EQ(parsed.error, "");
    // The script has fourteen lines, but the comment line and the blank line give no command, so
    // fourteen lines yield twelve commands.
    ASSERT_EQ(parsed.commands.size(), 12u);
    EXPECT_EQ(parsed.commands[0].kind, ScriptCommand::Kind::FunctionKey);
    EXPECT_EQ(parsed.commands[0].functionKey, 10);
    EXPECT_EQ(parsed.commands[1].text, "\x1b");
    EXPECT_EQ(parsed.commands[2].text, "\r");
    EXPECT_EQ(parsed.commands[3].text, "x");
    // The script line is "type  fn31 pr" with two blanks: one separates the command from its text,
    // and the second stays at the front of the text.
    EXPECT_EQ(parsed.commands[4].text, " fn31 pr") << "type keeps the blanks of its text";
    EXPECT_EQ(parsed.commands[5].text, "\r");
    EXPECT_EQ(parsed.commands[6].kind, ScriptCommand::Kind::Move);
    EXPECT_EQ(parsed.commands[7].kind, ScriptCommand::Kind::Click);
    EXPECT_EQ(parsed.commands[7].y, 40);
    EXPECT_EQ(parsed.commands[8].kind, ScriptCommand::Kind::RightClick);
    EXPECT_EQ(parsed.commands[9].steps, 1000);
    EXPECT_EQ(parsed.commands[10].text, "a b.png");
    // "text out.txt" is the fourteenth line of the script, so lines are counted from 1 and the
    // comment and blank lines count too.
    EXPECT_EQ(parsed.commands[11].line, 14);
}

TEST(ScriptParse, KeyNamesAreTheFrontEndKitsAndReachTheProgramEncoded) {
    struct Case {
        std::string name;
        std::string keyText;  // empty for a function key
        int functionKey;
    };
    // Names match in any case ("f11", "RETURN") and under more than one spelling ("Esc" and
    // "escape"). Home, PageUp and Delete reach the program as a NUL followed by 71, 73 and 83. A
    // functionKey of 0 marks a key that is not a function key.
    const Case cases[] = {
        {"F1", "", 1},          {"f11", "", 11},          {"F12", "", 12},
        {"Esc", "\x1b", 0},     {"escape", "\x1b", 0},    {"RETURN", "\r", 0},
        {"Backspace", "\b", 0}, {"tab", "\t", 0},         {"Space", " ", 0},
        {"Home", {'\0', 71}, 0}, {"pageup", {'\0', 73}, 0}, {"Delete", {'\0', 83}, 0},
        {"q", "q", 0},          {"~", "~", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh platform, so the one key in it is the only input the first
        // waitForInput hands over.
        auto io = scripted("key " + c.name + "\n");
        ASSERT_TRUE(io.waitForInput());
        if (c.functionKey != 0) {
            EXPECT_TRUE(io.input.keys.empty());
            ASSERT_EQ(io.input.functionKeys.size(), 1u) << "a script keeps no function key";
            EXPECT_EQ(io.input.functionKeys.front(), c.functionKey);
        } else {
            EXPECT_TRUE(io.input.functionKeys.empty());
            ASSERT_EQ(io.input.keys.size(), 1u);
            EXPECT_EQ(io.input.keys.front(), c.keyText);
        }
    }
}

TEST(ScriptPlatform, AClickNotLookedAtIsGoneAtTheNextPass) {
    // Down and up are handed over at passes of their own. A program that
    // looks between them sees the button down; one that looks only after
    // the release sees nothing, like a click long past in the window.
    auto io = scripted("click 100 50\n");
    ASSERT_TRUE(io.waitForInput());  // the click's move and press
    io.pump();                       // its release
    // No look came between the pass that pressed the button and the pump that released it, so the
    // first look afterwards finds the button up.
    EXPECT_FALSE(io.mouseState().left);
}

TEST(ScriptParse, BadLinesNameFileLineAndReason) {
    struct Case {
        std::string script;
        std::string error;
    };
    const Case cases[] = {
        {"key F13\n", "s.qvs:1: unknown key \"F13\""},
        {"key F0\n", "s.qvs:1: unknown key \"F0\""},
        {"key PgLeft\n", "s.qvs:1: unknown key \"PgLeft\""},
        {"enter\nkey\n", "s.qvs:2: key needs a key name"},
        {"jump 3\n", "s.qvs:1: unknown command \"jump\""},
        {"move 10\n", "s.qvs:1: move needs two whole numbers X Y"},
        {"click a b\n", "s.qvs:1: click needs two whole numbers X Y"},
        {"steps -1\n", "s.qvs:1: steps needs a whole number of 0 or more"},
        {"steps\n", "s.qvs:1: steps needs a whole number of 0 or more"},
        {"screenshot\n", "s.qvs:1: screenshot needs a file name"},
        {"enter now\n", "s.qvs:1: enter takes no argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto parsed = platform::parseScript(c.script, "s.qvs");
        EXPECT_EQ(parsed.error, c.error);
        // A single bad line leaves no commands at all, not even the ones parsed before it; the
        // "enter" of the fourth case is dropped too.
        EXPECT_TRUE(parsed.commands.empty());
    }
}

// A finger's tap is the left button and its long press the right one, as
// on the page; each press says whether the pointer is now a finger.
TEST(ScriptPlatform, TapAndHoldAreAFingersButtons) {
    struct Case {
        std::string script;
        bool left, right, touch;
    };
    // The last press decides touchPointer. "tap" then "click" ends with false, and "click" then
    // "tap" ends with true.
    const Case cases[] = {
        {"tap 100 50\n", true, false, true},
        {"hold 100 50\n", false, true, true},
        {"tap 1 2\nclick 100 50\n", true, false, false},
        {"hold 1 2\nrclick 100 50\n", false, true, false},
        {"click 1 2\ntap 100 50\n", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto io = scripted(c.script);
        // Before any command has run, the pointer is not taken for a finger.
        EXPECT_FALSE(io.touchPointer);
        platform::MouseState down;
        // Down and up at passes of their own: the last command's press.
        for (int pass = 0; pass < 16 && !(down.x == 100 && (down.left || down.right)); ++pass) {
            // The first command presses at x 1, so the loop runs until it sees a button down at x
            // 100, which is the last command's press. Sixteen passes bound the search.
            ASSERT_TRUE(io.waitForInput());
            down = io.mouseState();
        }
        EXPECT_EQ(down.left, c.left);
        EXPECT_EQ(down.right, c.right);
        EXPECT_EQ(down.y, 50);
        EXPECT_EQ(io.touchPointer, c.touch);
    }
    // hold needs the same two whole numbers X Y as move and click.
    EXPECT_EQ(platform::parseScript("hold 10\n", "s.qvs").error, "s.qvs:1: hold needs two whole numbers X Y");
}

TEST(ScriptPlatform, AClickIsSeenDownThenUp) {
    auto io = scripted("click 100 50\n");
    ASSERT_TRUE(io.waitForInput());
    platform::MouseState down = io.mouseState();
    EXPECT_TRUE(down.left);
    EXPECT_EQ(down.x, 100);
    EXPECT_EQ(down.y, 50);
    // The release is handed over at its own pass, after the pass that carried the move and the
    // press.
    ASSERT_TRUE(io.waitForInput());
    EXPECT_FALSE(io.mouseState().left);
    // The click used two passes and nothing is left, so waitForInput reports false.
    EXPECT_FALSE(io.waitForInput()) << "the script has run out";
}

TEST(ScriptPlatform, PointerStaysInsideItsRange) {
    auto io = scripted("move 5 400\n");
    // The range is 20 to 619 across and 14 to 262 down. The move to 5, 400 is held to it: x is
    // raised to 20 and y is lowered to 262.
    io.mouseSetRange(20, 14, 619, 262);
    ASSERT_TRUE(io.waitForInput());
    EXPECT_EQ(io.mouseState().x, 20);
    EXPECT_EQ(io.mouseState().y, 262);
}

TEST(ScriptPlatform, StepsHoldTheNextCommandBack) {
    auto io = scripted("steps 3\nkey F10\n");
    ASSERT_TRUE(io.waitForInput());  // takes "steps 3"
    // "steps 3" holds the key back for three boundaries, so the first two pumps leave the queue
    // empty.
    io.pump();
    io.pump();
    EXPECT_TRUE(io.input.functionKeys.empty());
    io.pump();  // the third boundary takes the key
    ASSERT_EQ(io.input.functionKeys.size(), 1u);
    EXPECT_EQ(io.input.functionKeys.front(), 10);
}

// A scan passes the boundaries that the front end says take nothing
// (quietPumps) at once: the script's next command lands on the same
// boundary as when every one of them is pumped, and the commands after the
// last input never land during the scan.
TEST(ScriptPlatform, QuietPumpsPassedAtOnceKeepTheScriptsBoundaries) {
    struct Case {
        const char* script;
        long f10At;  // the boundary (from 1) that takes F10; 0: none within 100
    };
    // "steps N" puts F10 at boundary N. After "key F3" the count starts at the boundary that
    // follows it, so "steps 0" takes F10 at boundary 1. With no steps, F10 does not land within
    // the 5000 boundaries the loop runs, and 0 is expected.
    const Case cases[] = {
        {"steps 1\nkey F10\n", 1},
        {"steps 2\nkey F10\n", 2},
        {"steps 7\nkey F10\n", 7},
        {"steps 3000\nkey F10\n", 3000},
        {"key F3\nsteps 5\nkey F10\n", 5},  // counted from the boundary after the F3
        {"key F3\nsteps 0\nkey F10\n", 1},
        {"key F3\nkey F10\n", 0},           // waits for the program's next wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        for (const bool atOnce : {false, true}) {
            SCOPED_TRACE(atOnce ? "quiet ones passed at once" : "every one pumped");
            auto io = scripted(c.script);
            // The first wait takes the first command. Clearing the queue drops the F3 of the later
            // cases, so only F10 is looked for.
            ASSERT_TRUE(io.waitForInput());
            io.input.functionKeys.clear();
            long boundary = 0, f10At = 0;
            while (boundary < 5000 && f10At == 0) {
                // quietPumps may report more boundaries than are left. The min keeps the count
                // from going past 5000, and the check after it requires that the count is never
                // negative.
                const long quiet = atOnce ? std::min(io.quietPumps(), 5000 - boundary) : 0;
                ASSERT_GE(quiet, 0);
                io.passQuietPumps(quiet);
                boundary += quiet;
                // Boundaries passed at once must take nothing. A key found here would mean
                // quietPumps passed over a boundary that had a command.
                EXPECT_TRUE(io.input.functionKeys.empty());
                if (boundary == 5000) break;
                io.pump();
                ++boundary;
                // boundary was incremented just above, so it numbers boundaries from 1, as f10At
                // in the table does.
                for (const int key : io.input.functionKeys) f10At = key == 10 ? boundary : f10At;
                io.input.functionKeys.clear();
            }
            // Both ways, pumping every boundary and passing quiet ones at once, must land F10 on
            // the same boundary.
            EXPECT_EQ(f10At, c.f10At);
        }
    }
}

TEST(ScriptPlatform, NoMouseMeansNoMouse) {
    platform::ScriptOptions options;
    options.mousePresent = false;
    auto io = scripted("click 100 50\n", options);
    // With mousePresent false, mouseReset reports no mouse.
    EXPECT_FALSE(io.mouseReset());
    io.waitForInput();
    // The click is still taken from the script, yet the left button never shows as down.
    EXPECT_FALSE(io.mouseState().left);
}

TEST(ScriptPlatform, ClockReadsHundredthsAndStartsAgainAtMidnight) {
    platform::ScriptOptions options;
    // The clock reads 43200 s at the first reading, and each later reading adds the step. The sum
    // is rounded to the nearest hundredth and then wrapped at a day: 86399.996 rounds up to
    // 86400.00 and reads 0, where cutting it down would give 86399.99.
    options.clockStepSeconds = 43199.996f;
    auto io = scripted("", options);
    EXPECT_EQ(io.secondsSinceMidnight(), 43200.0f) << "noon";
    EXPECT_EQ(io.secondsSinceMidnight(), 0.0f) << "86399.996 shows as a whole day: midnight again";
    // The sum is 86399.996 + 43199.996 = 129599.992. Less a day of 86400 that leaves 43199.992,
    // which reads as 43199.99.
    EXPECT_EQ(io.secondsSinceMidnight(), 43199.99f) << "the next reading, in hundredths";

    auto still = scripted("");
    EXPECT_EQ(still.secondsSinceMidnight(), 43200.0f);
    EXPECT_EQ(still.secondsSinceMidnight(), 43200.0f) << "without a step the clock stands still";
}

TEST(ReadLine, EditingTrimmingAndRefusal) {
    struct Case {
        std::string script;
        platform::ReplyKind kind;
        std::string text;
        float number;
        bool redo;
    };
    // Blanks after the entry are trimmed, and Backspace removes the x before the 1 is typed. A
    // comma in a text or number reply, a word, or a number too large for a float ("1e999") brings
    // "Redo from start", and the next line is read. Pressing only Enter gives empty text and 0.
    const Case cases[] = {
        {"type fn31pr  \nenter\n", platform::ReplyKind::Text, "fn31pr", 0, false},
        {"type fn3x\nkey Backspace\ntype 1\nenter\n", platform::ReplyKind::Text, "fn31", 0, false},
        {"type a,b\nenter\ntype ab\nenter\n", platform::ReplyKind::Text, "ab", 0, true},
        {"enter\n", platform::ReplyKind::Text, "", 0, false},
        {"type 7.0\nenter\n", platform::ReplyKind::Number, "7.0", 7, false},
        {"type -3\nenter\n", platform::ReplyKind::Number, "-3", -3, false},
        {"type 1e1\nenter\n", platform::ReplyKind::Number, "1e1", 10, false},
        {"type seven\nenter\ntype 5\nenter\n", platform::ReplyKind::Number, "5", 5, true},
        {"type 7,5\nenter\ntype 7.5\nenter\n", platform::ReplyKind::Number, "7.5", 7.5f, true},
        {"type 1e999\nenter\ntype 3\nenter\n", platform::ReplyKind::Number, "3", 3, true},
        {"enter\n", platform::ReplyKind::Number, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto io = scripted(c.script);
        // The prompt goes on text row 20, so row 21 is where "Redo from start" is looked for.
        display::setTextPosition(io.screen, 20, 1);
        const platform::Reply reply = platform::readLine(io, "Enter K-index: ", c.kind);
        EXPECT_EQ(reply.text, c.text);
        EXPECT_EQ(reply.number, c.number);
        EXPECT_EQ(display::textRow(io.screen, 21).substr(0, 15) == "Redo from start", c.redo);
        // Row 20 must hold the prompt, "? ", the accepted text and then four blanks. Those blanks
        // show that a longer refused entry is wiped: "5" followed by four blanks covers all five
        // letters of "seven".
        EXPECT_EQ(display::textRow(io.screen, 20).substr(0, 17 + c.text.size() + 4),
                  std::string("Enter K-index: ? ") + c.text + "    ");
    }
}

TEST(ReadLine, FunctionKeysWaitUntilTheEntryIsEnded) {
    auto io = scripted("type ab\nkey F8\ntype c\nenter\n");
    const platform::Reply reply = platform::readLine(io, "X", platform::ReplyKind::Text);
    // F8 arrives between typed keys without breaking the entry, so "ab" and "c" join into "abc".
    EXPECT_EQ(reply.text, "abc");
    ASSERT_EQ(io.input.functionKeys.size(), 1u) << "queued, not acted on";
}

TEST(ReadLine, OnlyTheEndingKeyTheCallerNamesEndsTheEntry) {
    // Named, the key ends the entry at once (the rest of the line untyped)
    // and stays queued for its handler.
    auto named = scripted("type ab\nkey F10\ntype c\nenter\n");
    display::setTextPosition(named.screen, 20, 1);
    // The last argument, 10, names F10 as the ending key. The {} passes the argument before it
    // empty.
    const platform::Reply ended = platform::readLine(named, "X", platform::ReplyKind::Text, {}, 10);
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.text, "");
    // "ab" stays on the screen even though the reply's text is empty.
    EXPECT_EQ(display::textRow(named.screen, 20).substr(0, 6), "X? ab ");
    ASSERT_EQ(named.input.functionKeys.size(), 1u);
    EXPECT_EQ(named.input.functionKeys.front(), 10);
    EXPECT_EQ(platform::readLine(named, "X", platform::ReplyKind::Text).text, "c") << "the rest still waits";

    // Not named, the same key waits like any other function key.
    for (const int endingKey : {0, 9}) {
        SCOPED_TRACE(endingKey);
        auto other = scripted("type ab\nkey F10\ntype c\nenter\n");
        // 0 names no key and 9 names another key, so F10 ends nothing.
        const platform::Reply reply = platform::readLine(other, "X", platform::ReplyKind::Text, {}, endingKey);
        EXPECT_FALSE(reply.ended);
        EXPECT_EQ(reply.text, "abc");
        ASSERT_EQ(other.input.functionKeys.size(), 1u) << "queued, not acted on";
    }
}

TEST(Platform, AFrontEndWithoutAWindowHasNoWindowedSize) {
    auto io = scripted("");
    const platform::Platform& any = io;
    // The script front end is viewed through a Platform reference, so the base class's call is the
    // one checked.
    EXPECT_FALSE(any.windowedSize().has_value());
}

TEST(ReadLine, EndOfInputIsReported) {
    auto io = scripted("type ab\n");
    // The script ends before any Enter. readLine throws InputClosed instead of returning the "ab"
    // typed so far.
    EXPECT_THROW(platform::readLine(io, "X", platform::ReplyKind::Text), platform::InputClosed);
}

TEST(CommandTail, LeadingBlanksGoLettersGoUp) {
    auto io = scripted("");
    io.mapArgument = "  east-1a";
    // "  east-1a" becomes "EAST-1A": the leading blanks are dropped, letters are upper-cased, and
    // the digit and hyphen are kept.
    EXPECT_EQ(platform::commandTail(io), "EAST-1A");
}

// --- The program's command line, run as a separate process -------------------

using Outcome = testsupport::ProcessOutcome;

// The program in a folder of links to the bundled data.
Outcome runBinary(const std::string& arguments) {
    return testsupport::runProgramIn(testsupport::bundledDataDir(), arguments);
}

std::filesystem::path scratch(const std::string& name) {
    // The folder is static, so it is made on the first call and shared by every test after that.
    // Each test writes under a file name of its own.
    static const auto dir = testsupport::makeTempDir("cli");
    return dir / name;
}

// Bad options and values: the table of tests/app/test_command_line.cpp.

TEST(CommandLine, BadScriptStopsWithFileLineAndReason) {
    const auto script = scratch("bad.qvs");
    std::ofstream(script) << "key F1\nwiggle\n";
    const Outcome outcome = runBinary("--script '" + script.string() + "'");
    // A bad script ends the program with status 2. The message names the script by the path it was
    // given, then the line and the reason.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.output.find(script.string() + ":2: unknown command \"wiggle\""), std::string::npos)
        << outcome.output;
}

TEST(CommandLine, ExitTextAndScreenshotSaveTheLastScreen) {
    ASSERT_TRUE(testsupport::bundledDataPresent());
    const auto script = scratch("k.qvs");
    std::ofstream(script) << "key k\nkey F8\nkey F8\n";
    const auto text = scratch("last.txt");
    const auto png = scratch("last.png");
    const Outcome outcome = runBinary("--script '" + script.string() + "' --exit-text '" + text.string() +
                                      "' --exit-screenshot '" + png.string() + "'");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    std::ifstream in(text);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    // The saved text has 25 lines, one for each text row of the last screen.
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].substr(54), "Scattering height:  90 km ");
    EXPECT_EQ(rows[19].substr(75, 4), "kybd");
    // More than 1000 bytes shows that the PNG holds more than an empty file.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

TEST(CommandLine, MissingMapEndsNonZeroWithTheLastScreenSaved) {
    const auto script = scratch("empty.qvs");
    std::ofstream(script) << "";
    const auto text = scratch("nomap.txt");
    const Outcome outcome =
        runBinary("--script '" + script.string() + "' --exit-text '" + text.string() + "' nosuchmap");
    // A missing map gives status 1, and the screen text is still saved.
    EXPECT_EQ(outcome.status, 1);
    std::stringstream rows;
    rows << std::ifstream(text).rdbuf();
    // The map argument "nosuchmap" appears upper-cased with ".ESP" added, as commandTail
    // upper-cases the argument above.
    EXPECT_NE(rows.str().find("NOSUCHMAP.ESP not found."), std::string::npos);
}

TEST(CommandLine, UnwritablePictureIsReported) {
    ASSERT_TRUE(testsupport::bundledDataPresent());
    const auto script = scratch("shot.qvs");
    std::ofstream(script) << "screenshot /nonexistent-folder/x.png\n";
    const Outcome outcome = runBinary("--script '" + script.string() + "'");
    // A screenshot that cannot be written gives status 3, and the output names the path that
    // failed.
    EXPECT_EQ(outcome.status, 3);
    EXPECT_NE(outcome.output.find("/nonexistent-folder/x.png"), std::string::npos) << outcome.output;
}

}  // namespace
