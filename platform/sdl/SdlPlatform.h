// The window front end: the screen model shown in an SDL window, with the
// keyboard, the mouse, a beep and the wall clock behind the one platform
// interface. Only its event translation and presentation are its own; what
// every front end does alike (the key encoding, the mouse driver, repainting
// by screen generation, the palette's pixels, the cursor's blink, the pacing
// of pump) comes from the front-end kit in platform/. SDL itself stays in
// this folder's .cpp files, one a concern: SdlPlatform.cpp (pump, waits,
// clock), SdlEvents.cpp (keys, mouse, window events), SdlPresentation.cpp
// (scaling and updating the window), SdlSound.cpp (the beep),
// DesktopNotice.cpp (the desktop's notices) and OpenWindow.cpp (finding a
// display, or saying why there is none). This header only names SDL's
// types, so that the program's main needs no SDL headers.
//
// Keys of the window: F11 or Alt+Enter switch between window and full screen
// (platform/Keys.h: keptByWindow). Closing the window asks the program to end.
//
// Drawing: no SDL renderer. The picture is scaled in software ("sharp
// bilinear", SharpScale.h, or whole factors) into a frame of the window's
// size, and only the rows that changed are copied to the window's own
// surface and sent to the display, at most once per display refresh. SDL is
// told not to put an OpenGL texture behind the window surface
// (SDL_HINT_FRAMEBUFFER_ACCELERATION = 0): with Mesa's software OpenGL that
// costs more than the whole picture. So SDL_RENDER_DRIVER does not matter here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/CursorBlink.h"
#include "platform/Pacing.h"
#include "platform/Platform.h"
#include "platform/Pointer.h"
#include "platform/ShownScreen.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SharpScale.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;
struct SDL_KeyboardEvent;

namespace platform::sdl {

class SdlPlatform final : public platform::Platform {
public:
    // Use openWindow(); the constructor only takes over the window it opened.
    SdlPlatform(SDL_Window* window, ScaleMode scaleMode);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Cheap when called again within a few milliseconds: only every 15 ms
    // are the window's events taken and, when the screen changed, the
    // picture shown (at most every 40 ms while the program works).
    void pump() override;
    long quietPumps() const override;
    void passQuietPumps(long count) override;
    // Shows what changed (at most once per display refresh), then sleeps in
    // SDL until an event arrives, the text cursor blinks or 100 ms pass; not
    // at all when input was taken at a step boundary since the last wait.
    // Always true: a window's input never ends (closing it sets
    // input.quitRequested instead).
    bool waitForInput() override;

    bool mouseReset() override;  // true: SDL always has a pointer; hides it
    void mouseShow() override;
    void mouseHide() override;
    // Buttons held and the position in screen pixels, inside the range of
    // mouseSetRange. A press that came and went between two calls is
    // reported once as held, so a quick click is never lost.
    MouseState mouseState() override;
    void mouseSetRange(int x1, int y1, int x2, int y2) override;

    // 880 Hz for 150 ms. The audio device is opened only when the first beep
    // is due, with stderr silenced meanwhile (no sound device: no tone, no
    // failure, and no noise from the sound libraries).
    void beep() override;
    // A bubble on the desktop through libnotify, sent by a worker
    // (DesktopNotice.h); nothing without a session bus.
    void notify(const std::string& summary, const std::string& body) override;
    float secondsSinceMidnight() override;

    // The window's size when it is a window (not full screen), to be
    // remembered for the next run; none in full screen.
    std::optional<WindowSize> windowedSize() const override;

private:
    static double now_ms();  // SDL's clock

    // Events (SdlEvents.cpp)
    void takeEvents();                 // every waiting event, without blocking
    void handleEvent(const SDL_Event& event);
    void handleKey(const SDL_KeyboardEvent& event);
    void holdPointerInRange();

    // Presentation (SdlPresentation.cpp)
    bool paintDue();                   // something to show: the screen, the cursor or the window changed
    void repaint();                    // shows what changed, all of it after a change of the window
    void fullRepaint();
    void toggleFullscreen();
    bool fullscreen() const;
    PixelRect pictureInWindow() const;  // the picture's box in window coordinates (the mouse's)

    SDL_Window* window_ = nullptr;
    ScaleMode scaleMode_ = ScaleMode::SharpBilinear;
    std::uint32_t audioDevice_ = 0;    // SDL_AudioDeviceID; 0 = not open
    bool audioTried_ = false;

    PumpThrottle throttle_;
    InputArrival arrival_;
    bool windowNeedsPaint_ = true;     // first paint, exposed, resized, switched to full screen
    int frameInterval_ms_ = 16;        // one display refresh

    // What is shown: the screen's colour numbers and the cursor as last
    // painted, the screen as 32-bit pixels, each of its rows scaled across
    // the box, and the window's picture (box and bars) to copy from.
    ShownScreen shown_;
    std::array<std::uint32_t, display::screenWidthPx * display::screenHeightPx> shownArgb_{};
    CursorBlink blink_;
    TextCursor shownCursor_;
    bool shownCursorOn_ = false;
    PixelRect box_;
    std::vector<ScaleTap> across_, down_;
    std::vector<std::uint32_t> scaledRows_;  // display::screenHeightPx rows of box_.w
    SDL_Surface* frame_ = nullptr;           // the window's size

    MouseDriver mouse_;
    int pointerWindowX_ = 0, pointerWindowY_ = 0;  // last known pointer position in window coordinates
};

// Opens the Quorvane window, its picture scaled as `scaleMode` says. Without
// a display it returns nullptr and puts a one-line reason into whyNot: "no
// display (...)" when neither DISPLAY nor WAYLAND_DISPLAY is set, "cannot
// open display NAME: driver: reason; ..." when one is set but no windowing
// video driver of SDL comes up, else what failed. A wanted size (the last
// run's) is taken as far as the usable desktop allows; 0 for the default.
std::unique_ptr<platform::Platform> openWindow(std::string& whyNot, ScaleMode scaleMode = ScaleMode::SharpBilinear,
                                               int wantedWidth = 0, int wantedHeight = 0);

}  // namespace platform::sdl
