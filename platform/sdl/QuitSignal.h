// SIGTERM and SIGINT for a front end with a window. Left to SDL they become
// a quit event, read only when the program passes a step boundary, so a
// computation that never reached one could not be ended at all. Caught
// here instead: the first signal asks the program to end at its next step
// boundary or wait for input, as closing the window does (the front end
// turns quitSignalled() into InputQueue::quitRequested); a program that has
// not ended `grace` later, or a second signal, ends by the signal itself, as
// without a handler.
#pragma once

#include <chrono>

namespace platform::sdl {

inline constexpr std::chrono::milliseconds quitGrace{5000};

// Installs the handlers (once a process; later calls do nothing).
void catchQuitSignals(std::chrono::milliseconds grace = quitGrace);
// A quit signal has come.
bool quitSignalled();

}  // namespace platform::sdl
