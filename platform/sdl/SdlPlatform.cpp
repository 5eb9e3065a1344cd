#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace platform::sdl {
namespace {

// The scans call pump() for every point they test, tens of thousands of times
// a second; only this often does it look at the window.
constexpr std::uint64_t pumpInterval_ms = 15;
constexpr unsigned pumpCallsPerClockReading = 16;
// While the program works, a changed screen is shown at most this often: a
// progress line still moves smoothly and a function key's effect is seen at
// once, while showing what changed takes only a small share of a scan. While
// it waits for input, changes are shown at most once per display refresh.
constexpr std::uint64_t repaintInterval_ms = 40;
// The text cursor: on and off for this long each.
constexpr std::uint64_t cursorBlink_ms = 265;
// The cursor's pixel rows in its cell: the two bottom ones, an underline.
constexpr int cursorTopRowInCell = 12;
// How long waitForInput sleeps when nothing happens.
constexpr int waitTimeout_ms = 100;
// A click that came and went between two looks at the mouse still counts as
// a press, but only for this long: a click made while the program did not
// ask for the mouse must not pick a point later.
constexpr std::uint64_t unseenPressLifetime_ms = 250;

constexpr int beepSampleRate = 44100;
constexpr int beepFrequency_Hz = 880;
constexpr int beepDuration_ms = 150;
constexpr std::int16_t beepAmplitude = 4000;

// PC keyboard scan codes of keys without a character code, delivered as
// "\0" followed by the code.
struct ExtendedKey {
    SDL_Keycode key;
    char scanCode;
};
constexpr std::array<ExtendedKey, 10> extendedKeys{{
    {SDLK_HOME, 71}, {SDLK_UP, 72}, {SDLK_PAGEUP, 73}, {SDLK_LEFT, 75}, {SDLK_RIGHT, 77},
    {SDLK_END, 79}, {SDLK_DOWN, 80}, {SDLK_PAGEDOWN, 81}, {SDLK_INSERT, 82}, {SDLK_DELETE, 83},
}};

// The palette as texture pixels (ARGB8888).
std::array<std::uint32_t, 16> texturePalette() {
    std::array<std::uint32_t, 16> argb{};
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const display::Rgb& c = display::palette[i];
        argb[i] = 0xFF000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
    }
    return argb;
}

// Runs `work` with the process's stderr sent to /dev/null. The sound
// libraries print lines such as ALSA's "cannot find card '0'" there on a
// machine without a sound device; a beep that cannot sound is no news to the
// user, and everything else the program says must stay readable.
template <typename Work>
void withoutStderr(Work work) {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    work();
    std::fflush(stderr);
    if (saved >= 0) {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    if (null >= 0) ::close(null);
}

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
    if (x11 != nullptr && *x11 != '\0') return x11;
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    return wayland != nullptr ? wayland : "";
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

}  // namespace

SdlPlatform::SdlPlatform(SDL_Window* window, ScaleMode scaleMode) : window_(window), scaleMode_(scaleMode) {
    SDL_GetMouseState(&pointerWindowX_, &pointerWindowY_);
    // Like the mouse driver before its first "show": no pointer.
    SDL_ShowCursor(SDL_DISABLE);
    pointerShown_ = false;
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
    // Even reading the clock costs: at a scan's rate of calls it was near a
    // tenth of the work. A scan's step takes microseconds, so looking at the
    // clock every few calls still finds the 15 ms in time.
    if (++pumpCalls_ % pumpCallsPerClockReading != 0) return;
    const std::uint64_t now = SDL_GetTicks64();
    if (now - lastPumpMs_ < pumpInterval_ms) return;
    lastPumpMs_ = now;
    takeEvents();
    if (windowNeedsPaint_ || (now - lastPaintMs_ >= repaintInterval_ms && paintDue())) repaint();
}

bool SdlPlatform::waitForInput() {
    // What the program printed before it went idle is shown now, or at the
    // next display refresh when the last showing was less than one ago.
    std::uint64_t now = SDL_GetTicks64();
    const bool due = paintDue();
    int timeout_ms = waitTimeout_ms;
    if (due) {
        const std::uint64_t since = now - lastPaintMs_;
        if (since >= static_cast<std::uint64_t>(frameInterval_ms_)) repaint();
        else timeout_ms = frameInterval_ms_ - static_cast<int>(since);
    }
    if (textCursor.shown) {
        const std::uint64_t intoPhase = (now - cursorSinceMs_) % cursorBlink_ms;
        timeout_ms = std::min(timeout_ms, static_cast<int>(cursorBlink_ms - intoPhase));
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, std::max(timeout_ms, 1)) != 0) {
        // Everything waiting is taken at once: a burst of pointer motion
        // costs the program one pass, not one a motion.
        handleEvent(event);
        takeEvents();
    }
    now = SDL_GetTicks64();
    lastPumpMs_ = now;
    if (windowNeedsPaint_ || (now - lastPaintMs_ >= static_cast<std::uint64_t>(frameInterval_ms_) && paintDue()))
        repaint();
    return true;
}

