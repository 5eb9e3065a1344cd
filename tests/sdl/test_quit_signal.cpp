// The window's SIGTERM and SIGINT (platform/sdl/QuitSignal.h), each case in a
// child process of its own, since signal handlers are the whole process's:
// the first signal is only noted, for the program to end at its next step
// boundary; a second, or a computation that reaches no boundary for the
// grace time, ends the process by the signal. The window itself is ended by
// a signal under Xvfb in tests/sdl/rotator_window_test.sh.
#include "platform/sdl/QuitSignal.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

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

}  // namespace
}  // namespace platform::sdl
