// Alerts (kernel/Alerts.h): an AU or FAI spot within the chosen distance of
// the user's location, or the K-index crossing the chosen level, is said
// once, on row 20, with the beep and a notice for the desktop.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/SpotFeed.h"
#include "kernel/Alerts.h"
#include "spots/Classify.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Scratch.h"
#include "tests/support/ScriptRun.h"

namespace {

const std::string fixtures = std::string(QUORVANE_SOURCE_DIR) + "/tests/spots/fixtures/";

// The user at 60.5 N, 25 E (in KP20).
const geodesy::GeoPoint home{60.5f, 25.0f};

// An independent great-circle distance (haversine, double precision, the
// program's sphere of radius 6365 km) from the user to a square's point as
// the program's grid-square conversion places it (tested on its own).
double kmTo(const char* square) {
    const spots::SquarePoint point = *spots::squarePoint(square);
    const double rad = 3.14159265358979323846 / 180.0;
    const double lat1 = home.latitude * rad, lon1 = home.longitude * rad;
    const double lat2 = point.latitudeDeg * rad, lon2 = point.longitudeDeg * rad;
    const double a = std::pow(std::sin((lat2 - lat1) / 2), 2) +
                     std::cos(lat1) * std::cos(lat2) * std::pow(std::sin((lon2 - lon1) / 2), 2);
    return 2 * 6365.0 * std::asin(std::sqrt(a));
}

spots::Spot spot(spots::Propagation propagation, const char* spotterSquare, const char* dxSquare, int minuteOfDay = 1834,
                 const char* spotter = "SM2CEW", const char* dx = "OH8K", spots::Band band = spots::Band::TwoMetres) {
    spots::Spot s;
    s.spotter = spotter;
    s.dx = dx;
    s.band = band;
    s.spotterSquare = spotterSquare;
    s.dxSquare = dxSquare;
    s.propagation = propagation;
    s.minuteOfDay = minuteOfDay;
    return s;
}

TEST(Alerts, ASpotIsNewsWhenItsNearerStationIsWithinTheDistanceAndItIsAuOrFai) {
    // KP24 some 450 km north, JO65 some 900 km south-west, JN79 1300 km.
    const double toKp24 = kmTo("KP24");
    const double toJo65 = kmTo("JO65");
    const double toJn79 = kmTo("JN79");
    using P = spots::Propagation;
    struct Case {
        const char* name;
        spots::Spot spot;
        float distanceKm;
        bool alert;
        double nearestKm;  // the distance the alert gives, when it alerts
    };
    const Case cases[] = {
        {"AU, the heard station inside", spot(P::Aurora, "JN79", "KP24"), 1000, true, toKp24},
        {"AU, the spotter inside", spot(P::Aurora, "JO65", "JN79"), 1000, true, toJo65},
        {"AU, only the spotter's square known", spot(P::Aurora, "JO65", ""), 1000, true, toJo65},
        {"AU, both beyond", spot(P::Aurora, "JN79", "JN79"), 1000, false, 0},
        {"just inside the distance", spot(P::Aurora, "JN79", "JO65"), static_cast<float>(toJo65 + 1), true, toJo65},
        {"just beyond the distance", spot(P::Aurora, "JN79", "JO65"), static_cast<float>(toJo65 - 1), false, 0},
        {"a long distance takes far spots", spot(P::Fai, "JN79", "JN79"), static_cast<float>(toJn79 + 1), true, toJn79},
        {"FAI", spot(P::Fai, "KP24", "JN79"), 1000, true, toKp24},
        {"Es", spot(P::Es, "KP24", "KP24"), 1000, false, 0},
        {"tropo", spot(P::Tropo, "KP24", "KP24"), 1000, false, 0},
        {"meteor scatter", spot(P::MeteorScatter, "KP24", "KP24"), 1000, false, 0},
        {"unknown", spot(P::Unknown, "KP24", "KP24"), 1000, false, 0},
        {"no squares", spot(P::Aurora, "", ""), 1000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kernel::AlertState state;
        state.settings.distanceKm = c.distanceKm;
        const std::optional<kernel::Alert> alert = kernel::spotAlert(state, c.spot, home);
        ASSERT_EQ(alert.has_value(), c.alert);
        // Single precision on the program's side: within 1 km.
        if (alert) EXPECT_NEAR(alert->distanceKm, c.nearestKm, 1.0);
    }
}

TEST(Alerts, WithoutALocationNoSpotIsNews) {
    kernel::AlertState state;
    EXPECT_FALSE(kernel::spotAlert(state, spot(spots::Propagation::Aurora, "KP20", "KP20"), std::nullopt));
}

TEST(Alerts, TheSameSpotIsSaidOnceInHalfAnHour) {
    using P = spots::Propagation;
    struct Step {
        const char* name;
        spots::Spot spot;
        bool alert;
    };
    const Step steps[] = {
        {"first, at 23:50", spot(P::Aurora, "KP15", "KP24", 1430), true},
        {"the same spot again (another source)", spot(P::Aurora, "KP15", "KP24", 1430), false},
        {"the same pair at 00:15, past midnight", spot(P::Aurora, "KP15", "KP24", 15), false},
        {"the calls in another case", spot(P::Aurora, "KP15", "KP24", 16, "sm2cew", "oh8k"), false},
        {"another band", spot(P::Aurora, "KP15", "KP24", 16, "SM2CEW", "OH8K", spots::Band::SeventyCm), true},
        {"another heard station", spot(P::Aurora, "KP15", "KP24", 16, "SM2CEW", "OH1XT"), true},
        {"the first pair half an hour on, 00:20", spot(P::Aurora, "KP15", "KP24", 20), true},
        {"and not again at 00:49", spot(P::Aurora, "KP15", "KP24", 49), false},
        {"a spot without a time, first", spot(P::Fai, "KP15", "KP24", -1, "OH2AB", "OH6CD"), true},
        {"and again, any time", spot(P::Fai, "KP15", "KP24", 1200, "OH2AB", "OH6CD"), false},
    };
    kernel::AlertState state;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(kernel::spotAlert(state, s.spot, home).has_value(), s.alert);
    }
}

TEST(Alerts, TheKIndexAlertsWhenItCrossesTheLevelEitherWay) {
    struct Step {
        float kp;
        const char* line;  // empty: no alert
    };
    const Step steps[] = {
        {3.0f, ""},
        {4.67f, ""},
        {5.0f, "Alert: Kp 5.00 up to 5"},  // the level itself is reached
        {6.33f, ""},
        {5.0f, ""},
        {4.67f, "Alert: Kp 4.67 below 5"},
        {4.0f, ""},
        {7.0f, "Alert: Kp 7.00 up to 5"},
    };
    kernel::AlertState state;
    state.settings.kpLevel = 5.0f;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.kp);
        const std::optional<kernel::Alert> alert = kernel::kpAlert(state, s.kp);
        EXPECT_EQ(alert ? alert->line : std::string(), s.line);
    }
}

