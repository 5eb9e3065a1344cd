// Downloads against real servers on 127.0.0.1: the limits against servers
// that misbehave, and the program end to end against Python's http.server,
// the cache included.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/SkyFeed.h"
#include "fetch/Fetch.h"
#include "spaceweather/Settings.h"
#include "tests/downloads/LocalServers.h"
#include "platform/headless/ScriptPlatform.h"
#include "tests/support/FixedDate.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Misbehaviour;
namespace fs = std::filesystem;

const fs::path fixtures = fs::path(QUORVANE_SOURCE_DIR) / "tests/spaceweather/fixtures";

TEST(Downloads, MisbehavingServersEndWithAOneLineReason) {
    struct Case {
        const char* name;
        Misbehaviour mode;
        const char* reason;
    };
    const Case cases[] = {
        {"never answers", Misbehaviour::NeverAnswers, "time limit"},
        {"drips a byte a second", Misbehaviour::DripsAByte, "time limit"},
        {"50 MB announced", Misbehaviour::Huge, "larger than 8 MiB"},
        {"50 MB unannounced", Misbehaviour::HugeUnannounced, "larger than 8 MiB"},
        {"redirect loop", Misbehaviour::RedirectLoop, "too many redirects"},
        {"redirect to a file", Misbehaviour::RedirectToFile, "file"},
        {"404", Misbehaviour::NotFound, "answered 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TinyHttpServer server(c.mode);
        fetch::FetchLimits limits;
        limits.connectSeconds = 2;
        limits.totalSeconds = 3;
        const auto start = std::chrono::steady_clock::now();
        const fetch::FetchResult result = fetch::fetchUrl(server.url(), limits);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.bytes.empty());
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
        EXPECT_LT(seconds, 10.0);
    }
}

TEST(Downloads, OnlyHttpAndHttpsAreFetched) {
    for (const char* url : {"ftp://127.0.0.1:9/kp.json", "file:///etc/hostname", "gopher://127.0.0.1:9/"}) {
        SCOPED_TRACE(url);
        const app::SourceBytes got = app::readSource(url, 3, nullptr);
        EXPECT_FALSE(got.ok);
        EXPECT_NE(got.error.find("only http and https"), std::string::npos) << got.error;
    }
}

// A file and a download of the same bytes give the same value.
TEST(Downloads, AFileAndADownloadReadAlike) {
    testsupport::PythonHttpServer server(fixtures);
    ASSERT_TRUE(server.running());
    app::SkyOptions options;
    options.now = *spaceweather::parseTimeTag("2026-05-28T01:00:00");
    for (const char* name : {"noaa-kp-arrays.json", "noaa-kp-objects-null-last.json", "kp-1m.json",
                             "daily-geomagnetic-indices.txt", "gfz-kp-nowcast.txt"}) {
        SCOPED_TRACE(name);
        options.settings.kpSource = (fixtures / name).string();
        const kernel::SkyReport fromFile = app::readSky(options, nullptr);
        options.settings.kpSource = server.url(name);
        const kernel::SkyReport fromServer = app::readSky(options, nullptr);
        ASSERT_TRUE(fromFile.kp && fromServer.kp);
        EXPECT_EQ(fromFile.kp->kp, fromServer.kp->kp);
        EXPECT_EQ(fromFile.kp->time, fromServer.kp->time);
    }
    options.settings.kpSource.clear();
    options.settings.auroraSource = (fixtures / "ovation-aurora.json").string();
    const kernel::SkyReport fromFile = app::readSky(options, nullptr);
    options.settings.auroraSource = server.url("ovation-aurora.json");
    const kernel::SkyReport fromServer = app::readSky(options, nullptr);
    ASSERT_TRUE(fromFile.aurora && fromServer.aurora);
    EXPECT_EQ(fromFile.aurora->forecastTime, fromServer.aurora->forecastTime);
    EXPECT_EQ(fromFile.aurora->probability, fromServer.aurora->probability);
}

