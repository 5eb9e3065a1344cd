// Finding a display and opening the window on it, or saying in one line
// why there is none: "no display (...)" when neither DISPLAY nor
// WAYLAND_DISPLAY is set, "cannot open display NAME: driver: reason; ..."
// when no windowing video driver of SDL comes up, else what failed.
#include <SDL.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base/Files.h"
#include "platform/sdl/QuitSignal.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/WindowSize.h"

namespace platform::sdl {
namespace {

// SDL's last error on one line.
std::string sdlError() {
    std::string text = SDL_GetError();
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text.empty() ? "unknown SDL error" : text;
}

// The display the user named, for the messages: DISPLAY, else WAYLAND_DISPLAY.
std::string displayName() {
    const char* x11 = SDL_getenv("DISPLAY");
    // Shortened and with control bytes escaped: the variables are the user's text.
    if (x11 != nullptr && *x11 != '\0') return base::printableExcerpt(x11);
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    return wayland != nullptr ? base::printableExcerpt(wayland) : "";
}

// Why nobody answers at the local X display DISPLAY names ("" when someone
// does, or when the display is not a local one). SDL only says that its X11
// driver is "not available"; the socket tells the user why.
std::string localX11Failure() {
    const char* display = SDL_getenv("DISPLAY");
    if (display == nullptr) return {};
    std::string text = display;
    if (text.rfind("unix:", 0) == 0) text.erase(0, 4);
    if (text.empty() || text[0] != ':') return {};
    const std::size_t dot = text.find('.');
    const std::string number = text.substr(1, dot == std::string::npos ? std::string::npos : dot - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return {};
    const std::string path = "/tmp/.X11-unix/X" + number;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The abstract name first, as the X library tries it, then the file.
    for (const bool abstract : {true, false}) {
        const std::string name = abstract ? std::string(1, '\0') + path : path;
        std::memcpy(address.sun_path, name.data(), name.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return {};
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (abstract ? 0 : 1));
        const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
        const int error = errno;
        ::close(fd);
        if (connected) return {};
        if (!abstract) return "no X server answers at " + path + " (" + std::strerror(error) + ")";
    }
    return {};
}

bool isSet(const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr && *value != '\0';
}

// SDL's own SIGTERM and SIGINT handlers are left out: they turn the signal
// into a quit event, which nobody reads while the display is still being
// opened (an X server that takes the connection and never answers held the
// program for good, a SIGTERM and all). Until the window exists, a signal
// takes its default action; then catchQuitSignals takes over. Set before
// each SDL_Init, as SDL_Quit forgets every hint.
void leaveSignalsAlone() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

// Starts the first of SDL's windowing video drivers that comes up, in SDL's
// own order. X11 is tried only when DISPLAY is set and Wayland only when
// WAYLAND_DISPLAY is (an attempt without its variable only prints noise);
// the drivers that show nothing (offscreen, dummy) are never taken unless
// asked for by name. False when none came up: `reasons` then holds what each
// driver tried answered, "driver: reason; ...".
bool initWindowingDriver(std::string& reasons) {
    std::vector<std::string> drivers;
    for (int k = 0; k < SDL_GetNumVideoDrivers(); ++k) {
        const std::string name = SDL_GetVideoDriver(k);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        if (name == "x11" && !isSet("DISPLAY")) continue;
        if (name == "wayland" && !isSet("WAYLAND_DISPLAY")) continue;
        drivers.push_back(name);
    }
    for (const std::string& driver : drivers) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        leaveSignalsAlone();
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
            return true;
        }
        std::string reason = sdlError();
        // SDL's "x11 not available" names the driver a second time.
        if (reason == driver + " not available") reason = "not available";
        if (driver == "x11") {
            const std::string socket = localX11Failure();
            if (!socket.empty()) reason += ", " + socket;
        }
        if (!reasons.empty()) reasons += "; ";
        reasons += driver + ": " + reason;
        SDL_Quit();
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    if (drivers.empty()) reasons = "SDL was built without a windowing video driver";
    return false;
}

// The frame the window manager put around the window: asked until it is
// known, for at most 60 ms (a window manager that reparents the window has
// set it by the time the window is mapped). All 0 without a window manager,
// or where SDL cannot tell.
FrameMargins waitForFrame(SDL_Window* window) {
    for (int waited = 0; waited <= 60; waited += 10) {
        SDL_PumpEvents();
        FrameMargins f;
        if (SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) != 0) return {};
        if (f.top > 0 || f.left > 0 || f.bottom > 0 || f.right > 0) return f;
        SDL_Delay(10);
    }
    return {};
}

}  // namespace

