// Where the K-index's rules change: F4 offers the nearest whole K-index
// when it is one F4 draws (3 to 9), and a value is stale from six hours of
// age on (the read-out's "!", the compact "old"). Each edge from both sides,
// on the read-out and the offer themselves and through whole runs with a
// K-index file written in the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/SkyFeed.h"
#include "kernel/Sky.h"
#include "tests/support/ScriptRun.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;

constexpr spaceweather::UnixSeconds hour = 3600;

kernel::Sky skyWith(double kp, spaceweather::UnixSeconds age) {
    kernel::Sky sky;
    sky.kpSource = true;
    sky.fixedNow = 1'800'000'000;
    sky.kp = spaceweather::KpValue{kp, *sky.fixedNow - age};
    return sky;
}

TEST(KpOfferAndAge, F4OffersTheNearestKIndexFromThreeToNine) {
    struct Case {
        double kp;
        const char* offered;
    };
    const Case cases[] = {
        {0.0, ""},  {2.0, ""},  {2.33, ""}, {2.49, ""}, {2.5, "3"}, {2.67, "3"}, {3.0, "3"}, {3.33, "3"},
        {3.49, "3"}, {3.5, "4"}, {3.67, "4"}, {4.0, "4"}, {8.67, "9"}, {9.0, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kp);
        EXPECT_EQ(kernel::kpDefaultAnswer(skyWith(c.kp, hour)), c.offered);
    }
    kernel::Sky none;
    EXPECT_EQ(kernel::kpDefaultAnswer(none), "");
}

TEST(KpOfferAndAge, AValueIsStaleFromSixHoursOn) {
    struct Case {
        spaceweather::UnixSeconds age;
        bool stale;
    };
    const Case cases[] = {{6 * hour - 60, false}, {6 * hour - 1, false}, {6 * hour, true}, {6 * hour + 1, true},
                          {7 * hour, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        const kernel::Sky sky = skyWith(4.33, c.age);
        const std::string full = kernel::kpReadout(sky);
        const std::string compact = kernel::kpReadout(sky, true);
        EXPECT_EQ(full.rfind("Kp 4.33 ", 0), 0u) << full;
        EXPECT_EQ(full.back() == '!', c.stale) << full;
        EXPECT_EQ(compact.rfind("Kp4.3 ", 0), 0u) << compact;
        EXPECT_EQ(compact.substr(6) == "old", c.stale) << compact;
    }
}

// A 3-hour value's age counts from the end of its interval: the newest
// possible value (the interval just ended, or still running) is new.
TEST(KpOfferAndAge, AThreeHourValuesAgeCountsFromItsIntervalsEnd) {
    struct Case {
        spaceweather::UnixSeconds sinceStart;  // the present minus the value's time tag
        const char* full;
        const char* compact;
    };
    const Case cases[] = {
        {hour, "Kp 4.33 0m", "Kp4.3 0m"},            // the interval still running
        {3 * hour, "Kp 4.33 0m", "Kp4.3 0m"},        // just ended
        {4 * hour - 60, "Kp 4.33 59m", "Kp4.3 59m"},
        {9 * hour - 1, "Kp 4.33 5h", "Kp4.3 5h"},
        {9 * hour, "Kp 4.33 6h!", "Kp4.3 old"},      // six hours after its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sinceStart);
        kernel::Sky sky = skyWith(4.33, c.sinceStart);
        sky.kp->interval = spaceweather::kpInterval;
        EXPECT_EQ(kernel::kpReadout(sky), c.full);
        EXPECT_EQ(kernel::kpReadout(sky, true), c.compact);
    }
}

// A whole run with a one-minute K-index file holding one value at `timeTag`,
// the present 2026-05-28T01:00:00.
RunResult runWithKp(const std::string& script, const fs::path& dir, const std::string& timeTag, const std::string& kp) {
    const fs::path file = dir / "kp.json";
    std::ofstream(file) << "[{\"time_tag\":\"" << timeTag << "\",\"kp_index\":4,\"estimated_kp\":" << kp
                        << ",\"kp\":\"4Z\"}]\n";
    RunResult result;
    platform::ScriptParseResult parsed = platform::parseScript(script, "test-script");
    EXPECT_EQ(parsed.error, "");
    testsupport::InDirectory in(dir);
    platform::ScriptPlatform io(parsed.commands, platform::ScriptOptions{false, 0});
    kernel::Program program(io, testsupport::fixedField());
    app::SkyOptions options;
    options.settings.kpSource = file.string();
    options.now = *spaceweather::parseTimeTag("2026-05-28T01:00:00");
    app::startSky(program, options, true);
    result.status = app::runProgram(program);
    result.screen = io.screen;
    result.state = program.state;
    return result;
}

TEST(KpOfferAndAge, TheProgramsPromptAndReadOutAtTheEdges) {
    const fs::path dir = testsupport::makeBundledDataDir("kp-edges");
    struct OfferCase {
        const char* kp;
        const char* prompt;
    };
    const OfferCase offers[] = {
        {"2.33", "Enter K-index: ?  "}, {"2.67", "Enter K-index: ? 3"}, {"3.33", "Enter K-index: ? 3"},
        {"3.67", "Enter K-index: ? 4"}, {"9.00", "Enter K-index: ? 9"},
    };
    for (const OfferCase& c : offers) {
        SCOPED_TRACE(c.kp);
        const RunResult run = runWithKp("key F4\n", dir, "2026-05-28T00:40:00", c.kp);
        EXPECT_EQ(run.text(20, 1, 18), c.prompt) << run.row(20);
    }
    struct AgeCase {
        const char* timeTag;
        const char* readout;
    };
    const AgeCase ages[] = {
        {"2026-05-27T19:01:00", "Kp 4.33 5h  "},  // 5 h 59 min
        {"2026-05-27T19:00:00", "Kp 4.33 6h! "},  // six hours to the second
    };
    for (const AgeCase& c : ages) {
        SCOPED_TRACE(c.timeTag);
        const RunResult run = runWithKp("", dir, c.timeTag, "4.33");
        EXPECT_EQ(run.text(1, 42, 12), c.readout) << run.row(1);
    }
    fs::remove_all(dir);
}

}  // namespace
