// The window's life, pump, waits and clock.
#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>

#include "platform/Clock.h"
#include "platform/sdl/DesktopNotice.h"
#include "platform/sdl/QuitSignal.h"

namespace platform::sdl {
namespace {

// Events are taken every 15 ms while the program works. A changed screen is
// shown at most every 40 ms then: a progress line still moves smoothly and
// a function key's effect is seen at once, while showing what changed takes
// only a small share of a scan. While it waits for input, changes are shown
// at most once per display refresh.
constexpr Pacing windowPacing{15, 40};

}  // namespace

double SdlPlatform::now_ms() { return static_cast<double>(SDL_GetTicks64()); }

SdlPlatform::SdlPlatform(SDL_Window* window, ScaleMode scaleMode)
    : window_(window), scaleMode_(scaleMode), throttle_(windowPacing) {
    SDL_GetMouseState(&pointerWindowX_, &pointerWindowY_);
    // Like the mouse driver before its first "show": no pointer.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        frameInterval_ms_ = std::max(1, 1000 / mode.refresh_rate);
    SDL_StartTextInput();
    repaint();
}

SdlPlatform::~SdlPlatform() {
    if (audioDevice_ != 0) SDL_CloseAudioDevice(audioDevice_);
    if (frame_) SDL_FreeSurface(frame_);
    if (window_) SDL_DestroyWindow(window_);
    // No SDL_Quit: the program ends right after this. SDL's X11 driver wakes
    // a wait by sending an event to the window through a second display
    // connection; one sent for the last key (F10) can reach the X server
    // after the window is gone. SDL_Quit would then close that connection,
    // read the server's BadWindow and let Xlib end the program with status 1.
    // Leaving SDL open, nobody reads the error and the process ends cleanly;
    // the system closes the connections.
}

void SdlPlatform::pump() {
    if (quitSignalled()) input.quitRequested = true;
    const PumpThrottle::Due due = throttle_.call(now_ms);
    if (due == PumpThrottle::Due::Nothing) return;
    takeEvents();
    if (windowNeedsPaint_ || (due == PumpThrottle::Due::LookAndPresent && paintDue())) repaint();
}

// The calls before the throttle's next clock reading only count. A quit
// signal that comes meanwhile is seen at that reading, a millisecond later.
long SdlPlatform::quietPumps() const { return throttle_.quietCalls(); }

void SdlPlatform::passQuietPumps(long count) { throttle_.passQuietCalls(count); }

bool SdlPlatform::waitForInput() {
    // What the program printed before it went idle is shown now, or at the
    // next display refresh when the last showing was less than one ago.
    double now = now_ms();
    const bool due = paintDue();
    double timeout_ms = waitForInputLimit_ms;
    if (due) {
        const double since = now - throttle_.presentedAt();
        if (since >= frameInterval_ms_) repaint();
        else timeout_ms = frameInterval_ms_ - since;
    }
    const double untilBlink = blink_.untilNextChange(now);
    if (untilBlink >= 0) timeout_ms = std::min(timeout_ms, untilBlink);
    if (!arrival_.takenSinceWait()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, std::max(static_cast<int>(timeout_ms), 1)) != 0) {
            // Everything waiting is taken at once: a burst of pointer motion
            // costs the program one pass, not one a motion.
            handleEvent(event);
            takeEvents();
        }
        arrival_.takenSinceWait();  // ends this wait, not the next
    }
    if (quitSignalled()) input.quitRequested = true;
    now = now_ms();
    throttle_.waited(now);
    if (windowNeedsPaint_ || (now - throttle_.presentedAt() >= frameInterval_ms_ && paintDue())) repaint();
    return true;
}

void SdlPlatform::notify(const std::string& summary, const std::string& body) { sendDesktopNotice(summary, body); }

float SdlPlatform::secondsSinceMidnight() { return clockReading(localHundredthsSinceMidnight()); }

}  // namespace platform::sdl
