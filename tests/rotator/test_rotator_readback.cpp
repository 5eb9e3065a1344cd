// The rotator against expectations from outside the program, read back from
// Hamlib's daemon (rotctld -m 1, the dummy rotator, on a free loopback port)
// by Hamlib's rotctl:
// - R to a grid square turns the antenna to the great-circle bearing from the
//   user's square to it, computed here on a sphere in double precision and
//   by PROJ's geod where it is installed;
// - --rotator-offset is added to the bearing the rotator is sent;
// - P parks the rotator: it goes where rotctl's own park command sends it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/Loopback.h"
#include "../support/ProgramRun.h"
#include "../support/Scratch.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// rotctld with the dummy rotator on 127.0.0.1, given a minute and a half to
// start on a busy machine.
class DummyDaemon {
public:
    DummyDaemon() {
        const std::string portText = std::to_string(port);
        std::vector<std::string> args = {"rotctld", "-m", "1", "-T", "127.0.0.1", "-t", portText};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        while (pid > 0 && !testsupport::acceptingOnLoopback(port) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100ms);
    }
    ~DummyDaemon() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    DummyDaemon(const DummyDaemon&) = delete;
    DummyDaemon& operator=(const DummyDaemon&) = delete;

    bool ready() const { return pid > 0 && testsupport::acceptingOnLoopback(port); }
    std::string address() const { return "2,127.0.0.1:" + std::to_string(port); }

    // Hamlib's rotctl through the daemon: `command` sent, its output back.
    testsupport::ProcessOutcome rotctl(const std::string& command) const {
        return testsupport::runShellCommand("timeout -s KILL 60 rotctl -m 2 -r 127.0.0.1:" + std::to_string(port) + " " +
                                            command + " 2>/dev/null");
    }
    bool position(double& az, double& el) const {
        const testsupport::ProcessOutcome out = rotctl("p");
        std::istringstream in(out.output);
        return out.status == 0 && static_cast<bool>(in >> az >> el);
    }

    // Polls until rotctl reads (az, el) within `tolerance` (azimuth modulo
    // 360), at most two minutes; the last reading is left in (gotAz, gotEl).
    bool awaitPosition(double az, double el, double tolerance, double& gotAz, double& gotEl) const {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (position(gotAz, gotEl) && std::fabs(std::remainder(gotAz - az, 360.0)) <= tolerance &&
                std::fabs(gotEl - el) <= tolerance)
                return true;
            std::this_thread::sleep_for(250ms);
        }
        return false;
    }
    // Polls until two readings half a second apart agree: the rotator has
    // come to rest.
    bool awaitRest(double& az, double& el) const {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        double lastAz = 1e9, lastEl = 1e9;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(500ms);
            if (!position(az, el)) continue;
            if (az == lastAz && el == lastEl) return true;
            lastAz = az, lastEl = el;
        }
        return false;
    }

private:
    int port = testsupport::freeLoopbackPort();
    pid_t pid = -1;
};

// The program on a script with the rotator (grid squares typed), in a folder
// of the bundled data, with a home of its own (no settings or remembered
// state of the user's).
testsupport::ProcessOutcome runWithRotator(const std::string& name, const std::string& script,
                                           const std::string& options) {
    const std::filesystem::path dir = testsupport::makeBundledDataDir("rotator-readback-" + name);
    std::filesystem::create_directories(dir / "home");
    std::ofstream(dir / "run.qvs") << script;
    testsupport::ProgramRun run;
    run.dir = dir;
    run.environment = "-u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME HOME=" +
                      testsupport::shellQuoted((dir / "home").string());
    run.arguments = "--script run.qvs --no-mouse --exit-text screen.txt " + options;
    run.limitSeconds = 120;
    testsupport::ProcessOutcome outcome = testsupport::runProgram(run);
    outcome.output += testsupport::readText(dir / "screen.txt");
    return outcome;
}

constexpr double pi = 3.14159265358979323846;
constexpr double rad = pi / 180;

struct LatLon {
    double lat, lon;
};

// The south-west corner of a six-character locator, worked out from its
// letters and digits: fields of 20 x 10 degrees, squares of 2 x 1, subsquares
// of 5' x 2.5'.
LatLon southWestOf(const std::string& locator) {
    return {-90 + (locator[1] - 'A') * 10.0 + (locator[3] - '0') + (locator[5] - 'A') * 2.5 / 60,
            -180 + (locator[0] - 'A') * 20.0 + (locator[2] - '0') * 2.0 + (locator[4] - 'A') * 5.0 / 60};
}

