// How often a front end that runs on a clock (the window, the page) does
// its work: pump() runs at every step boundary of the program, and a scan
// passes tens of thousands of them a second, each a few microseconds apart
// (the AU scans' up to milliseconds). Only every `look_ms` does pump() take
// the events that arrived, and only every `present_ms` does it show the
// screen; in between it must cost next to nothing. Even reading the clock
// costs (at a scan's rate of calls it was near a tenth of the work), so the
// clock is read only every so many calls, that number adjusted so that the
// readings fall about a millisecond apart; a scan may pass the calls before
// the next reading at once (quietCalls). The headless runner needs none of
// this: its time is the script's step boundaries.
#pragma once

namespace platform {

// waitForInput returns after this long at the most when nothing happens.
inline constexpr int waitForInputLimit_ms = 100;

struct Pacing {
    double look_ms;     // events taken at most this often while the program works
    double present_ms;  // the screen shown at most this often while it works
};

class PumpThrottle {
public:
    enum class Due { Nothing, Look, LookAndPresent };

    explicit PumpThrottle(Pacing pacing) : pacing_(pacing) {}

    // One call of pump(). `clock` (milliseconds) is called only when the
    // clock is to be read.
    template <typename Clock>
    Due call(Clock&& clock) {
        if (++calls_ < callsPerReading_) return Due::Nothing;
        calls_ = 0;
        return reading(clock());
    }
    // How many of the next calls will answer Nothing without reading the clock.
    long quietCalls() const { return static_cast<long>(callsPerReading_ - calls_ - 1); }
    // `count` of those calls (at most quietCalls()) made at once.
    void passQuietCalls(long count) { calls_ += static_cast<unsigned>(count); }
    // The front end finished a look at `now` (one that took a while, like
    // the page's turn): the next look is due a whole interval later.
    void looked(double now) { readAt_ = lookedAt_ = now; }
    // The same after a wait for input. The program's rate of calls is not
    // known after a wait, so the clock is read at every call until it is.
    void waited(double now);
    // The screen was shown at `now`.
    void presented(double now) { presentedAt_ = now; }
    double presentedAt() const { return presentedAt_; }

private:
    Due reading(double now);

    Pacing pacing_;
    unsigned calls_ = 0;
    unsigned callsPerReading_ = 1;
    double readAt_ = 0, lookedAt_ = 0, presentedAt_ = 0;
};

// Input taken at a step boundary ends the next wait at once: the program
// has something new to look at. Input that was there already at the last
// wait does not: a function key pressed during a typed entry stays queued
// until the Enter, and the wait for that must sleep.
class InputArrival {
public:
    void taken() { taken_ = true; }
    // Whether input was taken since the last call; called by every wait.
    bool takenSinceWait() {
        const bool taken = taken_;
        taken_ = false;
        return taken;
    }

private:
    bool taken_ = false;
};

}  // namespace platform
