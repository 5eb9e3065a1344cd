// The window front end: the screen model shown in an SDL window, with the
// keyboard, the mouse, a beep and the wall clock behind the one platform
// interface. SDL itself stays inside SdlPlatform.cpp; this header only names
// its types, so that the program's main needs no SDL headers.
//
// Keys of the window: F11 or Alt+Enter switch between window and full screen
// (the program itself uses F1 to F10, letters, digits, Enter, Backspace and
// Esc). Closing the window asks the program to end.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/sdl/Letterbox.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform::sdl {

class SdlPlatform final : public platform::Platform {
public:
    // Use openWindow(); the constructor only takes over what it opened.
    SdlPlatform(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Cheap when called again within a few milliseconds: only then are the
    // window's events taken and the picture repainted.
    void pump() override;
    // Repaints when needed, then sleeps in SDL until an event arrives or
    // 100 ms pass. Always true: a window's input never ends (closing it sets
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
    float secondsSinceMidnight() override;

private:
    void takeEvents();                 // every waiting event, without blocking
    void handleEvent(const SDL_Event& event);
    void repaint();
    void repaintIfDue();               // repaint when the screen model changed or the window needs it
    void toggleFullscreen();
    bool fullscreen() const;
    PixelRect pictureInWindow() const;  // the 4:3 box in window coordinates (the mouse's)
    void holdPointerInRange();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::uint32_t audioDevice_ = 0;    // SDL_AudioDeviceID; 0 = not open
    bool audioTried_ = false;

    std::uint64_t lastPumpMs_ = 0;     // SDL_GetTicks64 of the last real pump
    std::uint64_t lastPaintMs_ = 0;
    std::uint64_t paintedGeneration_ = 0;
    bool paintedOnce_ = false;
    std::array<std::uint8_t, screenWidthPx * screenHeightPx> shownPixels_{};  // what the texture holds
    bool windowNeedsPaint_ = true;     // exposed, resized, switched to full screen

    ScreenRange range_;
    int pointerWindowX_ = 0, pointerWindowY_ = 0;  // last known pointer position in window coordinates
    bool leftHeld_ = false, rightHeld_ = false;
    bool leftPressedUnseen_ = false, rightPressedUnseen_ = false;  // pressed since mouseState last looked
    std::uint64_t leftPressedMs_ = 0, rightPressedMs_ = 0;
    bool pointerShown_ = true;
};

// Opens the Quorvane window. Without a display it returns nullptr and puts a
// one-line reason into whyNot: "no display (...)" when neither DISPLAY nor
// WAYLAND_DISPLAY is set, "cannot open display NAME: driver: reason; ..."
// when one is set but no windowing video driver of SDL comes up, else what
// failed (the window, the renderer, the texture).
std::unique_ptr<platform::Platform> openWindow(std::string& whyNot);

}  // namespace platform::sdl