// The initial great-circle course from a to b on a sphere, degrees 0..360.
double sphereCourse(LatLon a, LatLon b) {
    const double p1 = a.lat * rad, p2 = b.lat * rad, dl = (b.lon - a.lon) * rad;
    const double course =
        std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
    return std::fmod(course / rad + 360, 360);
}

struct Course {
    double centre;    // subsquare centre to subsquare centre
    double low, high; // over every corner of the one to every corner of the other
};

// The course from one subsquare to another: a locator names an area, so the
// antenna may point anywhere between the courses of their corners.
Course courseBetween(const std::string& from, const std::string& to) {
    const LatLon a = southWestOf(from), b = southWestOf(to);
    const double dLat = 2.5 / 60, dLon = 5.0 / 60;
    Course c;
    c.centre = sphereCourse({a.lat + dLat / 2, a.lon + dLon / 2}, {b.lat + dLat / 2, b.lon + dLon / 2});
    c.low = c.high = c.centre;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double k = sphereCourse({a.lat + (i & 1) * dLat, a.lon + (i >> 1) * dLon},
                                          {b.lat + (j & 1) * dLat, b.lon + (j >> 1) * dLon});
            const double off = std::remainder(k - c.centre, 360.0);
            c.low = std::min(c.low, c.centre + off);
            c.high = std::max(c.high, c.centre + off);
        }
    return c;
}

// From London to Tokyo: a long path, so that the span of the squares'
// corners is a small angle.
const std::string home = "IO91WM", far = "PM95UQ";

TEST(RotatorReadback, TheCourseOfTheTestAgreesWithProjsGeod) {
    const Course c = courseBetween(home, far);
    EXPECT_LT(c.high - c.low, 0.2) << "the squares are small seen across this path";
    const LatLon a = southWestOf(home), b = southWestOf(far);
    if (testsupport::runShellCommand("command -v geod >/dev/null 2>&1").status != 0)
        GTEST_SKIP() << "PROJ's geod is not installed; the course rests on the formula alone";
    char line[160];
    std::snprintf(line, sizeof line, "echo '%.9f %.9f %.9f %.9f' | geod -I +R=6365000 -f %%.9f", a.lat + 1.25 / 60,
                  a.lon + 2.5 / 60, b.lat + 1.25 / 60, b.lon + 2.5 / 60);
    const testsupport::ProcessOutcome out = testsupport::runShellCommand(line);
    ASSERT_EQ(out.status, 0) << out.output;
    double forward = 0;
    ASSERT_TRUE(static_cast<bool>(std::istringstream(out.output) >> forward)) << out.output;
    EXPECT_NEAR(std::remainder(forward - c.centre, 360.0), 0.0, 1e-6) << out.output;
}

TEST(RotatorReadback, RToAGridSquareTurnsToItsCourseWithTheOffsetAdded) {
    const Course course = courseBetween(home, far);
    struct Case {
        const char* name;
        std::string entry;  // typed after R
        double offset;      // --rotator-offset
        double low, high;   // the azimuth rotctl must read, bearing plus offset
    };
    const Case cases[] = {
        {"grid square", "pm95uq", 0, course.low, course.high},
        {"grid square, offset -30", "pm95uq", -30, course.low - 30, course.high - 30},
        {"typed bearing, offset 20", "100", 20, 120, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DummyDaemon daemon;
        ASSERT_TRUE(daemon.ready()) << "rotctld did not start";
        char offset[32];
        std::snprintf(offset, sizeof offset, "%g", c.offset);
        const testsupport::ProcessOutcome run =
            runWithRotator("turn", "key F7\ntype " + home + "\nenter\nkey r\ntype " + c.entry + "\nenter\n",
                           "--rotator " + daemon.address() + " --rotator-offset " + offset + " europe");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("Rotator:"), std::string::npos) << run.output;
        const double middle = (c.low + c.high) / 2, halfSpan = (c.high - c.low) / 2;
        double az = 0, el = 0;
        // The dummy settles on the exact azimuth sent; rotctl prints hundredths.
        // It may pass the expected azimuth on its way elsewhere: the reading
        // that counts is the one at rest (the turn began before the run ended).
        ASSERT_TRUE(daemon.awaitRest(az, el));
        EXPECT_LE(std::fabs(std::remainder(az - middle, 360.0)), halfSpan + 0.01)
            << "rotctl reads " << az << ", expected " << c.low << " to " << c.high;
        EXPECT_NEAR(el, 0, 0.01);
    }
}

