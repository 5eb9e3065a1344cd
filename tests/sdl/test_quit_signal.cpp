// The window's SIGTERM and SIGINT (platform/sdl/QuitSignal.h), each case in a
// child process of its own, since signal handlers are the whole process's:
// the first signal is only noted, for the program to end at its next step
// boundary; a second, or a computation that reaches no boundary for the
// grace time, ends the process by the signal. The window itself is ended by
// a signal under Xvfb in tests/sdl/rotator_window_test.sh; the program still
// opening its display, here against a display that never answers.
#include "platform/sdl/QuitSignal.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/ProgramRun.h"
#include "tests/support/Scratch.h"

namespace platform::sdl {
namespace {

using namespace std::chrono_literals;

struct ChildEnd {
    bool ended = false;
    int signal = 0;   // the signal that ended it, 0 for an exit
    bool noted = false;  // it saw quitSignalled() after the first signal, still running
};

// Runs `body` in a child after the handlers are caught with `grace` and the
// first `first` signal came; the child then reports and goes on with `body`.
// The child is given two minutes to end.
ChildEnd runChild(std::chrono::milliseconds grace, int first, const std::function<void()>& body) {
    int report[2];
    if (::pipe(report) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        catchQuitSignals(grace);
        ::kill(::getpid(), first);
        while (!quitSignalled()) std::this_thread::sleep_for(1ms);
        (void)!::write(report[1], "n", 1);
        body();
        ::_exit(0);
    }
    ::close(report[1]);
    ChildEnd end;
    char byte = 0;
    end.noted = ::read(report[0], &byte, 1) == 1 && byte == 'n';
    ::close(report[0]);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return end;
        }
        std::this_thread::sleep_for(10ms);
    }
    end.ended = true;
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

// Busy for ever, passing no step boundary (nothing reads the flag).
void computeForEver() {
    volatile unsigned long counter = 0;
    for (;;) counter = counter + 1;
}

TEST(QuitSignal, AComputationThatReachesNoBoundaryEndsByTheSignalAfterTheGrace) {
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        const ChildEnd end = runChild(200ms, number, computeForEver);
        EXPECT_TRUE(end.noted) << "the first signal ended the process at once";
        EXPECT_TRUE(end.ended) << "still computing two minutes after the signal";
        EXPECT_EQ(end.signal, number);
    }
}

TEST(QuitSignal, ASecondSignalEndsTheProcessAtOnce) {
    // An hour's grace: only the second signal can end it within the two minutes.
    const ChildEnd end = runChild(1h, SIGTERM, [] {
        ::kill(::getpid(), SIGINT);
        computeForEver();
    });
    EXPECT_TRUE(end.noted);
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.signal, SIGINT);
}

TEST(QuitSignal, AProgramThatEndsWithinTheGraceEndsItsOwnWay) {
    const ChildEnd end = runChild(1h, SIGINT, [] {});
    EXPECT_TRUE(end.noted);
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.signal, 0);
}

// An X display on 127.0.0.1 that takes the connection and never answers:
// the program waits in the display's opening, inside SDL's start, for as
// long as the server says nothing. A SIGTERM then must still end it (it
// once became a quit event that nothing read, and the program stayed).
TEST(QuitSignal, TheProgramEndsOnASignalWhileItsDisplayIsStillOpening) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // X display N listens on TCP port 6000 + N.
    const int port = ntohs(address.sin_port);
    ASSERT_GT(port, 6000) << "the kernel gave a port below X's range";
    const std::string display = "127.0.0.1:" + std::to_string(port - 6000);

    const std::filesystem::path dir = testsupport::makeBundledDataDir("quit-signal-display");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(listener);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_VIDEODRIVER");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!::freopen("/dev/null", "w", stdout) || !::freopen("program.log", "w", stderr)) ::_exit(126);
        ::execl(QUORVANE_BINARY, "quorvane", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    // The program has reached the display when it connects (a loaded machine
    // may take long to start an instrumented program).
    pollfd waiting{listener, POLLIN, 0};
    const bool connected = ::poll(&waiting, 1, 180'000) == 1;
    const int connection = connected ? ::accept(listener, nullptr, nullptr) : -1;
    int status = 0;
    bool ended = false;
    if (connection >= 0) {
        ::kill(pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    if (connection >= 0) ::close(connection);
    ::close(listener);
    ASSERT_TRUE(connected) << "the program never connected to the display in 180 s; its errors: "
                           << testsupport::readText(dir / "program.log");
    EXPECT_TRUE(ended) << "SIGTERM did not end the program within two minutes while it waited for the display";
    if (ended) {
        // It ends by the signal itself, or by its own exit if it noticed.
        EXPECT_TRUE(WIFSIGNALED(status) ? WTERMSIG(status) == SIGTERM : WIFEXITED(status))
            << "status " << status;
    }
}

}  // namespace
}  // namespace platform::sdl