// A file source has the download's size cap: a file past 8 MiB is refused
// without being read whole.
TEST(Downloads, AFileSourceHasTheSameSizeCap) {
    const fs::path big = fs::temp_directory_path() / ("quorvane-big-" + std::to_string(getpid()) + ".json");
    {
        std::ofstream out(big);
        out << "[";
    }
    fs::resize_file(big, 50u << 20);
    const app::SourceBytes got = app::readSource(big.string(), 3, nullptr);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.error, "larger than 8 MiB");
    EXPECT_TRUE(got.bytes.empty());
    fs::remove(big);
}

struct ProgramRunResult {
    testsupport::ProcessOutcome outcome;
    std::string row1;
};

// The option that keeps the cache in dir/cache/quorvane.
std::string cacheIn(const fs::path& dir) { return "--cache " + testsupport::shellQuoted((dir / "cache/quorvane").string()); }

// The program with a K-index source, headless, its exit text's first row.
// The user's cache folder (XDG_CACHE_HOME) is dir/user-cache, which a
// script run uses only with --state.
ProgramRunResult runWithKp(const fs::path& dir, const std::string& source, const std::string& extra) {
    std::ofstream(dir / "run.qvs") << "steps 1\n";
    fs::remove(dir / "exit.txt");
    ProgramRunResult result;
    result.outcome = testsupport::runProgramIn(
        dir,
        "--script run.qvs --exit-text exit.txt --download-time 3 --now 2026-05-28T01:35 --kp " +
            testsupport::shellQuoted(source) + " " + extra,
        60, "export XDG_CACHE_HOME=" + testsupport::shellQuoted((dir / "user-cache").string()));
    std::ifstream text(dir / "exit.txt");
    std::getline(text, result.row1);
    return result;
}

fs::path programFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("quorvane-downloads-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* file : {"map.esp", "magdipv2.dat"}) fs::copy_file(fs::path(QUORVANE_DATA_DIR) / file, dir / file);
    return dir;
}

std::string cacheText(const fs::path& dir) { return testsupport::readText(dir / "cache/quorvane/kp.cache"); }

TEST(Downloads, TheProgramShowsTheValueCachesItAndShowsTheCacheOffline) {
    const fs::path dir = programFolder("cache");
    testsupport::PythonHttpServer server(fixtures);
    ASSERT_TRUE(server.running());
    const std::string url = server.url("noaa-kp-arrays.json");

    // Online: the newest value and its age (its interval 21:00 to 24:00,
    // the present 01:35), cached.
    ProgramRunResult online = runWithKp(dir, url, cacheIn(dir));
    EXPECT_EQ(online.outcome.status, 0) << online.outcome.output;
    EXPECT_EQ(online.row1.substr(41, 12), "Kp 4.33 1h  ") << online.row1;
    EXPECT_EQ(online.row1.substr(54), "Scattering height: 110 km ") << online.row1;
    const std::optional<spaceweather::CachedKp> cached = spaceweather::parseKpCache(cacheText(dir));
    ASSERT_TRUE(cached) << cacheText(dir);
    EXPECT_EQ(cached->source, url);
    EXPECT_DOUBLE_EQ(cached->value.kp, 4.33);
    EXPECT_EQ(cached->value.interval, spaceweather::kpInterval);
    EXPECT_EQ(cached->fetched, *spaceweather::parseTimeTag("2026-05-28T01:35:00"));
    const std::string goodCache = cacheText(dir);

    server.stop();

    // Offline: one line of notice, the cached value with its age; on the
    // screen the failing source's mark and its reason.
    ProgramRunResult offline = runWithKp(dir, url, cacheIn(dir));
    EXPECT_EQ(offline.outcome.status, 0) << offline.outcome.output;
    EXPECT_EQ(offline.row1.substr(41, 12), "Kp 4.33 1h ?") << offline.row1;
    EXPECT_EQ(offline.row1.substr(0, 40), "Kp feed: Failed to connect to 127.0.0.1 ") << offline.row1;
    EXPECT_NE(offline.outcome.output.find("quorvane: K-index from " + url + ": "), std::string::npos)
        << offline.outcome.output;
    EXPECT_NE(offline.outcome.output.find("the previous value is kept\n"), std::string::npos);
    EXPECT_EQ(cacheText(dir), goodCache);

    // A later present: the same value, older; the failing source's mark
    // stands in the place of the stale one.
    ProgramRunResult later = runWithKp(dir, url, cacheIn(dir) + " --now 2026-05-28T09:10");
    EXPECT_EQ(later.row1.substr(41, 12), "Kp 4.33 9h ?") << later.row1;
    // The server back: the mark and the reason go.
    testsupport::PythonHttpServer again(fixtures);
    ASSERT_TRUE(again.running());
    ProgramRunResult back = runWithKp(dir, again.url("noaa-kp-arrays.json"), cacheIn(dir) + " --now 2026-05-28T09:10");
    EXPECT_EQ(back.row1.substr(41, 12), "Kp 4.33 9h! ") << back.row1;
    EXPECT_EQ(back.row1.substr(0, 40), std::string(40, ' ')) << back.row1;
    fs::remove_all(dir);
}