TEST(RotatorReadback, PParksTheRotatorWhereHamlibParksIt) {
    DummyDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << "rotctld did not start";
    const double startAz = 60, startEl = 20;
    double az = 0, el = 0;
    // Where Hamlib parks this rotator: its own park command, from rotctl.
    ASSERT_EQ(daemon.rotctl("P " + std::to_string(startAz) + " " + std::to_string(startEl)).status, 0);
    ASSERT_TRUE(daemon.awaitPosition(startAz, startEl, 0.01, az, el)) << az << " " << el;
    ASSERT_EQ(daemon.rotctl("K").status, 0);
    double parkAz = 0, parkEl = 0;
    ASSERT_TRUE(daemon.awaitRest(parkAz, parkEl));
    ASSERT_GT(std::fabs(parkAz - startAz) + std::fabs(parkEl - startEl), 10) << "parked where it stood";

    // Back where it stood, then P in the program.
    ASSERT_EQ(daemon.rotctl("P " + std::to_string(startAz) + " " + std::to_string(startEl)).status, 0);
    ASSERT_TRUE(daemon.awaitPosition(startAz, startEl, 0.01, az, el)) << az << " " << el;
    const testsupport::ProcessOutcome run = runWithRotator("park", "key p\n", "--rotator " + daemon.address() + " europe");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Rotator:"), std::string::npos) << run.output;
    ASSERT_TRUE(daemon.awaitRest(az, el));
    EXPECT_NEAR(std::remainder(az - parkAz, 360.0), 0, 0.01);
    EXPECT_NEAR(el, parkEl, 0.01);
}

}  // namespace

// The spot page's R: the antenna turned to the chosen spot's reflection
// centre (the page names it on row 24) as seen from the user's location: the
// bearing and the elevation of a point 110 km over it, computed here on the
// scatter model's sphere (6365 km) in double precision.
TEST(RotatorReadback, RAtASpotTurnsToItsReflectionCentre) {
    DummyDaemon daemon;
    ASSERT_TRUE(daemon.ready()) << "rotctld did not start";
    const std::filesystem::path pageDir = testsupport::makeTempDir("rotator-spot-page");
    const std::string page = (pageDir / "page.txt").string();
    const std::string spotsFile = std::string(QUORVANE_SOURCE_DIR) + "/tests/spots/fixtures/aim.txt";
    const std::string user = "JP40MM";  // the spotter: the region is above its horizon
    const testsupport::ProcessOutcome run =
        runWithRotator("spot", "key F7\ntype " + user + "\nenter\nkey D\ntext " + page + "\nkey R\nkey x\n",
                       "--rotator " + daemon.address() + " --spots " + testsupport::shellQuoted(spotsFile) +
                           " --field exact --epoch 2026.95 europe");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Rotator:"), std::string::npos) << run.output;
    // "OH2XYZ AU reflected near 63.20 17.41"
    std::ifstream in(page);
    std::string line;
    for (int row = 1; row <= 24 && std::getline(in, line); ++row) {
    }
    double lat = 0, lon = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "OH2XYZ AU reflected near %lf %lf", &lat, &lon), 2) << line;
    const LatLon site = southWestOf(user);
    const LatLon from{site.lat + 1.25 / 60, site.lon + 2.5 / 60};
    const double bearing = sphereCourse(from, {lat, lon});
    const double p1 = from.lat * rad, p2 = lat * rad, dl = (lon - from.lon) * rad;
    const double sigma = std::acos(std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl));
    const double r = 6365, h = 110;
    const double elevation = std::atan2(std::cos(sigma) - r / (r + h), std::sin(sigma)) / rad;
    double az = 0, el = 0;
    ASSERT_TRUE(daemon.awaitRest(az, el));
    // The centre is read back in hundredths of a degree; the square's centre
    // and the program's single precision: within a few tenths.
    EXPECT_NEAR(std::remainder(az - bearing, 360.0), 0, 0.3) << "rotctl reads " << az << ", expected " << bearing;
    EXPECT_NEAR(el, elevation, 0.3) << "rotctl reads " << el;
    EXPECT_GT(elevation, 0.0) << line;
}
