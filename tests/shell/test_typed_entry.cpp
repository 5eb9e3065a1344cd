// Typed replies in the running program: a "Redo from start" left by a
// refused reply goes as soon as a reply is taken.
#include <gtest/gtest.h>

#include "../support/ScriptRun.h"

using testsupport::RunResult;
using testsupport::runScript;

namespace {

TEST(TypedEntry, RedoFromStartGoesOnceAReplyIsTaken) {
    const std::filesystem::path dir = testsupport::makeDataDir("typed-entry");
    struct Case {
        const char* script;
        bool redoShown;
        const char* why;
    };
    const Case cases[] = {
        {"key k\nkey F4\ntype x\nenter\n", true, "refused, asked again: the message stays"},
        {"key k\nkey F4\ntype x\nenter\ntype 8\nenter\n", false, "K-index taken, typed station asked next"},
        {"key F4\ntype 7,0\nenter\ntype x\nenter\ntype 8\nenter\n", false,
         "two refusals, then taken; a click is awaited next"},
        {"key k\nkey F4\ntype 8\nenter\n", false, "taken at once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const RunResult run = runScript(c.script, dir);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.text(21, 1, 15), c.redoShown ? "Redo from start" : std::string(15, ' '));
        if (!c.redoShown) {
            for (int y = 14 * 20; y < 14 * 21; ++y)
                for (int x = 0; x < 8 * 15; ++x) ASSERT_EQ(run.pixel(x, y), 0) << "row 21 wiped at " << x << "," << y;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