TEST(Downloads, BadAnswersAreNotCachedAndKeepThePreviousValue) {
    const fs::path dir = programFolder("bad");
    const fs::path served = dir / "served";
    fs::create_directories(served);
    testsupport::PythonHttpServer server(served);
    ASSERT_TRUE(server.running());
    const std::string url = server.url("kp.json");
    fs::copy_file(fixtures / "noaa-kp-arrays.json", served / "kp.json");
    ASSERT_EQ(runWithKp(dir, url, cacheIn(dir)).row1.substr(41, 12), "Kp 4.33 1h  ");
    const std::string goodCache = cacheText(dir);
    for (const char* bad : {"error-page.html", "kp-out-of-range.json", "kp-future.json", "empty.txt", "malformed.json",
                            "gfz-kp-1901.txt"}) {
        SCOPED_TRACE(bad);
        fs::copy_file(fixtures / bad, served / "kp.json", fs::copy_options::overwrite_existing);
        const ProgramRunResult run = runWithKp(dir, url, cacheIn(dir));
        EXPECT_EQ(run.outcome.status, 0);
        EXPECT_EQ(run.row1.substr(41, 12), "Kp 4.33 1h ?") << run.row1;
        EXPECT_EQ(run.row1.substr(0, 9), "Kp feed: ") << run.row1;
        EXPECT_EQ(cacheText(dir), goodCache);
        // One line of notice.
        const std::size_t notice = run.outcome.output.find("quorvane: K-index from ");
        ASSERT_NE(notice, std::string::npos) << run.outcome.output;
        EXPECT_EQ(run.outcome.output.find('\n', notice), run.outcome.output.find("kept", notice) + 4);
    }
    // A missing file on the server: 404.
    fs::remove(served / "kp.json");
    EXPECT_NE(runWithKp(dir, url, cacheIn(dir)).outcome.output.find("answered 404"), std::string::npos);
    fs::remove_all(dir);
}