std::unique_ptr<platform::Platform> openWindow(std::string& whyNot, ScaleMode scaleMode, int wantedWidth,
                                               int wantedHeight) {
    // With neither X11 nor Wayland named there is no display to open; SDL's
    // own probing would only add noise to the one line that says so.
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("SDL_VIDEODRIVER")) {
        whyNot = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (isSet("SDL_VIDEODRIVER")) {
        // A driver asked for by name is used as it is, whatever it shows.
        leaveSignalsAlone();
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            whyNot = "cannot open the video driver " + base::printableExcerpt(SDL_getenv("SDL_VIDEODRIVER")) + ": " + sdlError();
            return nullptr;
        }
    } else {
        std::string reasons;
        if (!initWindowingDriver(reasons)) {
            whyNot = "cannot open display " + displayName() + ": " + reasons;
            return nullptr;
        }
    }
    // Set only now: SDL_Quit after a driver that failed forgets every hint.
    // Switching away from full screen must not minimise the program.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The window surface straight on the display (X11: shared memory), not
    // through an OpenGL texture that Mesa may have to draw in software.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The usable desktop: the screen less panels and docks (the whole screen without a window manager).
    SDL_Rect usable{};
    PixelRect desktop;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        desktop = {usable.x, usable.y, usable.w, usable.h};
    const bool desktopKnown = desktop.w > 0;
    // The window manager's frame is known only once the window is shown: the
    // size is chosen without one, and the window centred on the desktop.
    PixelRect size = firstWindowSize(desktop.w, desktop.h, FrameMargins{}, wantedWidth, wantedHeight);
    const PixelRect place = framedWindowPlace(desktop, FrameMargins{}, size.w, size.h);
    SDL_Window* window = SDL_CreateWindow("Quorvane", desktopKnown ? place.x : SDL_WINDOWPOS_CENTERED,
                                          desktopKnown ? place.y : SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        whyNot = "cannot open a window: " + sdlError();
        SDL_Quit();
        return nullptr;
    }
    if (frameMayNotFit(desktop.w, desktop.h, size.w, size.h)) {
        // A tight desktop: with its real frame the window may stick out (the
        // menu rows below the screen's edge). Made smaller where it does, and
        // centred with its frame on the desktop.
        const FrameMargins frame = waitForFrame(window);
        const PixelRect fitted = firstWindowSize(desktop.w, desktop.h, frame, wantedWidth, wantedHeight);
        if (fitted.w != size.w || fitted.h != size.h) SDL_SetWindowSize(window, fitted.w, fitted.h);
        size = fitted;
        const PixelRect framed = framedWindowPlace(desktop, frame, size.w, size.h);
        SDL_SetWindowPosition(window, framed.x, framed.y);
    }
    // The smallest window; on a desktop smaller than that, the size that fits it.
    SDL_SetWindowMinimumSize(window, std::min(smallestWindowWidth, size.w), std::min(smallestWindowHeight, size.h));
    // From here on a signal asks the program to end, and ends it even while
    // it computes (until now it took its default action).
    catchQuitSignals();
    return std::make_unique<SdlPlatform>(window, scaleMode);
}

}  // namespace platform::sdl
