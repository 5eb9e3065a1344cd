// The window's events translated for the program: keys (platform/Keys.h),
// the mouse (platform/Pointer.h) and the window's own events.
#include <SDL.h>

#include <algorithm>
#include <array>

#include "platform/Keys.h"
#include "platform/sdl/SdlPlatform.h"

namespace platform::sdl {
namespace {

// SDL's keys without a character, by key code (what the layout says the key
// is). Printable characters come as text input instead.
struct SdlNamedKey {
    SDL_Keycode code;
    NamedKey key;
};
constexpr std::array<SdlNamedKey, 15> sdlNamedKeys{{
    {SDLK_RETURN, NamedKey::Enter},  {SDLK_KP_ENTER, NamedKey::Enter}, {SDLK_BACKSPACE, NamedKey::Backspace},
    {SDLK_ESCAPE, NamedKey::Escape}, {SDLK_TAB, NamedKey::Tab},        {SDLK_HOME, NamedKey::Home},
    {SDLK_UP, NamedKey::Up},         {SDLK_PAGEUP, NamedKey::PageUp},  {SDLK_LEFT, NamedKey::Left},
    {SDLK_RIGHT, NamedKey::Right},   {SDLK_END, NamedKey::End},        {SDLK_DOWN, NamedKey::Down},
    {SDLK_PAGEDOWN, NamedKey::PageDown}, {SDLK_INSERT, NamedKey::Insert}, {SDLK_DELETE, NamedKey::Delete},
}};

}  // namespace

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
    case SDL_KEYDOWN:
        handleKey(event.key);
        break;
    case SDL_TEXTINPUT:
        for (const char* p = event.text.text; *p != '\0'; ++p)
            if (passCharacter(input, static_cast<unsigned char>(*p))) arrival_.taken();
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
        for (; notches > 0; --notches)
            if (passKey(input, keptByWindow, NamedKey::PageUp)) arrival_.taken();
        for (; notches < 0; ++notches)
            if (passKey(input, keptByWindow, NamedKey::PageDown)) arrival_.taken();
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        pointerWindowX_ = event.button.x;
        pointerWindowY_ = event.button.y;
        ButtonLatch* button = event.button.button == SDL_BUTTON_LEFT    ? &mouse_.left
                              : event.button.button == SDL_BUTTON_RIGHT ? &mouse_.right
                                                                        : nullptr;
        if (button == nullptr) break;
        if (event.type == SDL_MOUSEBUTTONDOWN) button->press(now_ms());
        else button->release();
        arrival_.taken();
        break;
    }
    default:
        break;
    }
}

void SdlPlatform::handleKey(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& k = event.keysym;
    // A held key repeats; a function key counts only when pressed.
    const bool pressed = event.repeat == 0;
    // Function keys by their place on the keyboard, whatever the layout.
    const int functionKey =
        k.scancode >= SDL_SCANCODE_F1 && k.scancode <= SDL_SCANCODE_F12 ? 1 + (k.scancode - SDL_SCANCODE_F1) : 0;
    const bool altEnter = (k.mod & KMOD_ALT) != 0 && (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER);
    if (functionKey == fullScreenFunctionKey || altEnter) {
        if (pressed) toggleFullscreen();
        return;
    }
    if (functionKey != 0) {
        if (pressed && passFunctionKey(input, keptByWindow, functionKey)) arrival_.taken();
        return;
    }
    // Every other key without a character is dropped.
    for (const SdlNamedKey& named : sdlNamedKeys)
        if (named.code == k.sym && passKey(input, keptByWindow, named.key)) arrival_.taken();
}

// In full screen the real pointer is held inside the range, as the mouse
// driver held it. In a window it is left free (it must reach the window's
// frame and other programs); the position reported is clamped either way.
void SdlPlatform::holdPointerInRange() {
    if (!mouse_.shown() || !fullscreen() || SDL_GetMouseFocus() != window_) return;
    const PixelRect box = pictureInWindow();
    const ScreenPoint free = windowToScreen(box, pointerWindowX_, pointerWindowY_, ScreenRange{});
    const ScreenPoint held = windowToScreen(box, pointerWindowX_, pointerWindowY_, mouse_.range());
    if (free.x == held.x && free.y == held.y) return;
    const ScreenPoint target = screenToWindow(box, held.x, held.y);
    if (target.x == pointerWindowX_ && target.y == pointerWindowY_) return;
    SDL_WarpMouseInWindow(window_, target.x, target.y);
    pointerWindowX_ = target.x;
    pointerWindowY_ = target.y;
}

bool SdlPlatform::mouseReset() {
    mouse_.reset();
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void SdlPlatform::mouseShow() {
    mouse_.show();
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlPlatform::mouseHide() {
    mouse_.hide();
    SDL_ShowCursor(SDL_DISABLE);
}

MouseState SdlPlatform::mouseState() {
    // A wait for a click polls here; keep the events flowing even if the caller forgets pump().
    pump();
    return mouse_.state(windowToScreen(pictureInWindow(), pointerWindowX_, pointerWindowY_, mouse_.range()), now_ms());
}

void SdlPlatform::mouseSetRange(int x1, int y1, int x2, int y2) {
    mouse_.setRange(x1, y1, x2, y2);
    holdPointerInRange();
}

}  // namespace platform::sdl