// A script shows the same screens every time: without --cache or --state it
// neither shows the user's cached value when the server is down nor writes
// the user's cache; with --state it uses that cache as a window does.
TEST(Downloads, AScriptRunUsesTheUsersCacheOnlyWithState) {
    const fs::path dir = programFolder("user-cache");
    const fs::path served = dir / "served";
    fs::create_directories(served);
    fs::copy_file(fixtures / "noaa-kp-arrays.json", served / "kp.json");
    testsupport::PythonHttpServer server(served);
    ASSERT_TRUE(server.running());
    const std::string url = server.url("kp.json");
    // The user's cache holds a value for the source, fetched at 00:00.
    const fs::path userCache = dir / "user-cache/quorvane/kp.cache";
    fs::create_directories(userCache.parent_path());
    const spaceweather::UnixSeconds fetched = *spaceweather::parseTimeTag("2026-05-28T00:00:00");
    const std::string seeded =
        spaceweather::formatKpCache({url, {7.67, *spaceweather::parseTimeTag("2026-05-27T21:00:00"),
                                           spaceweather::kpInterval}, fetched});
    std::ofstream(userCache) << seeded;

    // Online: the downloaded value; the user's cache is not rewritten.
    const ProgramRunResult online = runWithKp(dir, url, "");
    EXPECT_EQ(online.row1.substr(41, 12), "Kp 4.33 1h  ") << online.row1;
    EXPECT_EQ(testsupport::readText(userCache), seeded);
    server.stop();
    // Offline: no value, never the user's cached one.
    const ProgramRunResult offline = runWithKp(dir, url, "");
    EXPECT_EQ(offline.row1.substr(41, 12), "Kp --      ?") << offline.row1;
    EXPECT_EQ(testsupport::readText(userCache), seeded);
    // With --state the user's cache is the script's too.
    const ProgramRunResult withState = runWithKp(dir, url, "--state");
    EXPECT_EQ(withState.row1.substr(41, 12), "Kp 7.67 1h ?") << withState.row1;
    // Nothing was written into the folder the script ran in.
    EXPECT_FALSE(fs::exists(dir / "cache"));
    fs::remove_all(dir);
}

// A relative HOME or XDG folder is ignored (the XDG rule): the state and the
// cache never land in the folder the program runs in; an absolute HOME
// takes the place of a relative XDG folder.
TEST(Downloads, RelativeHomeAndXdgFoldersAreIgnored) {
    const fs::path dir = programFolder("relative-home");
    testsupport::PythonHttpServer server(fixtures);
    ASSERT_TRUE(server.running());
    std::ofstream(dir / "run.qvs") << "steps 1\n";
    const std::string arguments = "--script run.qvs --state --download-time 3 --now 2026-05-28T01:35 --kp " +
                                  testsupport::shellQuoted(server.url("noaa-kp-arrays.json"));
    const std::string unsetXdg = "-u XDG_STATE_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME ";
    testsupport::ProgramRun run;
    run.dir = dir;
    run.arguments = arguments;
    run.limitSeconds = 60;
    run.environment = unsetXdg + "HOME=relh";
    testsupport::ProcessOutcome outcome = testsupport::runProgram(run);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_FALSE(fs::exists(dir / "relh")) << outcome.output;

    const fs::path home = dir / "home";
    run.environment = unsetXdg + "HOME=" + testsupport::shellQuoted(home.string()) +
                      " XDG_STATE_HOME=relstate XDG_CACHE_HOME=relcache XDG_CONFIG_HOME=relconfig";
    outcome = testsupport::runProgram(run);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_FALSE(fs::exists(dir / "relstate"));
    EXPECT_FALSE(fs::exists(dir / "relcache"));
    EXPECT_TRUE(fs::exists(home / ".local/state/quorvane/state")) << outcome.output;
    EXPECT_TRUE(fs::exists(home / ".cache/quorvane/kp.cache")) << outcome.output;
    fs::remove_all(dir);
}

// A cached value is judged by the feeds' own span: one dated 1901 (kept by
// an older version) or in the future is not shown.
TEST(Downloads, ACachedValueOutsideTheSpanIsNotTaken) {
    const fs::path dir = testsupport::makeTempDir("cache-span");
    app::SkyOptions options;
    options.settings.kpSource = "http://127.0.0.1:9/kp.json";
    options.cacheFolder = dir.string();
    options.now = *spaceweather::parseTimeTag("2026-05-28T01:00:00");
    struct Case {
        const char* time;
        bool taken;
    };
    for (const Case& c : {Case{"1901-01-01T00:00:00", false}, Case{"2026-04-27T00:59:59", false},
                          Case{"2026-04-27T01:00:00", true}, Case{"2026-05-28T01:15:00", true},
                          Case{"2026-05-28T01:15:01", false}}) {
        SCOPED_TRACE(c.time);
        const spaceweather::UnixSeconds time = *spaceweather::parseTimeTag(c.time);
        std::ofstream(dir / "kp.cache") << spaceweather::formatKpCache({options.settings.kpSource, {9, time}, time});
        const std::optional<kernel::SkyReport> cached = app::cachedSky(options);
        EXPECT_EQ(cached.has_value(), c.taken);
    }
}