TEST(Alerts, AFirstKIndexAtTheLevelAlertsAndNoLevelNeverDoes) {
    kernel::AlertState state;
    state.settings.kpLevel = 4.5f;
    const std::optional<kernel::Alert> first = kernel::kpAlert(state, 6.0f);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->line, "Alert: Kp 6.00 up to 4.5");
    kernel::AlertState none;
    EXPECT_FALSE(kernel::kpAlert(none, 9.0f));
    EXPECT_FALSE(kernel::kpAlert(none, 0.0f));
}

TEST(Alerts, TheSettingsValuesAreReadOrRefusedInOneLine) {
    struct Case {
        const char* text;
        bool km, kp;
    };
    const Case cases[] = {
        {"1000", true, false}, {"1", true, true},     {"20000", true, false}, {"0.5", false, true},
        {"20001", false, false}, {"9", true, true},    {"4.67", true, true},   {"9.01", true, false},
        {"0", false, true},      {"-5", false, false}, {"", false, false},     {"5 km", false, false},
        {"1.2.3", false, false}, {".", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float value = 0;
        std::string error;
        EXPECT_EQ(kernel::parseAlertKm(c.text, value, error), c.km);
        EXPECT_EQ(kernel::parseAlertKp(c.text, value, error), c.kp);
    }
    float value = 0;
    std::string error;
    kernel::parseAlertKm("far", value, error);
    EXPECT_EQ(error, "alert-km takes kilometres from 1 to 20000");
    kernel::parseAlertKp("10", value, error);
    EXPECT_EQ(error, "alert-kp takes a K-index from 0 to 9");
}

// The file's spots taken at the first pass of the key loop: the nearest AU
// spot's line on row 20, one beep and one notice however many are near.
TEST(Alerts, TheNearestSpotsLineStandsOnRowTwentyWithOneBeepAndOneNotice) {
    const auto dir = testsupport::makeBundledDataDir("spot-alerts");
    std::unique_ptr<app::SpotFeed> feed;
    testsupport::RunOptions options;
    options.before = [&](kernel::Program& program) {
        base::SavedSettings remembered;
        remembered.latitude = 60.5;
        remembered.longitude = 25.0;
        program.remembered = remembered;
        app::SpotSources sources;
        sources.spotFile = fixtures + "opening.txt";
        feed = app::startSpots(program, sources, true);
    };
    const testsupport::RunResult run = testsupport::runScript("key Q\n", dir, options);
    ASSERT_EQ(run.status, 0);
    // SM5EPO spotted by OH1XT in KP10 (60.5 N, 23 E) is the nearer of the
    // two AU spots (OH8K by SM2CEW in KP15 the other); the FAI spot in
    // JO50-JN79 lies beyond 1000 km.
    const long km = std::lround(kmTo("KP10"));
    EXPECT_EQ(run.text(20, 1, 30), "Alert: AU SM5EPO " + std::to_string(km) + " km" +
                                       std::string(30 - 20 - std::to_string(km).size(), ' '));
    EXPECT_EQ(run.beeps, 1);
    ASSERT_EQ(run.notices.size(), 1u);
    EXPECT_EQ(run.notices[0], "Quorvane: AU spot " + std::to_string(km) + " km away");
    // The spots' state beside it, as before.
    EXPECT_EQ(run.text(20, 31, 40), "Spots 6, 2 AU, 3 not read, file ok      ");
}

// The whole program's way: --spots, --alert-km and the location remembered
// (--state), the line read from the screen's text at the end.
TEST(Alerts, AScriptRunWithSpotsAndAnAlertDistanceShowsTheLine) {
    const auto dir = testsupport::makeBundledDataDir("spot-alerts-run");
    std::filesystem::create_directories(dir / "state" / "quorvane");
    { std::ofstream(dir / "state" / "quorvane" / "state") << "location = 60.5 25\n"; }
    { std::ofstream(dir / "quit.qvs") << "key Q\n"; }
    struct Case {
        const char* arguments;
        const char* line;
    };
    const Case cases[] = {
        // KP10 is 107 km away; KP15 some 560 km: only the first within 200 km.
        {"--alert-km 200", "Alert: AU SM5EPO 107 km       "},
        // Within 100 km: nothing near, row 20 left alone.
        {"--alert-km 100", "                              "},
        // The K-index of the file (4.33) past the level 4.
        {"--alert-km 100 --alert-kp 4 --now 2026-05-28T01:35 --kp " QUORVANE_SOURCE_DIR
         "/tests/spaceweather/fixtures/noaa-kp-arrays.json",
         "Alert: Kp 4.33 up to 4        "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        testsupport::ProgramRun run;
        run.dir = dir;
        run.environment = "XDG_STATE_HOME=" + testsupport::shellQuoted((dir / "state").string());
        run.arguments = std::string("--script quit.qvs --state --exit-text exit.txt --spots ") +
                        testsupport::shellQuoted(fixtures + "opening.txt") + " " + c.arguments;
        const testsupport::ProcessOutcome outcome = testsupport::runProgram(run);
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        const std::string text = testsupport::readText(dir / "exit.txt");
        std::size_t at = 0;
        for (int row = 1; row < 20 && at != std::string::npos; ++row) at = text.find('\n', at) + 1;
        EXPECT_EQ(text.substr(at, 30), c.line) << text;
    }
}

TEST(Alerts, ABadAlertValueOnTheCommandLineIsOneLine) {
    const auto dir = testsupport::makeTempDir("spot-alerts-usage");
    { std::ofstream(dir / "quit.qvs") << "key Q\n"; }
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--alert-km 0", "quorvane: --alert-km takes kilometres from 1 to 20000\n"},
        {"--alert-kp 12", "quorvane: --alert-kp takes a K-index from 0 to 9\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        testsupport::ProgramRun run;
        run.dir = dir;
        run.arguments = std::string("--script quit.qvs ") + c.arguments;
        run.capture = testsupport::ProgramRun::Capture::Errors;
        const testsupport::ProcessOutcome outcome = testsupport::runProgram(run);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.output, c.message);
    }
}

}  // namespace
