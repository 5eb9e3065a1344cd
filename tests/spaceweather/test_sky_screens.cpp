// The sky on the screen through whole headless runs: the K-index read-out,
// F4's offered answer, and the aurora oval (a golden picture), drawn under
// the analyses' marks, saved by F6 and taken off again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/SkyFeed.h"
#include "formats/ResultPicture.h"
#include "tests/export/PcxDecode.h"
#include "tests/support/PngFile.h"
#include "tests/support/Golden.h"
#include "tests/support/ScriptRun.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;

const fs::path fixtures = fs::path(QUORVANE_SOURCE_DIR) / "tests/spaceweather/fixtures";
constexpr int mapTop = 14, mapBottom = 262;

struct SkyRun {
    RunResult run;
    kernel::Sky sky;
};

// As testsupport::runScript, with the sources read before the script starts
// (as `quorvane --script` does).
SkyRun runWithOptions(const std::string& script, const fs::path& dir, const std::string& mapName,
                      const app::SkyOptions& options) {
    SkyRun result;
    platform::ScriptParseResult parsed = platform::parseScript(script, "test-script");
    EXPECT_EQ(parsed.error, "");
    testsupport::InDirectory in(dir);
    platform::ScriptPlatform io(parsed.commands, platform::ScriptOptions{false, 0});
    io.mapArgument = mapName;
    kernel::Program program(io, testsupport::fixedField());
    app::startSky(program, options, true);
    result.run.status = app::runProgram(program);
    result.run.screen = io.screen;
    result.run.beeps = io.beeps();
    result.run.state = program.state;
    result.sky = program.sky;
    return result;
}

SkyRun runWithSky(const std::string& script, const fs::path& dir, const std::string& mapName, const std::string& kp,
                  const std::string& aurora, const char* now = "2026-05-28T01:00:00") {
    app::SkyOptions options;
    options.settings.kpSource = kp;
    options.settings.auroraSource = aurora;
    options.now = *spaceweather::parseTimeTag(now);
    return runWithOptions(script, dir, mapName, options);
}

fs::path runFolder(const std::string& name) {
    const fs::path dir = testsupport::makeTempDir("sky-" + name);
    for (const char* file : {"map.esp", "europe.esp", "magdipv2.dat"})
        fs::copy_file(fs::path(QUORVANE_DATA_DIR) / file, dir / file, fs::copy_options::overwrite_existing);
    return dir;
}