TEST(Downloads, AServerThatNeverAnswersEndsAtTheTimeLimitBeforeTheScript) {
    const fs::path dir = programFolder("silent");
    testsupport::TinyHttpServer server(Misbehaviour::NeverAnswers);
    const auto start = std::chrono::steady_clock::now();
    const ProgramRunResult run = runWithKp(dir, server.url(), cacheIn(dir));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.outcome.status, 0);
    EXPECT_FALSE(run.outcome.timedOut);
    EXPECT_LT(seconds, 20.0);
    EXPECT_NE(run.outcome.output.find("no answer within the time limit"), std::string::npos) << run.outcome.output;
    // Nothing cached, nothing read: the read-out waits for a value, marked.
    EXPECT_EQ(run.row1.substr(41, 12), "Kp --      ?") << run.row1;
    EXPECT_EQ(run.row1.substr(0, 40), "Kp feed: no answer within the time limit") << run.row1;
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The window's background reader ends at once when the program ends, even
// in the middle of a download that would wait for its whole time limit.
TEST(Downloads, TheBackgroundReaderStopsAtOnceWhenTheProgramEnds) {
    testsupport::TinyHttpServer server(Misbehaviour::NeverAnswers);
    platform::ScriptPlatform io({}, platform::ScriptOptions{false, 0});
    kernel::Program program(io, testsupport::fixedField());
    app::SkyOptions options;
    options.settings.kpSource = server.url();
    options.downloadSeconds = 60;
    std::unique_ptr<app::SkyFeed> feed = app::startSky(program, options, false);
    ASSERT_TRUE(feed);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto start = std::chrono::steady_clock::now();
    feed.reset();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);
    // What it delivered: the cancelled download's notice at most, no value.
    for (const kernel::SkyReport& report : kernel::takeSkyReports(*program.sky.mailbox)) EXPECT_FALSE(report.kp);
}

// The settings file is read through the read policy: missing is no
// settings, a folder is warned about, a large file is read only at its start.
TEST(Downloads, TheSettingsFileIsReadSafely) {
    const fs::path dir = fs::temp_directory_path() / ("quorvane-settings-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder.conf");
    std::vector<std::string> warnings;
    EXPECT_TRUE(app::readSettingsFile((dir / "missing.conf").string(), warnings).kpSource.empty());
    EXPECT_TRUE(warnings.empty());
    app::readSettingsFile((dir / "folder.conf").string(), warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cannot be read"), std::string::npos) << warnings[0];
    warnings.clear();
    {
        std::ofstream big(dir / "big.conf");
        big << "kp = /tmp/kp.json\n";
        big << std::string(100000, '#') << "\naurora = /tmp/never-read.json\n";
    }
    const spaceweather::SkySettings settings = app::readSettingsFile((dir / "big.conf").string(), warnings);
    EXPECT_EQ(settings.kpSource, "/tmp/kp.json");
    EXPECT_EQ(settings.auroraSource, "");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("only its start is read"), std::string::npos) << warnings[0];
    fs::remove_all(dir);
}

// The line that the read limit cuts is not a whole line: it is not taken,
// whatever it names.
TEST(Downloads, ALineCutAtTheReadLimitIsNotTaken) {
    const fs::path dir = testsupport::makeTempDir("settings-cut");
    const fs::path file = dir / "quorvane.conf";
    std::string text = "kp = /tmp/kp-whole.json\n";
    const std::string cut = "kp = /tmp/kp-cut-at-the-limit.json\n";
    while (text.size() + 160 < spaceweather::settingsMaxBytes - cut.size() / 2) text += "# " + std::string(77, '-') + "\n";
    text += "#" + std::string(spaceweather::settingsMaxBytes - cut.size() / 2 - text.size() - 2, '-') + "\n";
    ASSERT_LT(text.size(), spaceweather::settingsMaxBytes);
    text += cut;
    ASSERT_GT(text.size(), spaceweather::settingsMaxBytes);
    std::ofstream(file) << text;
    std::vector<std::string> warnings;
    const spaceweather::SkySettings settings = app::readSettingsFile(file.string(), warnings);
    EXPECT_EQ(settings.kpSource, "/tmp/kp-whole.json");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("only its start is read"), std::string::npos) << warnings[0];
}