void SdlPlatform::takeEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handleEvent(event);
}

void SdlPlatform::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        input.quitRequested = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            input.quitRequested = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            windowNeedsPaint_ = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& k = event.key.keysym;
        const bool alt = (k.mod & KMOD_ALT) != 0;
        // Function keys by their place on the keyboard, whatever the layout.
        if (k.scancode >= SDL_SCANCODE_F1 && k.scancode <= SDL_SCANCODE_F10) {
            // A held function key would run its handler again and again: only the press counts.
            if (event.key.repeat == 0) input.functionKeys.push_back(1 + (k.scancode - SDL_SCANCODE_F1));
            break;
        }
        if (k.scancode == SDL_SCANCODE_F11 ||
            (alt && (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER))) {
            if (event.key.repeat == 0) toggleFullscreen();
            break;
        }
        switch (k.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            input.keys.emplace_back("\r");
            break;
        case SDLK_BACKSPACE:
            input.keys.emplace_back("\b");
            break;
        case SDLK_ESCAPE:
            input.keys.emplace_back("\x1b");
            break;
        case SDLK_TAB:
            input.keys.emplace_back("\t");
            break;
        default:
            for (const ExtendedKey& e : extendedKeys)
                if (e.key == k.sym) input.keys.push_back(std::string{'\0', e.scanCode});
            break;  // every other key without a character is dropped
        }
        break;
    }
    case SDL_TEXTINPUT:
        // Printable ASCII only: the program's texts are grid squares, numbers and letters.
        for (const char* p = event.text.text; *p != '\0'; ++p)
            if (*p >= 0x20 && *p <= 0x7E) input.keys.emplace_back(1, *p);
        break;
    case SDL_MOUSEMOTION:
        pointerWindowX_ = event.motion.x;
        pointerWindowY_ = event.motion.y;
        holdPointerInRange();
        break;
    case SDL_MOUSEWHEEL: {
        // The wheel turned away from the user is Page Up, towards the user
        // Page Down (zoom in and out at the menu; a typed entry ignores both).
        int notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        notches = std::clamp(notches, -3, 3);
        for (; notches > 0; --notches) input.keys.push_back(std::string{'\0', 73});
        for (; notches < 0; ++notches) input.keys.push_back(std::string{'\0', 81});
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        pointerWindowX_ = event.button.x;
        pointerWindowY_ = event.button.y;
        if (event.button.button == SDL_BUTTON_LEFT) {
            leftHeld_ = down;
            if (down) {
                leftPressedUnseen_ = true;
                leftPressedMs_ = SDL_GetTicks64();
            }
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            rightHeld_ = down;
            if (down) {
                rightPressedUnseen_ = true;
                rightPressedMs_ = SDL_GetTicks64();
            }
        }
        break;
    }
    default:
        break;
    }
}

bool SdlPlatform::cursorVisibleAt(std::uint64_t now_ms) const {
    return textCursor.shown && ((now_ms - cursorSinceMs_) / cursorBlink_ms) % 2 == 0;
}

bool SdlPlatform::paintDue() {
    const std::uint64_t now = SDL_GetTicks64();
    if (textCursor.shown != lastCursor_.shown || textCursor.row != lastCursor_.row ||
        textCursor.col != lastCursor_.col) {
        // Moved (a key typed): shown at once, blinking from now.
        lastCursor_ = textCursor;
        cursorSinceMs_ = now;
    }
    // A screen written again with the same pixels (a pick prints its
    // read-out on every pass, changed or not) has nothing to show: not a
    // reason to wake at the next display refresh.
    if (!windowNeedsPaint_ && frame_ && screen.generation != paintedGeneration_ &&
        std::memcmp(screen.pixels.data(), shownPixels_.data(), shownPixels_.size()) == 0)
        paintedGeneration_ = screen.generation;
    return windowNeedsPaint_ || screen.generation != paintedGeneration_ || cursorVisibleAt(now) != shownCursorVisible_ ||
           (shownCursorVisible_ && (textCursor.row != shownCursor_.row || textCursor.col != shownCursor_.col));
}

void SdlPlatform::fullRepaint() {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    box_ = pictureBox(width, height, scaleMode_);
    across_ = sharpBilinearTaps(display::screenWidthPx, box_.w);
    down_ = sharpBilinearTaps(display::screenHeightPx, box_.h);
    scaledRows_.assign(static_cast<std::size_t>(box_.w) * display::screenHeightPx, 0);
    if (!frame_ || frame_->w != width || frame_->h != height) {
        if (frame_) SDL_FreeSurface(frame_);
        frame_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_XRGB8888);
    }
    if (frame_) SDL_FillRect(frame_, nullptr, 0);
}