bool sameMapArea(const display::Screen& a, const display::Screen& b) {
    for (int y = mapTop; y <= mapBottom; ++y)
        for (int x = 0; x < display::screenWidthPx; ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

const std::string oval = (fixtures / "ovation-aurora.json").string();
const std::string kpFile = (fixtures / "gfz-kp-nowcast.txt").string();
// F3: the AU loci lie in the north, among the oval.
const std::string f3 = "key F3\ntype JO62\nenter\n";

TEST(SkyScreens, TheAuroraOvalLiesUnderTheMarksAndF6SavesIt) {
    const fs::path dir = runFolder("oval");
    const SkyRun bare = runWithSky("", dir, "europe", "", oval);
    const SkyRun marks = runWithSky(f3, dir, "europe", "", oval);
    const SkyRun shown = runWithSky(f3 + "key A\nkey F6\n", dir, "europe", kpFile, oval);
    ASSERT_EQ(shown.run.status, 0);
    EXPECT_EQ(testsupport::compareWithGolden(shown.run.screen, "aurora_europe_f3_jo62.png"), "");
    EXPECT_EQ(shown.run.text(1, 1, 40), "Aurora 2026-05-28 01:35 UTC             ");
    // The value of 21:00 to 24:00, an hour before the present of 01:00.
    EXPECT_EQ(shown.run.text(1, 41, 13), "WMM Kp4.3 1h ");
    EXPECT_EQ(shown.run.text(1, 55, 25), "Scattering height: 110 km");

    // Every mark of F3 is still there, those among the oval too; the oval is
    // drawn in both levels.
    int marksKept = 0, marksInOval = 0, low = 0, high = 0;
    for (int y = mapTop; y <= mapBottom; ++y) {
        for (int x = 0; x < display::screenWidthPx; ++x) {
            const int mark = marks.run.pixel(x, y);
            if (mark != bare.run.pixel(x, y)) {
                EXPECT_EQ(shown.run.pixel(x, y), mark) << x << ", " << y;
                ++marksKept;
                marksInOval += y < 80;
            } else {
                low += shown.run.pixel(x, y) == 2 && mark != 2;
                high += shown.run.pixel(x, y) == 10 && mark != 10;
            }
        }
    }
    EXPECT_GT(marksKept, 200);
    EXPECT_GT(marksInOval, 50);
    EXPECT_GT(low, 500);
    EXPECT_GT(high, 500);
    // The oval lies in the north: nothing south of 55 N on the map's rows.
    for (int y = 180; y <= mapBottom; ++y)
        for (int x = 0; x < display::screenWidthPx; ++x)
            ASSERT_EQ(shown.run.pixel(x, y), marks.run.pixel(x, y)) << x << ", " << y;

    // F6 saved the screen with the oval on it (named after F3's station).
    const pcxtest::DecodedPcx pcx = pcxtest::decodePcx(pcxtest::readBytes(dir / "JO62MMau.PCX"));
    ASSERT_EQ(pcx.error, "");
    EXPECT_EQ(pcxtest::compareWithScreen(pcx, shown.run.screen, 0, mapTop), "");
    fs::remove_all(dir);
}

TEST(SkyScreens, TheOvalComesOffAgainAndSurvivesAClearedMap) {
    const fs::path dir = runFolder("off");
    const SkyRun marks = runWithSky(f3, dir, "europe", "", oval);
    const SkyRun onOff = runWithSky(f3 + "key A\nkey A\n", dir, "europe", "", oval);
    EXPECT_TRUE(sameMapArea(onOff.run.screen, marks.run.screen));
    EXPECT_EQ(onOff.run.text(1, 1, 40), std::string(40, ' '));
    EXPECT_FALSE(onOff.sky.auroraShown);

    // Shown before F3: the same picture as shown after it (F3 ends by
    // combining the map with its drawing, the oval kept out of that).
    const SkyRun before = runWithSky("key A\n" + f3, dir, "europe", "", oval);
    const SkyRun after = runWithSky(f3 + "key A\n", dir, "europe", "", oval);
    EXPECT_TRUE(sameMapArea(before.run.screen, after.run.screen));

    // F5 clears the map: the oval stays on, drawn on the bare map again.
    const SkyRun onlyOval = runWithSky("key A\n", dir, "europe", "", oval);
    const SkyRun cleared = runWithSky(f3 + "key A\nkey F5\n", dir, "europe", "", oval);
    EXPECT_TRUE(sameMapArea(cleared.run.screen, onlyOval.run.screen));
    EXPECT_TRUE(cleared.sky.auroraShown);
    fs::remove_all(dir);
}

TEST(SkyScreens, WithoutAnOvalTheKeyOnlySaysSo) {
    const fs::path dir = runFolder("none");
    const SkyRun bare = runWithSky("", dir, "europe", "", "");
    struct Case {
        std::string aurora;
        const char* message;
    };
    for (const Case& c : {Case{"", "No aurora source (--aurora)."},
                          Case{(fixtures / "error-page.html").string(), "No aurora oval yet."}}) {
        SCOPED_TRACE(c.message);
        const SkyRun run = runWithSky("key A\n", dir, "europe", "", c.aurora);
        EXPECT_EQ(run.run.text(1, 1, std::string(c.message).size()), c.message);
        EXPECT_EQ(run.run.beeps, 1);
        EXPECT_TRUE(sameMapArea(run.run.screen, bare.run.screen));
    }
    fs::remove_all(dir);
}

TEST(SkyScreens, TheReadOutSharesRowOneWithTheFieldModelsLabel) {
    const fs::path dir = runFolder("readout");
    struct Case {
        const char* kp;
        const char* script;
        int col;
        const char* text;
    };
    const Case cases[] = {
        // Ages from the end of the 3-hour interval: 21:00 to 24:00 is 1 h
        // old at 01:00, 15:00 to 18:00 is 7 h old.
        {"gfz-kp-nowcast.txt", "", 42, "Kp 4.33 1h  "},
        {"gfz-kp-nowcast.txt", "key M\n", 41, "WMM Kp4.3 1h "},
        {"gfz-kp-nowcast.txt", "key M\nkey M\n", 41, "Dip Kp4.3 1h "},
        {"daily-geomagnetic-indices.txt", "", 42, "Kp 1.33 7h! "},
        {"daily-geomagnetic-indices.txt", "key M\n", 41, "WMM Kp1.3 old"},
        {"kp-1m.json", "", 42, "Kp 4.67 19m "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kp) + " " + c.script);
        const SkyRun run = runWithSky(c.script, dir, "", (fixtures / c.kp).string(), "");
        EXPECT_EQ(run.run.text(1, c.col, std::string(c.text).size()), c.text) << run.run.row(1);
        EXPECT_EQ(run.run.text(1, 55, 25), "Scattering height: 110 km");
        EXPECT_EQ(run.run.text(1, 1, 40), std::string(40, ' '));
    }
    fs::remove_all(dir);
}

// A source that fails is seen on the screen: a mark in the read-out's last
// column (or "err" in the shared form), the reason on the status line; an
// oval whose time has passed by an hour or more is called old.
TEST(SkyScreens, AFailingSourceAndAnOldOvalAreSeen) {
    const fs::path dir = runFolder("failing");
    const std::string missing = (dir / "no-such-kp.json").string();
    struct Case {
        const char* name;
        std::string kp, aurora, script;
        int col;
        const char* readout;
        const char* status;  // row 1, columns 1 to 40
    };
    const Case cases[] = {
        {"an error page", (fixtures / "error-page.html").string(), "", "", 42, "Kp --      ?",
         "Kp feed: an HTML page, not K-index data "},
        {"no file", missing, "", "", 42, "Kp --      ?", "Kp feed: no such file                   "},
        {"shared with the field model", missing, "", "key M\n", 41, "WMM Kp -- err", nullptr},
        {"a good source", kpFile, "", "", 42, "Kp 4.33 1h  ", "                                        "},
        {"a failing oval", kpFile, (fixtures / "error-page.html").string(), "", 42, "Kp 4.33 1h  ",
         "Aurora feed: an HTML page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SkyRun run = runWithSky(c.script, dir, "", c.kp, c.aurora);
        EXPECT_EQ(run.run.text(1, c.col, std::string(c.readout).size()), c.readout) << run.run.row(1);
        if (c.status)
            EXPECT_EQ(run.run.text(1, 1, std::string(c.status).size()), c.status) << run.run.row(1);
    }
    const SkyRun failing = runWithSky("", dir, "", (fixtures / "error-page.html").string(), "");
    EXPECT_EQ(failing.run.text(1, 1, 40), "Kp feed: an HTML page, not K-index data ");
    EXPECT_EQ(failing.sky.kpFailure, "an HTML page, not K-index data");

    // The oval's caption: its time, " old" from an hour past it.
    kernel::Sky sky;
    auto made = std::make_shared<spaceweather::AuroraOval>();
    made->forecastTime = *spaceweather::parseTimeTag("2026-05-28T01:35:00");
    sky.aurora = made;
    struct Age {
        const char* now;
        const char* caption;
    };
    for (const Age& a : {Age{"2026-05-28T01:00:00", "Aurora 2026-05-28 01:35 UTC"},
                         Age{"2026-05-28T02:34:59", "Aurora 2026-05-28 01:35 UTC"},
                         Age{"2026-05-28T02:35:00", "Aurora 2026-05-28 01:35 UTC old"}}) {
        SCOPED_TRACE(a.now);
        sky.fixedNow = *spaceweather::parseTimeTag(a.now);
        EXPECT_EQ(kernel::auroraCaption(sky), a.caption);
    }
    sky.auroraFailure = "no such file";
    EXPECT_EQ(kernel::auroraCaption(sky), "Aurora 2026-05-28 01:35 UTC old ?");

    // Through the A key: the oval read from its file, the present two hours
    // after its time.
    const SkyRun old = runWithSky("key A\n", dir, "europe", "", oval, "2026-05-28T03:35:00");
    EXPECT_EQ(old.run.text(1, 1, 40), "Aurora 2026-05-28 01:35 UTC old         ");
    fs::remove_all(dir);
}

TEST(SkyScreens, F4OffersTheLatestKIndex) {
    const fs::path dir = runFolder("f4");
    const std::string station = "type FN31\nenter\n";
    const std::string gfz = (fixtures / "gfz-kp-nowcast.txt").string();     // 4.333: K 4
    const std::string quiet = (fixtures / "noaa-kp-objects-newest-first.json").string();  // 0: none offered
    const SkyRun prompt = runWithSky("key F4\n", dir, "", gfz, "");
    EXPECT_EQ(prompt.run.text(20, 1, 18), "Enter K-index: ? 4");

    struct Case {
        const char* name;
        std::string kp;
        std::string keys;      // after F4
        std::string typedAs;   // the same run without a source, typed
    };
    const Case cases[] = {
        {"Enter takes it", gfz, "enter\n", "type 4\nenter\n"},
        {"typing replaces it", gfz, "type 7\nenter\n", "type 7\nenter\n"},
        {"Backspace edits it", gfz, "key Backspace\ntype 6\nenter\n", "type 6\nenter\n"},
        {"none below K 3", quiet, "type 5\nenter\n", "type 5\nenter\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SkyRun offered = runWithSky("key F4\n" + c.keys + station, dir, "", c.kp, "");
        const SkyRun typed = runWithSky("key F4\n" + c.typedAs + station, dir, "", "", "");
        EXPECT_EQ(offered.run.row(20), typed.run.row(20));
        EXPECT_TRUE(sameMapArea(offered.run.screen, typed.run.screen));
    }
    const SkyRun none = runWithSky("key F4\n", dir, "", quiet, "");
    EXPECT_EQ(none.run.text(20, 1, 18), "Enter K-index: ?  ");
    fs::remove_all(dir);
}

// The K-index forecast as a timeline: ] and [ choose a three-hour slot,
// row 1 names it (past, now or ahead; observed, estimated or predicted),
// F4 offers its K-index, and the steps stop at either end. The present is
// 2026-05-28 01:00, inside the slot 00-03 of the samples.
app::SkyOptions forecastOptions(const std::string& forecast, const std::string& kp = kpFile) {
    app::SkyOptions options;
    options.settings.kpSource = kp;
    options.settings.kpForecastSource = (fixtures / forecast).string();
    options.now = *spaceweather::parseTimeTag("2026-05-28T01:00:00");
    return options;
}

TEST(ForecastTimeline, TheKeysStepThroughTheSlotsAndRowOneNamesThem) {
    const fs::path dir = runFolder("slots");
    struct Case {
        const char* forecast;
        const char* keys;
        const char* status;   // row 1, columns 1 to 40
        const char* readout;  // columns 42 to 53
    };
    const Case cases[] = {
        {"noaa-kp-forecast-arrays.json", "", "", "Kp 4.33 1h  "},
        {"noaa-kp-forecast-arrays.json", "key ]\n", "05-28 03-06Z ahead Kp 5.33 predicted", "Kp 5.33 pred"},
        {"noaa-kp-forecast-arrays.json", "key ]\nkey ]\n", "05-28 06-09Z ahead Kp 6.67 predicted",
         "Kp 6.67 pred"},
        {"noaa-kp-forecast-arrays.json", "key ]\nkey [\n", "05-28 00-03Z now Kp 4.33 estimated", "Kp 4.33 est "},
        {"noaa-kp-forecast-arrays.json", "key [\n", "05-27 21-00Z past Kp 4.33 observed", "Kp 4.33 obs "},
        {"noaa-kp-forecast-objects.json", "key ]\n", "05-28 03-06Z ahead Kp 5.33 predicted", "Kp 5.33 pred"},
        // The text: what came before its issue time is estimated.
        {"3-day-forecast.txt", "key ]\nkey [\n", "05-28 00-03Z now Kp 4.33 estimated", "Kp 4.33 est "},
        {"3-day-forecast.txt", "key ]\nkey ]\n", "05-28 06-09Z ahead Kp 6.67 predicted", "Kp 6.67 pred"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.forecast) + " " + c.keys);
        const SkyRun run = runWithOptions(c.keys, dir, "", forecastOptions(c.forecast));
        std::string status = c.status;
        status.resize(40, ' ');
        EXPECT_EQ(run.run.text(1, 1, 40), status) << run.run.row(1);
        EXPECT_EQ(run.run.text(1, 42, 12), c.readout) << run.run.row(1);
        EXPECT_EQ(run.run.beeps, 0);
    }
    fs::remove_all(dir);
}

TEST(ForecastTimeline, TheStepsStopAtEitherEnd) {
    const fs::path dir = runFolder("ends");
    std::string later, earlier;
    for (int k = 0; k < 25; ++k) later += "key ]\n";     // 23 slots ahead of the present one
    for (int k = 0; k < 30; ++k) earlier += "key [\n";   // 24 slots before it
    const SkyRun last = runWithOptions(later, dir, "", forecastOptions("noaa-kp-forecast-arrays.json"));
    EXPECT_EQ(last.run.text(1, 1, 36), "05-30 21-00Z ahead Kp 2.00 predicted");
    EXPECT_EQ(last.run.beeps, 2);
    const SkyRun first = runWithOptions(earlier, dir, "", forecastOptions("noaa-kp-forecast-arrays.json"));
    EXPECT_EQ(first.run.text(1, 1, 34), "05-25 00-03Z past Kp 2.33 observed");
    EXPECT_EQ(first.run.beeps, 6);
    // Without a forecast the keys only say so.
    const SkyRun none = runWithSky("key ]\n", dir, "", kpFile, "");
    EXPECT_EQ(none.run.text(1, 1, 35), "No forecast source (--kp-forecast).");
    EXPECT_EQ(none.run.beeps, 1);
    EXPECT_EQ(none.run.text(1, 42, 12), "Kp 4.33 1h  ");
    fs::remove_all(dir);
}

// F4 draws the boundary of the chosen slot's K-index: the same picture as
// that K-index typed.
TEST(ForecastTimeline, F4FollowsTheChosenSlot) {
    const fs::path dir = runFolder("f4-slot");
    const std::string station = "type FN31\nenter\n";
    struct Case {
        const char* keys;
        const char* k;
    };
    SkyRun previous;
    for (const Case& c : {Case{"", "4"}, Case{"key ]\n", "5"}, Case{"key ]\nkey ]\n", "7"}}) {
        SCOPED_TRACE(c.keys);
        const SkyRun offered =
            runWithOptions(std::string(c.keys) + "key F4\nenter\n" + station, dir, "",
                           forecastOptions("noaa-kp-forecast-arrays.json"));
        const SkyRun typed = runWithSky("key F4\ntype " + std::string(c.k) + "\nenter\n" + station, dir, "", "", "");
        EXPECT_EQ(offered.run.row(20), typed.run.row(20));
        EXPECT_TRUE(sameMapArea(offered.run.screen, typed.run.screen));
        EXPECT_EQ(offered.run.state.results.kIndex, std::stof(c.k));
        if (previous.run.screen.pixels.size() > 0) EXPECT_FALSE(sameMapArea(offered.run.screen, previous.run.screen));
        previous = offered;
    }
    fs::remove_all(dir);
}

TEST(ForecastTimeline, AtChoosesTheSlotAtTheStart) {
    const fs::path dir = runFolder("at");
    struct Case {
        const char* at;
        const char* status;
        const char* offered;
    };
    const Case cases[] = {
        {"2026-05-28T07:30:00", "05-28 06-09Z ahead Kp 6.67 predicted", "Enter K-index: ? 7"},
        {"2026-05-29T10:00:00", "05-29 09-12Z ahead Kp 3.33 predicted", "Enter K-index: ? 3"},
        {"2026-05-25T03:00:00", "05-25 03-06Z past Kp 2.00 observed", "Enter K-index: ?  "},
        // Outside the forecast: nothing chosen, and row 1 says so.
        {"2026-06-09T00:00:00", "No forecast slot at 2026-06-09 00:00 UTC", "Enter K-index: ? 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        app::SkyOptions options = forecastOptions("noaa-kp-forecast-arrays.json");
        options.at = *spaceweather::parseTimeTag(c.at);
        const SkyRun start = runWithOptions("", dir, "", options);
        std::string status = c.status;
        status.resize(40, ' ');
        EXPECT_EQ(start.run.text(1, 1, 40), status) << start.run.row(1);
        const SkyRun f4 = runWithOptions("key F4\n", dir, "", options);
        EXPECT_EQ(f4.run.text(20, 1, 18), c.offered) << f4.run.row(20);
    }
    fs::remove_all(dir);
}

// A forecast older than the present value is called old; one read with
// skipped rows is still a timeline.
TEST(ForecastTimeline, AnOldForecastIsMarkedAndBadRowsLeaveTheRest) {
    const fs::path dir = runFolder("old");
    // A one-minute value of 03:50 and the arrays' forecast, which speaks
    // from the interval 00-03.
    const fs::path kp = dir / "kp-1m.json";
    std::ofstream(kp) << "[{\"time_tag\":\"2026-05-28T03:50:00\",\"kp_index\":5,\"estimated_kp\":5.33}]\n";
    app::SkyOptions options = forecastOptions("noaa-kp-forecast-arrays.json", kp.string());
    options.now = *spaceweather::parseTimeTag("2026-05-28T04:00:00");
    const SkyRun old = runWithOptions("key ]\n", dir, "", options);
    EXPECT_EQ(old.run.text(1, 1, 40), "05-28 06-09Z ahead Kp 6.67 predicted old") << old.run.row(1);
    EXPECT_TRUE(kernel::forecastStale(old.sky));
    // The same forecast beside the 3-hour value of 21:00: not old.
    const SkyRun fresh = runWithOptions("key ]\n", dir, "", forecastOptions("noaa-kp-forecast-arrays.json"));
    EXPECT_FALSE(kernel::forecastStale(fresh.sky));

    const SkyRun bad = runWithOptions("key ]\nkey ]\n", dir, "", forecastOptions("kp-forecast-bad-rows.json"));
    ASSERT_TRUE(bad.sky.forecast);
    EXPECT_EQ(bad.sky.forecast->slots.size(), 7u);
    // From the present slot (00-03) the next kept one is 12-15: the skipped
    // and missing slots are passed over; the second press stops at the end.
    EXPECT_EQ(bad.run.text(1, 1, 36), "05-28 12-15Z ahead Kp 2.67 predicted");
    EXPECT_EQ(bad.run.beeps, 1);
    fs::remove_all(dir);
}

// The captioned picture states the chosen slot in a line of its caption.
TEST(ForecastTimeline, TheCaptionedPictureStatesTheSlot) {
    const fs::path dir = runFolder("caption");
    ::setenv("SOURCE_DATE_EPOCH", "1797163200", 1);
    const std::string f4 = "key F4\nenter\ntype FN31\nenter\n";
    const SkyRun plain = runWithOptions(f4 + "export plain.png\n", dir, "", forecastOptions("noaa-kp-forecast-arrays.json"));
    const SkyRun slot =
        runWithOptions("key ]\n" + f4 + "export slot.png\n", dir, "", forecastOptions("noaa-kp-forecast-arrays.json"));
    ::unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(kernel::slotCaption(slot.sky), "Forecast slot 2026-05-28 03:00 UTC, 3 h: Kp 5.33 predicted");
    EXPECT_EQ(kernel::slotCaption(plain.sky), "");
    const testsupport::RgbPicture without = testsupport::readPng(dir / "plain.png");
    const testsupport::RgbPicture with = testsupport::readPng(dir / "slot.png");
    EXPECT_GT(with.height, without.height);
    // The picture is the one made with that line in its caption.
    formats::ResultRecord record = slot.run.state.results;
    record.forecastSlot = kernel::slotCaption(slot.sky);
    const map::MapFrame& frame = slot.run.state.mapFrame;
    const formats::IndexedPicture expected =
        formats::captionedPicture(slot.run.screen, frame.viewTop, frame.viewBottom, record, "2026-12-13 12:00 UTC");
    ASSERT_EQ(expected.height, static_cast<int>(with.height));
    int differing = 0;
    for (std::size_t k = 0; k < expected.pixels.size(); ++k) {
        const display::Rgb colour = display::palette[expected.pixels[k]];
        const unsigned char* at = &with.rgb[k * 3];
        differing += at[0] != colour.red || at[1] != colour.green || at[2] != colour.blue;
    }
    EXPECT_EQ(differing, 0);
    fs::remove_all(dir);
}

}  // namespace
