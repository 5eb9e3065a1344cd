// The one platform interface: what the program needs of a machine besides the
// screen model (input, pointer, tone, clock, command line). Three front ends
// implement it: the SDL window (platform/sdl), the headless script runner
// (platform/headless) and the browser page (platform/web, built only for
// WebAssembly). Nothing outside platform/sdl includes SDL.
//
// What the front ends must do alike beyond these declarations is written
// once, in the front-end kit beside this file, and each front end is only
// its event translation and presentation over it: Keys.h (the key encoding
// and the keys each front end keeps), Pointer.h (the mouse driver, with the
// latch that keeps a quick click), ShownScreen.h (repainting by screen
// generation), PixelFormat.h (the palette as pixels), CursorBlink.h (the
// text cursor), Pacing.h (how often pump looks, shows and reads the clock;
// when a wait ends), Clock.h and Beep.h.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "display/Screen.h"

namespace platform {

// F1 to F12: the function keys a front end can pass on as events.
constexpr int maxFunctionKey = 12;

struct MouseState {
    bool left = false;   // bit 0 of the button status: held down
    bool right = false;  // bit 1
    int x = 0, y = 0;    // pointer position in screen pixels, 0..639, 0..349
};

// Input that has arrived and not been taken yet. The front ends fill it in
// pump() and waitForInput(); the program takes from it.
struct InputQueue {
    // Keys for pollKey/readLine: one character, or for a key without a
    // character code two characters, the first with code 0.
    std::deque<std::string> keys;
    // Function keys 1..maxFunctionKey in the order pressed. They are events,
    // never keys: the program dispatches them at step boundaries.
    std::deque<int> functionKeys;
    // Commands from a script with their argument (e.g. "export", "out.kml"):
    // like function keys, the program runs them at step boundaries.
    struct Command {
        std::string verb;
        std::string argument;
    };
    std::deque<Command> commands;
    // The user closed the window: the program ends at the next boundary.
    bool quitRequested = false;
};

// Where typed entry waits for its next character, for a front end that draws
// a text cursor there. Not part of the screen model: pictures, texts and the
// headless front end never show it.
struct TextCursor {
    bool shown = false;
    int row = 1;  // 1..25
    int col = 1;  // 1..80
};

// The size of a front end's own window, in the window system's pixels.
struct WindowSize {
    int width = 0;
    int height = 0;
};

// Thrown by the input operations when no input will ever come again (the end
// of a script) or the user asked to quit; the program ends.
struct InputClosed {};

class Platform {
public:
    virtual ~Platform() = default;

    display::Screen screen;
    InputQueue input;
    // The argument text the program was started with (the map name), as given.
    std::string mapArgument;
    // The folders searched for the data files, in order (see base/Folders.h);
    // the current directory alone unless the front end is told otherwise.
    std::vector<std::string> dataFolders{"."};
    // The picture export names the full path it writes instead of the file
    // name alone (the desktop launcher's choice).
    bool fullPicturePaths = false;
    // Q and F10 at the menu ask before a drawing F6 has not saved is lost:
    // set for the window and the browser page, never for a script.
    bool asksBeforeQuit = false;
    // W asks before a saved map replaces a file of that name: set for the
    // window and the browser page; a script's savemap refuses instead.
    bool asksBeforeReplacing = false;
    // The last button the user pressed was a finger on a touch screen (the
    // page's taps, a script's "tap" and "hold"), where a long press stands
    // for the right button: what the program asks the user to do says so.
    // The front end sets it as the input arrives.
    bool touchPointer = false;
    // Set by readLine while it waits for a key.
    TextCursor textCursor;

    // Called at every step boundary of the program: takes the input that has
    // arrived into `input` and shows the screen when a repaint is due. Must
    // stay cheap: the scans call it for every point they test.
    virtual void pump() = 0;
    // How many of the next pump() calls will certainly take no input, show
    // nothing and change nothing but the front end's count of its calls: a
    // scan may pass that many step boundaries without calling (see
    // kernel::quietSteps), and says so afterwards through passQuietPumps.
    // None by default: every call is made.
    virtual long quietPumps() const { return 0; }
    // `count` such calls (at most quietPumps()) passed at once.
    virtual void passQuietPumps(long count) { (void)count; }
    // The program has nothing to do until input arrives (the key loop, a
    // typed entry, a wait for a click). Returns after some input arrived or a
    // short while passed; returns false when no input will ever come again.
    virtual bool waitForInput() = 0;

    // Mouse driver functions 0, 1, 2, 3, 7 and 8. Without a mouse the reset
    // answers false and the rest may do nothing.
    virtual bool mouseReset() = 0;
    virtual void mouseShow() = 0;
    virtual void mouseHide() = 0;
    virtual MouseState mouseState() = 0;
    virtual void mouseSetRange(int x1, int y1, int x2, int y2) = 0;

    virtual void beep() = 0;
    // Hands a notice to the desktop (a notification bubble) where the session
    // has one; must return at once (the program never waits for the
    // desktop). Nothing by default: a script, the page.
    virtual void notify(const std::string& summary, const std::string& body) {
        (void)summary;
        (void)body;
    }
    // The clock in seconds since midnight, with hundredths.
    virtual float secondsSinceMidnight() = 0;

    // The size of the front end's window while it is a window (not full
    // screen), for the remembered settings; none by default (a script, the
    // page, full screen).
    virtual std::optional<WindowSize> windowedSize() const { return std::nullopt; }
    // Hands the file just written under `fileName` in the working folder to
    // the user as a download and takes it out of that folder; false (the
    // default) where files stay where they were written.
    virtual bool offerDownload(const std::string& fileName) {
        (void)fileName;
        return false;
    }
};

// The argument text, leading blanks removed, letters a to z upper-cased.
std::string commandTail(const Platform& platform);

// The next waiting key, or empty text. Never waits and never returns a function key.
std::string pollKey(Platform& platform);

enum class ReplyKind { Text, Number };

struct Reply {
    std::string text;    // blanks before and after dropped
    float number = 0;    // for ReplyKind::Number; 0 for an empty reply
    // The row on which a refused reply left "Redo from start", 0 when every
    // reply was taken at once. The message is left there: the caller decides
    // when it goes.
    int redoRow = 0;
    // The entry was ended without a reply: the ending key was pressed, or Esc
    // on an empty line. The text is empty; the ending key stays queued for
    // its handler.
    bool ended = false;
};

// Prints the prompt and "? " at the cursor and reads a line ended by Enter,
// with Backspace editing. A reply that cannot be read as the kind asked (a
// text holding a comma; for a number anything that is not a number) is
// refused with "Redo from start" on the next row and the prompt is shown
// again. Function keys pressed meanwhile stay queued: they are acted on once
// the entry has been ended. The function key `endingKey` (the program's
// choice; 0 for none), and Esc on an empty line, end the entry at once
// (Reply::ended). Throws InputClosed when input has ended.
// A default answer stands typed after "? ": Enter takes it, Backspace edits
// it, and the first character typed replaces it.
Reply readLine(Platform& platform, std::string_view prompt, ReplyKind kind, std::string_view defaultAnswer = {},
               int endingKey = 0);

}  // namespace platform
