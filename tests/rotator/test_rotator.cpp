// The antenna rotator end to end: against Hamlib's own daemon (rotctld -m 1,
// the dummy rotator) on a free loopback port, read back with rotctl; through
// the dummy in process; and against servers that fail (none listening, one
// killed mid-turn, garbage, "RPRT -1", silence): a one-line notice, no hang,
// status 0.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "../support/Loopback.h"
#include "../support/ScriptRun.h"
#include "features/Rotator.h"
#include "rotator/Rotator.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

pid_t spawn(const std::vector<std::string>& args, const std::string& folder = "") {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Hamlib's daemon with the dummy rotator, on 127.0.0.1:port; it may be
// killed and started again on the same port.
struct Daemon {
    int port = testsupport::freeLoopbackPort();
    pid_t pid = -1;
    Daemon() { start(); }
    explicit Daemon(int onPort) : port(onPort) { start(); }
    // A minute and a half to start on a busy machine (started again if it
    // ended, e.g. while the port was still held); the tests then check that
    // it listens.
    void start() {
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        while (!testsupport::acceptingOnLoopback(port) && std::chrono::steady_clock::now() < deadline) {
            if (pid <= 0 || ::waitpid(pid, nullptr, WNOHANG) == pid)
                pid = spawn({"rotctld", "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port)});
            std::this_thread::sleep_for(50ms);
        }
    }
    void kill() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~Daemon() { kill(); }
    std::string address() const { return "2,127.0.0.1:" + std::to_string(port); }
};

// The independent reader: Hamlib's rotctl through the daemon.
bool rotctlPosition(int port, double& az, double& el) {
    const std::string command = "rotctl -m 2 -r 127.0.0.1:" + std::to_string(port) + " p 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    const int got = std::fscanf(pipe, "%lf %lf", &az, &el);
    ::pclose(pipe);
    return got == 2;
}

// Polls until the position is within `tolerance` of the target (or 120 s).
template <typename Read>
void awaitPosition(Read read, double az, double el, double tolerance, double& gotAz, double& gotEl) {
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (read(gotAz, gotEl) && std::fabs(gotAz - az) <= tolerance && std::fabs(gotEl - el) <= tolerance) return;
        std::this_thread::sleep_for(500ms);
    }
}

struct BinaryRun {
    int status = -1;
    bool hung = false;
    std::vector<std::string> rows;  // the last screen's text, rows 1..25 at [0..24]
};

// The program itself on a script, with a watchdog.
BinaryRun runBinary(const std::string& script, const std::vector<std::string>& options, const std::string& name,
                    std::chrono::seconds watchdog = 60s) {
    const std::filesystem::path dir = testsupport::makeBundledDataDir("rotator-" + name);
    std::ofstream(dir / "run.qvs") << script;
    std::vector<std::string> args = {QUORVANE_BINARY, "--script", (dir / "run.qvs").string(), "--exit-text",
                                     (dir / "screen.txt").string()};
    args.insert(args.end(), options.begin(), options.end());
    BinaryRun run;
    const pid_t pid = spawn(args, dir.string());
    const auto deadline = std::chrono::steady_clock::now() + watchdog;
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            run.hung = true;
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    if (!run.hung && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    std::ifstream in(dir / "screen.txt");
    for (std::string line; std::getline(in, line);) run.rows.push_back(line);
    run.rows.resize(25);
    return run;
}

// A close (red) mark of exact F2 from IO91 to JO62 on the Europe map.
const char* const f2Script = "key k\nkey F2\ntype IO91\nenter\ntype JO62\nenter\n";
testsupport::RunOptions exactEurope() {
    testsupport::RunOptions options;
    options.mapName = "europe";
    options.field.kindGiven = true;
    options.field.kind = scatter::FieldModelKind::Exact;
    return options;
}
std::pair<int, int> aRedMark() {
    const testsupport::RunResult bare = testsupport::runScript("", testsupport::bundledDataDir(), exactEurope());
    const testsupport::RunResult run = testsupport::runScript(f2Script, testsupport::bundledDataDir(), exactEurope());
    std::vector<std::pair<int, int>> red;
    for (const auto& [x, y, colour] : testsupport::changes(run, bare))
        if (colour == 4) red.emplace_back(x, y);
    if (red.empty()) return {-1, -1};
    return red[red.size() / 2];
}

// "IO91   bearing to scatterer: 123° El. = 12° @ 1234 km." -> bearing, elevation.
bool printedAim(const std::string& row, double& bearing, double& elevation) {
    const std::size_t at = row.find("scatterer:");
    if (at == std::string::npos) return false;
    return std::sscanf(row.c_str() + at + 10, "%lf%*[^=]= %lf", &bearing, &elevation) == 2;
}

// The dummy turns to the exact target; the printed figures are whole degrees.
constexpr double aimTolerance = 0.6;

TEST(Rotator, F2ClickAndRTurnsTheDaemonsRotatorToThePrintedAim) {
    const auto [x, y] = aRedMark();
    ASSERT_GE(x, 0);
    Daemon daemon;
    ASSERT_TRUE(testsupport::acceptingOnLoopback(daemon.port));
    const std::string script = std::string(f2Script) + "click " + std::to_string(x) + " " + std::to_string(y) + "\nkey r\n";
    const BinaryRun run = runBinary(script, {"--field", "exact", "--rotator", daemon.address(), "europe"}, "f2");
    ASSERT_FALSE(run.hung);
    EXPECT_EQ(run.status, 0);
    double bearing = 0, elevation = 0;
    ASSERT_TRUE(printedAim(run.rows[20], bearing, elevation)) << run.rows[20];
    EXPECT_EQ(run.rows[20].substr(0, 4), "IO91");
    EXPECT_GT(elevation, 0);
    double az = -1, el = -1;
    awaitPosition([&](double& a, double& e) { return rotctlPosition(daemon.port, a, e); }, bearing, elevation,
                  aimTolerance, az, el);
    EXPECT_NEAR(az, bearing, aimTolerance);
    EXPECT_NEAR(el, elevation, aimTolerance);
}

// In process through Hamlib's dummy (model 1), with the program's own read-back.
// Hamlib's dummy rotator (model 1) in the program itself: R turns it to the
// aim asked for. One case a test, so that ctest runs the turns side by side
// (each waits for a 6 degree/s dummy).
struct ModelOneCase {
    std::string script;
    double bearing;  // < 0: from the printed line
    double elevation;
    bool beam = true;  // the antenna's place is known (F7, F2): its beam is drawn
};

void expectModelOneTurn(const ModelOneCase& c) {
    testsupport::RunOptions options = exactEurope();
    double az = -1, el = -1;
    std::string notice;
    options.before = [](kernel::Program& program) {
        program.rotator.configured = true;
        program.rotator.request.model = 1;
    };
    options.after = [&](kernel::Program& program) {
        notice = program.rotator.notice;
        double bearing = c.bearing, elevation = c.elevation;
        if (bearing < 0) printedAim(display::textRow(program.screen(), 21), bearing, elevation);
        awaitPosition(
            [&](double& a, double& e) {
                const rotator::Reply r = rotator::getPosition(program.rotator.link);
                a = rotator::bearingOf(r.position.azimuth, 0), e = r.position.elevation;
                return r.ok;
            },
            bearing, elevation, aimTolerance, az, el);
        EXPECT_NEAR(az, bearing, aimTolerance);
        EXPECT_NEAR(el, elevation, aimTolerance);
        // The beam line is on the map, in its colour, where the antenna's place is known.
        EXPECT_EQ(program.rotator.beamUnder.empty(), !c.beam);
    };
    const testsupport::RunResult run = testsupport::runScript(c.script, testsupport::bundledDataDir(), options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(notice, "");
    EXPECT_EQ(run.text(20, 38, 4), "Rot ");
}

TEST(Rotator, ModelOneInProcessAimsAtAClickedScatterer) {
    const auto [x, y] = aRedMark();
    ASSERT_GE(x, 0);
    expectModelOneTurn({std::string(f2Script) + "click " + std::to_string(x) + " " + std::to_string(y) + "\nkey r\n",
                        -1, -1});
}

TEST(Rotator, ModelOneInProcessTurnsToATypedBearing) {
    expectModelOneTurn({"key k\nkey F7\ntype IO91\nenter\nkey r\ntype 123\nenter\n", 123, 0});
}

TEST(Rotator, ModelOneInProcessTurnsToATypedBearingWithoutALocation) {
    expectModelOneTurn({"key k\nkey r\ntype 45\nenter\n", 45, 0, false});
}

// A grid square's course needs the antenna's place: without one, R says so
// once the square is typed.
TEST(Rotator, AGridSquareWithoutALocationAsksForIt) {
    testsupport::RunOptions options;
    options.before = [](kernel::Program& program) {
        program.rotator.configured = true;
        program.rotator.request.model = 1;
    };
    const testsupport::RunResult run =
        testsupport::runScript("key k\nkey r\ntype jo62\nenter\n", testsupport::bundledDataDir(), options);
    EXPECT_EQ(run.status, 0);
    const std::string notice = "Rotator: a grid square needs your location: set it (F7) or run F2 first";
    EXPECT_EQ(run.text(21, 1, static_cast<int>(notice.size())), notice);
}

TEST(Rotator, ModelOneInProcessTurnsToATypedGridSquare) {
    // JO62 seen from IO91 (F7): the initial great-circle course, computed
    // here in double precision.
    const double pi = std::acos(-1.0), rad = pi / 180;
    const double lat1 = 51.5 * rad, lon1 = -1.0 * rad, lat2 = 52.5 * rad, lon2 = 13.0 * rad;
    const double toJo62 = std::fmod(std::atan2(std::sin(lon2 - lon1) * std::cos(lat2),
                                               std::cos(lat1) * std::sin(lat2) -
                                                   std::sin(lat1) * std::cos(lat2) * std::cos(lon2 - lon1)) / rad + 360,
                                    360);
    expectModelOneTurn({"key k\nkey F7\ntype IO91\nenter\nkey r\ntype jo62\nenter\n", toJo62, 0});
}

// The daemon killed mid-turn: the next call gives a notice, in time.
TEST(Rotator, DaemonKilledMidTurnGivesANotice) {
    Daemon daemon;
    testsupport::RunOptions options;
    options.before = [&](kernel::Program& program) {
        program.rotator.configured = true;
        std::string error;
        rotator::parseRequest(daemon.address(), program.rotator.request, error);
        program.rotator.link.limit = 2000ms;
    };
    std::string notice;
    options.after = [&](kernel::Program& program) {
        daemon.kill();
        const auto start = std::chrono::steady_clock::now();
        features::stopRotator(program);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        notice = program.rotator.notice;
    };
    const testsupport::RunResult run = testsupport::runScript("key F7\ntype IO91\nenter\nkey r\ntype 270\nenter\n",
                                                              testsupport::bundledDataDir(), options);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(notice, "");
    EXPECT_EQ(notice.find('\n'), std::string::npos);
}

// --- The rotator comes back ---------------------------------------------------

// Calls the idle hook (as the key loop does) until `done` holds, at most
// `limit`: the rotator's reads and reconnections run in the background.
template <typename Done>
bool idleUntil(kernel::Program& program, Done done, std::chrono::seconds limit = 120s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        features::rotatorIdle(program);
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Row 20's rotator read-out ("Rot 123" + degree sign, "Rot ---").
std::string readout(kernel::Program& program) { return display::textRow(program.screen(), 20).substr(37, 7); }
bool showsAPosition(kernel::Program& program) {
    const std::string text = readout(program);
    return text.rfind("Rot ", 0) == 0 && std::isdigit(static_cast<unsigned char>(text[4]));
}

// Keys for the next typed entry, as a front end would queue them.
void typeAhead(kernel::Program& program, const std::string& text) {
    for (char c : text) program.platform.input.keys.push_back(std::string(1, c));
}

// A run whose rotator is the daemon's, on the Europe map with the user at
// IO91 (so that the beam is drawn); `after` then runs on the program.
const char* const turnTo270 = "key k\nkey F7\ntype IO91\nenter\nkey r\ntype 270\nenter\n";
void runWithDaemon(const std::string& address, const std::string& script,
                   const std::function<void(kernel::Program&)>& after) {
    testsupport::RunOptions options;
    options.mapName = "europe";
    options.before = [&](kernel::Program& program) {
        program.rotator.configured = true;
        std::string error;
        rotator::parseRequest(address, program.rotator.request, error);
        program.rotator.link.limit = 2000ms;
    };
    options.after = after;
    const testsupport::RunResult run = testsupport::runScript(script, testsupport::bundledDataDir(), options);
    EXPECT_EQ(run.status, 0);
}

// The daemon killed mid-turn: the reading shows as lost at once (no
// position on row 20, the beam taken off the map), and the program waits
// for the daemon to come back.
void expectLoss(kernel::Program& program, Daemon& daemon) {
    ASSERT_TRUE(program.rotator.positionKnown);
    ASSERT_TRUE(showsAPosition(program)) << readout(program);
    const auto beam = program.rotator.beamUnder;
    ASSERT_FALSE(beam.empty());
    daemon.kill();
    ASSERT_TRUE(idleUntil(program, [&] { return !program.rotator.positionKnown; }, 60s));
    EXPECT_EQ(readout(program), "Rot ---");
    EXPECT_TRUE(program.rotator.beamUnder.empty());
    for (const auto& [index, under] : beam) ASSERT_EQ(program.screen().pixels[index], under) << "a beam pixel left";
    EXPECT_EQ(program.rotator.notice.rfind("lost (", 0), 0u) << program.rotator.notice;
    EXPECT_EQ(display::textRow(program.screen(), 21).rfind("Rotator: lost (", 0), 0u);
}

// Polls rotctl until it reads `azimuth` (within the aim's tolerance).
void expectDaemonAt(int port, double azimuth) {
    double az = -1, el = -1;
    awaitPosition([&](double& a, double& e) { return rotctlPosition(port, a, e); }, azimuth, 0, aimTolerance, az, el);
    EXPECT_NEAR(az, azimuth, aimTolerance);
}

TEST(Rotator, ComesBackByItselfWhenTheDaemonIsStartedAgain) {
    Daemon daemon;
    ASSERT_TRUE(testsupport::acceptingOnLoopback(daemon.port));
    runWithDaemon(daemon.address(), turnTo270, [&](kernel::Program& program) {
        expectLoss(program, daemon);
        if (testing::Test::HasFatalFailure()) return;
        daemon.start();
        ASSERT_TRUE(testsupport::acceptingOnLoopback(daemon.port)) << "rotctld did not start again";
        ASSERT_TRUE(idleUntil(program, [&] { return program.rotator.positionKnown; }));
        EXPECT_EQ(program.rotator.notice, "back (model 2 at 127.0.0.1:" + std::to_string(daemon.port) + ")");
        EXPECT_TRUE(showsAPosition(program)) << readout(program);
        EXPECT_FALSE(program.rotator.beamUnder.empty()) << "the beam is drawn again";
        // R works again: the new daemon's rotator turns.
        typeAhead(program, "45\r");
        features::turnRotator(program);
        expectDaemonAt(daemon.port, 45);
    });
}

TEST(Rotator, RAfterTheDaemonIsBackConnectsAtOnce) {
    Daemon daemon;
    ASSERT_TRUE(testsupport::acceptingOnLoopback(daemon.port));
    runWithDaemon(daemon.address(), turnTo270, [&](kernel::Program& program) {
        expectLoss(program, daemon);
        if (testing::Test::HasFatalFailure()) return;
        // No try of its own for an hour: only R can connect.
        program.rotator.nextTry = std::chrono::steady_clock::now() + 1h;
        daemon.start();
        ASSERT_TRUE(testsupport::acceptingOnLoopback(daemon.port)) << "rotctld did not start again";
        typeAhead(program, "123\r");
        features::turnRotator(program);
        EXPECT_TRUE(program.rotator.link.open);
        EXPECT_EQ(program.rotator.notice.rfind("back (", 0), 0u) << program.rotator.notice;
        expectDaemonAt(daemon.port, 123);
    });
}

TEST(Rotator, ADaemonDownAtStartIsConnectedOnceItComesUp) {
    const int port = testsupport::freeLoopbackPort();
    std::unique_ptr<Daemon> daemon;
    runWithDaemon("2,127.0.0.1:" + std::to_string(port), "key k\nkey F7\ntype IO91\nenter\n",
                  [&](kernel::Program& program) {
        EXPECT_EQ(program.rotator.notice.rfind("cannot open model 2: ", 0), 0u) << program.rotator.notice;
        // It is tried again, quietly, waiting longer each time; the read-out
        // says there is none.
        const std::string notice = program.rotator.notice;
        ASSERT_TRUE(idleUntil(program, [&] { return program.rotator.retryDelay >= 4s; }));
        EXPECT_EQ(program.rotator.notice, notice);
        EXPECT_EQ(readout(program), "Rot ---");
        EXPECT_FALSE(program.rotator.link.open);
        daemon = std::make_unique<Daemon>(port);
        ASSERT_TRUE(testsupport::acceptingOnLoopback(port)) << "rotctld did not start";
        ASSERT_TRUE(idleUntil(program, [&] { return program.rotator.positionKnown; }));
        EXPECT_EQ(program.rotator.notice, "connected (model 2 at 127.0.0.1:" + std::to_string(port) + ")");
        EXPECT_TRUE(showsAPosition(program)) << readout(program);
    });
}

// --- Peers that report what no rotator can -----------------------------------

// The tests' own rotctld (tests/support/fake_rotctld.py) on a free loopback
// port, reporting the azimuth range "MIN,MAX" and answering p with "AZ,EL".
struct FakeRotctld {
    pid_t pid = -1;
    int port = 0;
    FakeRotctld(const std::string& name, const std::string& range, const std::string& position) {
        const std::filesystem::path portFile = testsupport::makeTempDir("fake-rotctld-" + name) / "port";
        pid = spawn({"python3", std::string(QUORVANE_SOURCE_DIR) + "/tests/support/fake_rotctld.py", portFile.string(),
                     "--range=" + range, "--position=" + position});
        // Three minutes to start on a busy machine.
        const auto deadline = std::chrono::steady_clock::now() + 180s;
        while (pid > 0 && port == 0 && std::chrono::steady_clock::now() < deadline) {
            if (!(std::ifstream(portFile) >> port)) port = 0;
            if (::waitpid(pid, nullptr, WNOHANG) == pid) pid = -1;
            std::this_thread::sleep_for(50ms);
        }
    }
    ~FakeRotctld() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    FakeRotctld(const FakeRotctld&) = delete;
    FakeRotctld& operator=(const FakeRotctld&) = delete;
    std::string address() const { return "2,127.0.0.1:" + std::to_string(port); }
};

// An azimuth range far from zero once made the turn step by 360 degrees
// for ever (a float too large to change); ranges no rotator has are
// refused at opening in one line, and R, S and P only say so.
TEST(Rotator, ImplausibleAzimuthRangesAreRefusedInOneLine) {
    struct Case {
        const char* name;
        const char* range;
        const char* reported;  // as the notice names it
    };
    const Case cases[] = {{"far above", "1e20,2e20", "1e+20 to 2e+20"},
                          {"far below", "-2e20,-1e20", "-2e+20 to -1e+20"},
                          {"not numbers", "nan,inf", "nan to inf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRotctld peer(c.name, c.range, "0,0");
        ASSERT_GT(peer.port, 0) << "the fake rotctld did not start";
        const BinaryRun run = runBinary("key k\nkey F7\ntype IO91\nenter\nkey r\ntype 45\nenter\nkey s\nkey p\n",
                                        {"--rotator", peer.address(), "europe"}, std::string("range-") + c.range, 120s);
        ASSERT_FALSE(run.hung);
        EXPECT_EQ(run.status, 0);
        const std::string notice = "Rotator: not connected: implausible azimuth range " + std::string(c.reported);
        EXPECT_EQ(run.rows[20].substr(0, notice.size()), notice);
        EXPECT_EQ(run.rows[20].find_first_not_of(' ', notice.size()), std::string::npos) << run.rows[20];
    }
}

// A position that is not a number, infinite or far beyond any turn is a
// failed reading: no position on row 20, no beam drawn with it, one line.
TEST(Rotator, ImplausiblePositionsAreFailedReadings) {
    struct Case {
        const char* position;
        const char* named;  // as the notice names it
    };
    const Case cases[] = {{"nan,nan", "nan, nan"}, {"inf,-inf", "inf, -inf"}, {"1e30,1e30", "1e+30, 1e+30"},
                          {"45,1e30", "45, 1e+30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        FakeRotctld peer("position", "-180,450", c.position);
        ASSERT_GT(peer.port, 0) << "the fake rotctld did not start";
        testsupport::RunOptions options;
        options.before = [&](kernel::Program& program) {
            program.rotator.configured = true;
            std::string error;
            rotator::parseRequest(peer.address(), program.rotator.request, error);
        };
        bool known = true, beam = true;
        options.after = [&](kernel::Program& program) {
            known = program.rotator.positionKnown;
            beam = !program.rotator.beamUnder.empty();
        };
        const testsupport::RunResult run = testsupport::runScript(
            "key k\nkey F7\ntype IO91\nenter\nkey r\ntype 45\nenter\n", testsupport::bundledDataDir(), options);
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(known);
        EXPECT_FALSE(beam);
        EXPECT_EQ(run.text(20, 38, 7), "Rot ---");
        const std::string notice = "Rotator: no real position read (" + std::string(c.named) + ")";
        EXPECT_EQ(run.text(21, 1, static_cast<int>(notice.size())), notice);
    }
}

// A server of the test's own that answers badly.
enum class Answer { Garbage, Refusal, Silence };
struct FakeServer {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    std::atomic<bool> ending{false};
    std::thread thread;
    explicit FakeServer(Answer answer) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::listen(listener, 8);
        thread = std::thread([this, answer] {
            std::vector<pollfd> fds{{listener, POLLIN, 0}};
            while (!ending) {
                if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
                for (std::size_t k = 0; k < fds.size(); ++k) {
                    if (!(fds[k].revents & (POLLIN | POLLHUP))) continue;
                    if (k == 0) {
                        fds.push_back({::accept(listener, nullptr, nullptr), POLLIN, 0});
                        continue;
                    }
                    char buffer[512];
                    const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
                    if (n <= 0) {
                        ::close(fds[k].fd);
                        fds[k].fd = -1;
                        continue;
                    }
                    const char* reply = answer == Answer::Garbage ? "\x01\xfe#@!garbage\nzz\n" : "RPRT -1\n";
                    if (answer != Answer::Silence) (void)!::write(fds[k].fd, reply, std::strlen(reply));
                }
            }
            for (const pollfd& p : fds)
                if (p.fd >= 0) ::close(p.fd);
        });
    }
    ~FakeServer() {
        ending = true;
        thread.join();
    }
};

TEST(Rotator, BadServersGiveOneLineNoticeAndNoHang) {
    struct Case {
        const char* name;
        int answer;  // -1: nothing listening
    };
    const Case cases[] = {{"nothing listening", -1},
                          {"garbage", int(Answer::Garbage)},
                          {"RPRT -1", int(Answer::Refusal)},
                          {"silence", int(Answer::Silence)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FakeServer> server;
        int port = testsupport::freeLoopbackPort();
        if (c.answer >= 0) {
            server = std::make_unique<FakeServer>(static_cast<Answer>(c.answer));
            port = server->port;
        }
        const auto start = std::chrono::steady_clock::now();
        const BinaryRun run = runBinary("key k\nkey F7\ntype IO91\nenter\nkey r\ntype 90\nenter\nkey s\nkey p\n",
                                        {"--rotator", "2,127.0.0.1:" + std::to_string(port), "europe"},
                                        "bad-" + std::to_string(c.answer + 1), 40s);
        ASSERT_FALSE(run.hung);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.rows[20].substr(0, 9), "Rotator: ") << run.rows[20];
        EXPECT_EQ(run.rows[21].find("Rotator"), std::string::npos);
        EXPECT_EQ(run.rows[23].substr(1, 21), "F2: FAI Path Analysis") << "the menu stays";
    }
}

// Without --rotator the keys only say so; with a bad option value, one line.
TEST(Rotator, OptionAndKeysWithoutARotator) {
    const testsupport::RunResult run = testsupport::runScript("key r\n", testsupport::bundledDataDir());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text(21, 1, 14), "Rotator: none ");
    struct Case {
        const char* text;
        bool ok;
        int model;
        const char* port;
    };
    const Case cases[] = {{"2", true, 2, ""}, {"2,localhost:4533", true, 2, "localhost:4533"},
                          {"603,/dev/ttyUSB0", true, 603, "/dev/ttyUSB0"}, {"x", false, 0, ""},
                          {"2,", false, 0, ""}, {"", false, 0, ""}, {"-1", false, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rotator::Request request;
        std::string error;
        EXPECT_EQ(rotator::parseRequest(c.text, request, error), c.ok);
        if (c.ok) {
            EXPECT_EQ(request.model, c.model);
            EXPECT_EQ(request.port, c.port);
        }
    }
}

TEST(Rotator, AzimuthIntoTheRotatorsRange) {
    struct Case {
        float min, max, bearing, offset, azimuth;
    };
    const Case cases[] = {{0, 360, 123, 0, 123}, {-180, 180, 270, 0, -90}, {-180, 180, 90, 0, 90},
                          {0, 450, 10, 0, 10},   {0, 360, 350, 20, 10},    {0, 360, 10, -20, 350}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " " << c.bearing << "+" << c.offset);
        rotator::Capabilities caps;
        caps.minAzimuth = c.min, caps.maxAzimuth = c.max;
        EXPECT_FLOAT_EQ(rotator::azimuthFor(caps, c.bearing, c.offset), c.azimuth);
        EXPECT_NEAR(rotator::bearingOf(rotator::azimuthFor(caps, c.bearing, c.offset), c.offset), c.bearing, 1e-3);
    }
}

// Ranges far from zero: the turns are counted at once. (Stepping 360 degrees
// at a time never ended at 1e20, where adding 360 to a float changes
// nothing.) Each case runs on a thread of its own, given a minute.
TEST(Rotator, AzimuthIntoRangesFarFromZero) {
    struct Case {
        float min, max, bearing, azimuth;
    };
    const Case cases[] = {{3600, 3960, 45, 3645},    {-3960, -3600, 45, -3915}, {0, 90, 180, 90},
                          {100, 200, 10, 100},       {1e20f, 2e20f, 45, 1e20f}, {-2e20f, -1e20f, 45, -1e20f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " " << c.bearing);
        rotator::Capabilities caps;
        caps.minAzimuth = c.min, caps.maxAzimuth = c.max;
        auto result = std::make_shared<std::promise<float>>();
        std::future<float> azimuth = result->get_future();
        std::thread([caps, c, result] { result->set_value(rotator::azimuthFor(caps, c.bearing, 0)); }).detach();
        ASSERT_EQ(azimuth.wait_for(60s), std::future_status::ready) << "azimuthFor did not return";
        EXPECT_FLOAT_EQ(azimuth.get(), c.azimuth);
    }
}

TEST(Rotator, PlausibleRangesAndPositions) {
    const float nan = std::nanf(""), inf = HUGE_VALF;
    struct RangeCase {
        float minAz, maxAz, minEl, maxEl;
        bool plausible;
    };
    const RangeCase ranges[] = {{0, 360, 0, 90, true},         {-180, 450, 0, 90, true},   {-180, 180, -10, 180, true},
                                {-1080, 1080, 0, 90, true},    {1e20f, 2e20f, 0, 90, false}, {-2e20f, -1e20f, 0, 90, false},
                                {nan, 360, 0, 90, false},      {0, inf, 0, 90, false},     {0, 1081, 0, 90, false},
                                {0, 360, nan, 90, false},      {0, 360, 0, 1e30f, false}};
    for (const RangeCase& c : ranges) {
        SCOPED_TRACE(testing::Message() << c.minAz << ".." << c.maxAz << " / " << c.minEl << ".." << c.maxEl);
        rotator::Capabilities caps;
        caps.minAzimuth = c.minAz, caps.maxAzimuth = c.maxAz, caps.minElevation = c.minEl, caps.maxElevation = c.maxEl;
        std::string why;
        EXPECT_EQ(rotator::plausibleRanges(caps, why), c.plausible);
        EXPECT_EQ(why.empty(), c.plausible) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos);
    }
    struct PositionCase {
        float azimuth, elevation;
        bool plausible;
    };
    const PositionCase positions[] = {{0, 0, true},     {-180, 90, true}, {1080, -360, true}, {nan, 0, false},
                                      {0, nan, false},  {inf, 0, false},  {0, -inf, false},  {1e30f, 0, false},
                                      {1081, 0, false}, {0, 361, false}};
    for (const PositionCase& c : positions) {
        SCOPED_TRACE(testing::Message() << c.azimuth << " " << c.elevation);
        EXPECT_EQ(rotator::plausiblePosition({c.azimuth, c.elevation}), c.plausible);
    }
}

}  // namespace
