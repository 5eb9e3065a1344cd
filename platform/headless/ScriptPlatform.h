// The headless front end: the program runs with no window, taking its input
// from a script and saving screens on request. It drives the end-to-end
// tests and lets users make pictures in batch.
//
// Script format, one command a line, "#" starts a comment:
//   key NAME          F1..F12, Esc, Enter, Backspace, Tab, Home, End, Up,
//                     Down, Left, Right, PageUp, PageDown, Insert, Delete
//                     (platform/Keys.h; also Escape, Return), Space, or one
//                     character
//   type TEXT         the characters of TEXT (nothing else, no Enter)
//   enter             the Enter key
//   move X Y          the pointer to screen pixel X, Y
//   click X Y         pointer to X, Y, left button pressed and released there
//   rclick X Y        the same with the right button
//   tap X Y           a finger's tap at X, Y: a click, from a touch screen
//   hold X Y          a finger held at X, Y: the right button, from a touch
//                     screen (Platform::touchPointer)
//   steps N           let N step boundaries pass before the next command
//   screenshot F.png  save the screen as a PNG
//   text FILE         save the 25 text rows (UTF-8, one line each)
//
// Commands are taken when the program waits for input (the key loop, a typed
// entry, a wait for a click), one input command at a time; "steps N" lets the
// program run N step boundaries further (a scan passes one per tested point)
// and takes the next command there, so that a key can land in the middle of
// an analysis. Nothing runs while the program waits, so every wait for input
// (the key loop, a typed entry, a wait for a click) lets the boundaries still
// to pass go by at once. When the script has run out, the program goes on as
// if no key were pressed again, and a wait for input that would last for ever
// ends the run.
//
// What every front end does alike comes from the front-end kit in platform/:
// the keys' encoding (Keys.h: a script keeps no key, so "key F11" reaches the
// program) and the mouse driver (Pointer.h). Script time is its passes (each
// pump or wait): a press that the program has not looked at by the next
// pass is gone, and each button change is handed over at a pass of its own.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Pacing.h"
#include "platform/Platform.h"
#include "platform/Pointer.h"

namespace platform {

struct ScriptCommand {
    enum class Kind { Key, FunctionKey, Type, Move, Click, RightClick, Steps, Screenshot, Text, Export };
    Kind kind = Kind::Key;
    std::string text;  // key text, typed text or file name
    int x = 0, y = 0;  // pixel position (move, click, rclick, tap, hold)
    bool touch = false;  // Click and RightClick by a finger (tap, hold)
    int functionKey = 0;  // 1..maxFunctionKey (FunctionKey)
    long steps = 0;
    int line = 0;      // line in the script file
};

struct ScriptParseResult {
    std::vector<ScriptCommand> commands;
    std::string error;  // "FILE:LINE: reason" when the script cannot be parsed
};

// The largest script file and the longest line (bytes) taken; beyond them
// the script is refused as a whole.
constexpr std::size_t maxScriptBytes = 4 * 1024 * 1024;
constexpr std::size_t maxScriptLineBytes = 4096;

// Errors name the file and line; names and arguments echoed in them are
// shortened and their control bytes escaped.
ScriptParseResult parseScript(const std::string& text, const std::string& fileName);
// Reads and parses a script file: a readable regular file of at most
// maxScriptBytes.
ScriptParseResult loadScript(const std::string& fileName);

struct ScriptOptions {
    bool mousePresent = true;
    // The clock (noon at first, read in hundredths, back to 0 at midnight)
    // stands still unless told to advance by this much at each reading, so
    // that every run times the machine the same way.
    float clockStepSeconds = 0;
};

class ScriptPlatform final : public Platform {
public:
    ScriptPlatform(std::vector<ScriptCommand> commands, ScriptOptions options);

    void pump() override;
    long quietPumps() const override;
    void passQuietPumps(long count) override;
    bool waitForInput() override;
    bool mouseReset() override;
    void mouseShow() override;
    void mouseHide() override;
    MouseState mouseState() override;
    void mouseSetRange(int x1, int y1, int x2, int y2) override;
    void beep() override;
    // Kept, never shown: a script does not reach the desktop.
    void notify(const std::string& summary, const std::string& body) override;
    float secondsSinceMidnight() override;

    int beeps() const { return beepCount; }
    // The notices' summaries, in order.
    const std::vector<std::string>& notices() const { return noticesGiven; }
    bool pointerVisible() const { return mouse.shown(); }
    // Pictures or texts the script asked for that could not be written.
    const std::vector<std::string>& writeFailures() const { return failures; }

private:
    struct Event {
        enum class Kind { Key, FunctionKey, Move, Press, Release, Command };
        Kind kind = Kind::Key;
        std::string key;
        int x = 0, y = 0;    // Move
        int functionKey = 0;  // FunctionKey
        bool right = false;
        bool touch = false;  // Press: by a finger
    };

    void runCommands();
    bool deliverEvents();
    void queueInput(const ScriptCommand& command);

    std::vector<ScriptCommand> script;
    std::size_t next = 0;
    long stepsLeft = 0;
    std::deque<Event> pending;
    InputArrival arrival;
    ScriptOptions options;
    double passes = 0;  // pump and wait calls so far: the script's clock for the buttons
    MouseDriver mouse;  // a press not looked at is gone at the next pass
    ScreenPoint pointer{display::screenWidthPx / 2, display::screenHeightPx / 2};
    int beepCount = 0;
    std::vector<std::string> noticesGiven;
    double clock = 12 * 3600.0;
    std::vector<std::string> failures;
};

}  // namespace platform