TEST(Downloads, SettingsAndCacheFolders) {
    base::FolderEnvironment environment;
    environment.home = "/home/op";
    EXPECT_EQ(app::settingsFilePath(environment), "/home/op/.config/quorvane/quorvane.conf");
    environment.xdgConfigHome = "relative/not/taken";
    EXPECT_EQ(app::settingsFilePath(environment), "/home/op/.config/quorvane/quorvane.conf");
    environment.xdgConfigHome = "/xdg/config";
    EXPECT_EQ(app::settingsFilePath(environment), "/xdg/config/quorvane/quorvane.conf");
    EXPECT_EQ(app::cacheFolderPath("", "/home/op"), "/home/op/.cache/quorvane");
    EXPECT_EQ(app::cacheFolderPath("/xdg/cache", "/home/op"), "/xdg/cache/quorvane");
    EXPECT_EQ(app::cacheFolderPath("", ""), "");
    // A relative HOME or XDG folder is never taken (base::xdgProgramFolder).
    environment = {};
    environment.home = "relh";
    EXPECT_EQ(app::settingsFilePath(environment), "");
    environment.xdgConfigHome = "relconfig";
    EXPECT_EQ(app::settingsFilePath(environment), "");
    EXPECT_EQ(app::cacheFolderPath("", "relh"), "");
    EXPECT_EQ(app::cacheFolderPath("relcache", "/home/op"), "/home/op/.cache/quorvane");
}

}  // namespace

namespace {

// The K-index forecast downloaded beside the present value, through the
// program: each shape from Python's server, the slot ] chooses on row 1;
// the server gone, the reason on row 1.
TEST(Downloads, TheForecastIsDownloadedBesideThePresentValue) {
    const fs::path dir = programFolder("forecast");
    testsupport::PythonHttpServer server(fixtures);
    ASSERT_TRUE(server.running());
    const auto run = [&](const std::string& forecast, const std::string& script) {
        std::ofstream(dir / "run.qvs") << script;
        fs::remove(dir / "exit.txt");
        ProgramRunResult result;
        result.outcome = testsupport::runProgramIn(
            dir,
            "--script run.qvs --exit-text exit.txt --download-time 3 --now 2026-05-28T01:00 --kp " +
                testsupport::shellQuoted(server.url("noaa-kp-arrays.json")) + " --kp-forecast " +
                testsupport::shellQuoted(forecast),
            180);
        std::ifstream text(dir / "exit.txt");
        std::getline(text, result.row1);
        return result;
    };
    for (const char* name : {"noaa-kp-forecast-arrays.json", "noaa-kp-forecast-objects.json", "3-day-forecast.txt"}) {
        SCOPED_TRACE(name);
        const ProgramRunResult shown = run(server.url(name), "key ]\nkey ]\n");
        EXPECT_EQ(shown.outcome.status, 0) << shown.outcome.output;
        EXPECT_EQ(shown.row1.substr(0, 53), "05-28 06-09Z ahead Kp 6.67 predicted     Kp 6.67 pred") << shown.row1;
    }
    const std::string url = server.url("noaa-kp-forecast-arrays.json");
    server.stop();
    const ProgramRunResult gone = run(url, "key ]\n");
    EXPECT_EQ(gone.row1.substr(0, 24), "No K-index forecast yet.") << gone.row1;
    const ProgramRunResult reason = run(url, "steps 1\n");
    EXPECT_EQ(reason.row1.substr(0, 40), "Forecast feed: Failed to connect to 127.") << reason.row1;
    EXPECT_NE(reason.outcome.output.find("quorvane: K-index forecast from " + url + ": "), std::string::npos)
        << reason.outcome.output;
    fs::remove_all(dir);
}

}  // namespace