void SdlPlatform::repaint() {
    static const std::array<std::uint32_t, 16> argb = texturePalette();
    const std::uint64_t now = SDL_GetTicks64();
    paintDue();  // notes a cursor that moved
    lastPaintMs_ = now;
    const bool whole = windowNeedsPaint_ || !frame_;
    if (whole) fullRepaint();
    windowNeedsPaint_ = false;
    paintedGeneration_ = screen.generation;
    if (!frame_) return;

    // Which rows of the screen changed: their pixels, or the cursor's cell.
    std::array<bool, display::screenHeightPx> changed{};
    bool anyChanged = whole;
    for (int y = 0; y < display::screenHeightPx; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * display::screenWidthPx;
        changed[static_cast<std::size_t>(y)] =
            whole || std::memcmp(&screen.pixels[at], &shownPixels_[at], display::screenWidthPx) != 0;
    }
    const bool cursorVisible = cursorVisibleAt(now);
    const auto markCursorRows = [&](const TextCursor& cursor) {
        for (int r = cursorTopRowInCell; r < display::cellHeightPx; ++r) changed[static_cast<std::size_t>((cursor.row - 1) * display::cellHeightPx + r)] = true;
    };
    if (cursorVisible != shownCursorVisible_ || (cursorVisible && (textCursor.row != shownCursor_.row || textCursor.col != shownCursor_.col))) {
        if (shownCursorVisible_) markCursorRows(shownCursor_);
        if (cursorVisible) markCursorRows(textCursor);
    }
    for (int y = 0; y < display::screenHeightPx; ++y) {
        if (!changed[static_cast<std::size_t>(y)]) continue;
        anyChanged = true;
        const std::size_t at = static_cast<std::size_t>(y) * display::screenWidthPx;
        std::memcpy(&shownPixels_[at], &screen.pixels[at], display::screenWidthPx);
        std::uint32_t* row = &shownArgb_[at];
        for (int x = 0; x < display::screenWidthPx; ++x) row[x] = argb[shownPixels_[at + static_cast<std::size_t>(x)] & 0x0F];
        // The text cursor is laid over the copy, never into the screen model.
        if (cursorVisible && y >= (textCursor.row - 1) * display::cellHeightPx + cursorTopRowInCell &&
            y < textCursor.row * display::cellHeightPx) {
            const std::uint32_t colour = argb[static_cast<std::size_t>(screen.foreground & 0x0F)];
            std::fill_n(row + (textCursor.col - 1) * display::cellWidthPx, display::cellWidthPx, colour);
        }
        // (A minimised window has an empty box: nothing to scale.)
        if (box_.w > 0) scaleRow(row, across_, scaledRows_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(box_.w));
    }
    shownCursorVisible_ = cursorVisible;
    shownCursor_ = textCursor;
    if (!anyChanged) return;

    // The window rows that show a changed row, mixed again from the rows scaled across.
    int firstRow = box_.h, lastRow = -1;
    auto* pixels = static_cast<std::uint8_t*>(frame_->pixels);
    const auto width = static_cast<std::size_t>(box_.w);
    for (int j = 0; j < box_.h; ++j) {
        const ScaleTap& tap = down_[static_cast<std::size_t>(j)];
        if (!changed[static_cast<std::size_t>(tap.first)] && !changed[static_cast<std::size_t>(tap.second)]) continue;
        firstRow = std::min(firstRow, j);
        lastRow = j;
        auto* target = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(box_.y + j) * frame_->pitch) + box_.x;
        mixRows(scaledRows_.data() + static_cast<std::size_t>(tap.first) * width,
                scaledRows_.data() + static_cast<std::size_t>(tap.second) * width, tap.weight, target, width);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    SDL_Rect area = whole ? SDL_Rect{0, 0, frame_->w, frame_->h}
                          : SDL_Rect{box_.x, box_.y + firstRow, box_.w, lastRow - firstRow + 1};
    if (!whole && lastRow < 0) return;
    SDL_Rect into = area;
    SDL_BlitSurface(frame_, &area, surface, &into);
    SDL_UpdateWindowSurfaceRects(window_, &area, 1);
}

bool SdlPlatform::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void SdlPlatform::toggleFullscreen() {
    // The desktop's own mode: no mode switch, the picture is letterboxed like in a window.
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    windowNeedsPaint_ = true;
}

PixelRect SdlPlatform::pictureInWindow() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return pictureBox(width, height, scaleMode_);
}

