#include "platform/sdl/QuitSignal.h"

#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

namespace platform::sdl {

namespace {

volatile std::sig_atomic_t caught = 0;  // the number of the first quit signal
sem_t signalCame;                       // posted by the handler for the watcher

// Only async-signal-safe calls: sem_post, signal, raise.
extern "C" void onQuitSignal(int number) {
    if (caught != 0) {
        // The second: the default action, taken as the handler returns.
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    caught = number;
    sem_post(&signalCame);
}

// Waits for the first signal, then gives the program `grace` to end on its own.
void watch(std::chrono::milliseconds grace) {
    while (sem_wait(&signalCame) != 0 && errno == EINTR) {
    }
    std::this_thread::sleep_for(grace);
    const int number = caught;
    std::signal(number, SIG_DFL);
    ::kill(::getpid(), number);
}

}  // namespace

void catchQuitSignals(std::chrono::milliseconds grace) {
    static std::once_flag once;
    std::call_once(once, [grace] {
        sem_init(&signalCame, 0, 0);
        std::thread(watch, grace).detach();
        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int number : {SIGTERM, SIGINT}) sigaction(number, &action, nullptr);
    });
}

bool quitSignalled() { return caught != 0; }

}  // namespace platform::sdl
