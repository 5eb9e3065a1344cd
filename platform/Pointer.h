// The mouse driver as every front end keeps it (functions 0, 1, 2, 3, 7 and
// 8 of Platform): whether the pointer is shown, the range it is held in, and
// the two buttons. A front end adds only where its pointer is (window,
// page or script position turned into a screen pixel) and how it shows it.
#pragma once

#include <algorithm>

#include "display/Screen.h"
#include "platform/Platform.h"

namespace platform {

struct ScreenPoint {
    int x = 0, y = 0;
};

// A pixel rectangle of the screen (inclusive corners), as the range
// functions 7 and 8 set it.
struct ScreenRange {
    int x1 = 0, y1 = 0, x2 = display::screenWidthPx - 1, y2 = display::screenHeightPx - 1;
};

// The range with its corners put in order and cut to the screen.
inline ScreenRange normalisedRange(int x1, int y1, int x2, int y2) {
    ScreenRange r;
    r.x1 = std::clamp(std::min(x1, x2), 0, display::screenWidthPx - 1);
    r.x2 = std::clamp(std::max(x1, x2), 0, display::screenWidthPx - 1);
    r.y1 = std::clamp(std::min(y1, y2), 0, display::screenHeightPx - 1);
    r.y2 = std::clamp(std::max(y1, y2), 0, display::screenHeightPx - 1);
    return r;
}

inline ScreenPoint heldInRange(ScreenPoint p, const ScreenRange& range) {
    return {std::clamp(p.x, range.x1, range.x2), std::clamp(p.y, range.y1, range.y2)};
}

// One mouse button as the program sees it through function 3. The program
// looks at the buttons now and then (a pick polls between its steps); a
// click pressed and released between two looks must still be seen, so a
// press not yet looked at is reported once as held. But only for a short
// while (`lifetime`): a click made while the program did not ask for the
// mouse must not pick a point later. Times are the front end's own: the
// window and the page count milliseconds; a script counts its passes (the
// runner hands each button change over at a pass of its own, so a press
// not looked at before the next pass is gone).
class ButtonLatch {
public:
    explicit ButtonLatch(double lifetime) : lifetime_(lifetime) {}

    void press(double now) {
        held_ = true;
        unseen_ = true;
        pressedAt_ = now;
    }
    void release() { held_ = false; }
    // Held, or pressed within the lifetime and not looked at since; the
    // press counts as seen from now on.
    bool look(double now) {
        const bool down = held_ || (unseen_ && now - pressedAt_ <= lifetime_);
        unseen_ = false;
        return down;
    }
    void forgetUnseen() { unseen_ = false; }

private:
    double lifetime_;
    bool held_ = false;
    bool unseen_ = false;
    double pressedAt_ = 0;
};

// A click that came and went between two looks still counts, for this long.
inline constexpr double unseenPressLifetime_ms = 250;

class MouseDriver {
public:
    explicit MouseDriver(double pressLifetime = unseenPressLifetime_ms) : left(pressLifetime), right(pressLifetime) {}

    // Function 0: no pointer (as before the first "show"), the range the
    // whole screen, no press left unseen.
    void reset() {
        shown_ = false;
        range_ = ScreenRange{};
        left.forgetUnseen();
        right.forgetUnseen();
    }
    void show() { shown_ = true; }
    void hide() { shown_ = false; }
    bool shown() const { return shown_; }
    // Functions 7 and 8 together.
    void setRange(int x1, int y1, int x2, int y2) { range_ = normalisedRange(x1, y1, x2, y2); }
    const ScreenRange& range() const { return range_; }
    // Function 3: the buttons as looked at now, the pointer at `at` held in the range.
    MouseState state(ScreenPoint at, double now) {
        const ScreenPoint p = heldInRange(at, range_);
        MouseState state;
        state.left = left.look(now);
        state.right = right.look(now);
        state.x = p.x;
        state.y = p.y;
        return state;
    }

    ButtonLatch left, right;

private:
    bool shown_ = false;
    ScreenRange range_;
};

}  // namespace platform