// In full screen the real pointer is held inside the range, as the mouse
// driver held it. In a window it is left free (it must reach the window's
// frame and other programs); the position reported is clamped either way.
void SdlPlatform::holdPointerInRange() {
    if (!pointerShown_ || !fullscreen() || SDL_GetMouseFocus() != window_) return;
    const PixelRect box = pictureInWindow();
    const ScreenPoint free = windowToScreen(box, pointerWindowX_, pointerWindowY_, ScreenRange{});
    const ScreenPoint held = windowToScreen(box, pointerWindowX_, pointerWindowY_, range_);
    if (free.x == held.x && free.y == held.y) return;
    const ScreenPoint target = screenToWindow(box, held.x, held.y);
    if (target.x == pointerWindowX_ && target.y == pointerWindowY_) return;
    SDL_WarpMouseInWindow(window_, target.x, target.y);
    pointerWindowX_ = target.x;
    pointerWindowY_ = target.y;
}

bool SdlPlatform::mouseReset() {
    mouseHide();
    range_ = ScreenRange{};
    leftPressedUnseen_ = rightPressedUnseen_ = false;
    return true;
}

void SdlPlatform::mouseShow() {
    SDL_ShowCursor(SDL_ENABLE);
    pointerShown_ = true;
}

void SdlPlatform::mouseHide() {
    SDL_ShowCursor(SDL_DISABLE);
    pointerShown_ = false;
}

MouseState SdlPlatform::mouseState() {
    // A wait for a click polls here; keep the events flowing even if the caller forgets pump().
    pump();
    const std::uint64_t now = SDL_GetTicks64();
    MouseState state;
    state.left = leftHeld_ || (leftPressedUnseen_ && now - leftPressedMs_ <= unseenPressLifetime_ms);
    state.right = rightHeld_ || (rightPressedUnseen_ && now - rightPressedMs_ <= unseenPressLifetime_ms);
    leftPressedUnseen_ = rightPressedUnseen_ = false;
    const ScreenPoint p = windowToScreen(pictureInWindow(), pointerWindowX_, pointerWindowY_, range_);
    state.x = p.x;
    state.y = p.y;
    return state;
}

void SdlPlatform::mouseSetRange(int x1, int y1, int x2, int y2) {
    range_ = normalisedRange(x1, y1, x2, y2);
    holdPointerInRange();
}

void SdlPlatform::beep() {
    if (!audioTried_) {
        audioTried_ = true;
        withoutStderr([this] {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
            SDL_AudioSpec wanted{};
            wanted.freq = beepSampleRate;
            wanted.format = AUDIO_S16SYS;
            wanted.channels = 1;
            wanted.samples = 1024;
            SDL_AudioSpec obtained{};
            // No changes allowed: SDL converts to whatever the device really plays.
            audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
            if (audioDevice_ == 0)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            else
                SDL_PauseAudioDevice(audioDevice_, 0);
        });
    }
    if (audioDevice_ == 0) return;
    static const std::vector<std::int16_t> tone =
        squareTone(beepSampleRate, beepFrequency_Hz, beepDuration_ms, beepAmplitude);
    const auto bytes = static_cast<Uint32>(tone.size() * sizeof(std::int16_t));
    // Beeps in quick succession queue up to a few tones, not without end.
    if (SDL_GetQueuedAudioSize(audioDevice_) > 2 * bytes) return;
    SDL_QueueAudio(audioDevice_, tone.data(), bytes);
}

float SdlPlatform::secondsSinceMidnight() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const int hundredths = static_cast<int>((sinceEpoch_ms % 1000) / 10);
    const double total = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + hundredths / 100.0;
    return static_cast<float>(total);
}

std::unique_ptr<platform::Platform> openWindow(std::string& whyNot, ScaleMode scaleMode) {
    // With neither X11 nor Wayland named there is no display to open; SDL's
    // own probing would only add noise to the one line that says so.
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("SDL_VIDEODRIVER")) {
        whyNot = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (isSet("SDL_VIDEODRIVER")) {
        // A driver asked for by name is used as it is, whatever it shows.
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            whyNot = "cannot open the video driver " + std::string(SDL_getenv("SDL_VIDEODRIVER")) + ": " + sdlError();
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
    int desktopWidth = 0, desktopHeight = 0;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        desktopWidth = usable.w;
        desktopHeight = usable.h;
    }
    const PixelRect size = initialWindowSize(desktopWidth, desktopHeight);
    SDL_Window* window = SDL_CreateWindow("Quorvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        whyNot = "cannot open a window: " + sdlError();
        SDL_Quit();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, display::screenWidthPx / 2, display::screenWidthPx / 2 * aspectHeight / aspectWidth);
    return std::make_unique<SdlPlatform>(window, scaleMode);
}

}  // namespace platform::sdl
