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
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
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

// Hamlib's daemon with the dummy rotator, on 127.0.0.1:port.
struct Daemon {
    int port = testsupport::freeLoopbackPort();
    pid_t pid = spawn({"rotctld", "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port)});
    Daemon() {
        // A minute and a half to start on a busy machine; the tests then
        // check that it listens.
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        while (pid > 0 && !testsupport::acceptingOnLoopback(port) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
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
        // The beam line is on the map, in its colour.
        EXPECT_FALSE(program.rotator.beamUnder.empty());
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

}  // namespace
