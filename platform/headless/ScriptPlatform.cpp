#include "platform/headless/ScriptPlatform.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

#include "base/Files.h"
#include "base/KeyValueText.h"
#include "display/Png.h"
#include "platform/Clock.h"
#include "platform/Keys.h"

namespace platform {

namespace {

constexpr double secondsPerDay = 24 * 3600.0;
// Names and arguments echoed in error messages are cut to this many characters.
constexpr std::size_t maxShownNameChars = 200;
constexpr std::size_t maxShownArgumentChars = 40;
// The longest name W takes for a saved map.
constexpr std::size_t maxMapNameChars = 32;

std::string trimmed(const std::string& text) { return std::string(base::trim(text, base::lineBlanks)); }

bool parseInt(const std::string& text, long& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// "X Y" -> two whole numbers.
bool parsePoint(const std::string& text, int& x, int& y) {
    std::istringstream in(text);
    std::string a, b, rest;
    if (!(in >> a >> b) || (in >> rest)) return false;
    long lx = 0, ly = 0;
    if (!parseInt(a, lx) || !parseInt(b, ly)) return false;
    if (lx < -100000 || lx > 100000 || ly < -100000 || ly > 100000) return false;
    x = static_cast<int>(lx);
    y = static_cast<int>(ly);
    return true;
}

// A key by its name: F1 to F12, a named key of platform/Keys.h (Esc, Enter,
// Backspace, PageUp, ...), Escape, Return, Space, or one printable character.
bool parseKeyName(const std::string& name, ScriptCommand& command) {
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper.size() >= 2 && upper[0] == 'F') {
        long number = 0;
        if (!parseInt(upper.substr(1), number) || number < 1 || number > maxFunctionKey) return false;
        command.kind = ScriptCommand::Kind::FunctionKey;
        command.functionKey = static_cast<int>(number);
        return true;
    }
    command.kind = ScriptCommand::Kind::Key;
    static const std::pair<const char*, NamedKey> aliases[] = {{"ESCAPE", NamedKey::Escape}, {"RETURN", NamedKey::Enter}};
    std::optional<NamedKey> named = namedKeyCalled(name);
    for (const auto& [alias, key] : aliases)
        if (upper == alias) named = key;
    if (named) {
        command.text = keyText(*named);
        return true;
    }
    if (upper == "SPACE") {
        command.text = " ";
        return true;
    }
    if (name.size() != 1 || !isTypedCharacter(static_cast<unsigned char>(name[0]))) return false;
    command.text = name;
    return true;
}

}  // namespace

ScriptParseResult parseScript(const std::string& text, const std::string& fileName) {
    ScriptParseResult result;
    std::istringstream in(text);
    std::string rawLine;
    int lineNumber = 0;
    const std::string shownName = base::printableExcerpt(fileName, maxShownNameChars);
    auto fail = [&](const std::string& reason) {
        result.error = shownName + ":" + std::to_string(lineNumber) + ": " + reason;
        result.commands.clear();
        return result;
    };
    while (std::getline(in, rawLine)) {
        ++lineNumber;
        // A line is counted without the CR of a CRLF ending.
        if (!rawLine.empty() && rawLine.back() == '\r') rawLine.pop_back();
        if (rawLine.size() > maxScriptLineBytes)
            return fail("line longer than " + std::to_string(maxScriptLineBytes) + " bytes");
        const std::string line = trimmed(rawLine);
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.find_first_of(" \t");
        const std::string verb = line.substr(0, space);
        // The argument as written: "type" keeps inner and trailing blanks.
        const std::string rawArgument = space == std::string::npos ? std::string() : line.substr(space + 1);
        const std::string argument = trimmed(rawArgument);
        ScriptCommand command;
        command.line = lineNumber;
        if (verb == "key") {
            if (argument.empty()) return fail("key needs a key name");
            if (!parseKeyName(argument, command)) return fail("unknown key \"" + base::printableExcerpt(argument, maxShownArgumentChars) + "\"");
        } else if (verb == "type") {
            command.kind = ScriptCommand::Kind::Type;
            const std::size_t at = rawLine.find("type") + 4;
            command.text = at < rawLine.size() ? rawLine.substr(at + 1) : std::string();
            for (char ch : command.text) {
                if (!isTypedCharacter(static_cast<unsigned char>(ch))) return fail("type takes printable ASCII characters only");
            }
        } else if (verb == "enter") {
            if (!argument.empty()) return fail("enter takes no argument");
            command.kind = ScriptCommand::Kind::Key;
            command.text.assign(1, '\r');
        } else if (verb == "move" || verb == "click" || verb == "rclick" || verb == "tap" || verb == "hold") {
            command.kind = verb == "move"                      ? ScriptCommand::Kind::Move
                           : verb == "click" || verb == "tap" ? ScriptCommand::Kind::Click
                                                               : ScriptCommand::Kind::RightClick;
            command.touch = verb == "tap" || verb == "hold";
            if (!parsePoint(argument, command.x, command.y)) return fail(verb + " needs two whole numbers X Y");
        } else if (verb == "steps") {
            command.kind = ScriptCommand::Kind::Steps;
            if (!parseInt(argument, command.steps) || command.steps < 0)
                return fail("steps needs a whole number of 0 or more");
        } else if (verb == "export") {
            // Handed to the program, which knows the formats.
            command.kind = ScriptCommand::Kind::Export;
            if (argument.empty()) return fail("export needs a file name");
            command.text = argument;
        } else if (verb == "screenshot" || verb == "text") {
            command.kind = verb == "text" ? ScriptCommand::Kind::Text : ScriptCommand::Kind::Screenshot;
            if (argument.empty()) return fail(verb + " needs a file name");
            command.text = argument;
        } else if (verb == "savemap") {
            // The map shown saved as NAME.esp: the W key at the menu, NAME typed, Enter.
            if (argument.empty()) return fail("savemap needs a map name");
            for (char ch : argument) {
                if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_')
                    return fail("savemap takes a name of letters, digits, - and _");
            }
            if (argument.front() == '-') return fail("savemap takes a name that does not start with -");
            if (argument.size() > maxMapNameChars)
                return fail("savemap takes a name of at most " + std::to_string(maxMapNameChars) + " characters");
            ScriptCommand press = command, typed = command;
            press.kind = ScriptCommand::Kind::Key;
            press.text = "W";
            typed.kind = ScriptCommand::Kind::Type;
            typed.text = argument;
            result.commands.push_back(press);
            result.commands.push_back(typed);
            command.kind = ScriptCommand::Kind::Key;
            command.text.assign(1, '\r');
        } else {
            return fail("unknown command \"" + base::printableExcerpt(verb, maxShownArgumentChars) + "\"");
        }
        result.commands.push_back(command);
    }
    return result;
}

ScriptParseResult loadScript(const std::string& fileName) {
    ScriptParseResult result;
    const std::string shownName = base::printableExcerpt(fileName, maxShownNameChars);
    std::vector<std::uint8_t> bytes;
    // One byte past the limit tells a script that is too large from one that fits.
    const base::FileRead read = base::readRegularFile(fileName, maxScriptBytes + 1, bytes);
    switch (read.status) {
    case base::ReadStatus::Read:
        break;
    case base::ReadStatus::NotRegular:
        result.error = shownName + ": not a regular file";
        return result;
    case base::ReadStatus::Missing:
    case base::ReadStatus::Unreadable:
        result.error = shownName + ": cannot be read (" + std::strerror(read.osError) + ")";
        return result;
    }
    if (bytes.size() > maxScriptBytes) {
        result.error = shownName + ": larger than " + std::to_string(maxScriptBytes) + " bytes";
        return result;
    }
    return parseScript(std::string(bytes.begin(), bytes.end()), fileName);
}

ScriptPlatform::ScriptPlatform(std::vector<ScriptCommand> commands, ScriptOptions scriptOptions)
    : script(std::move(commands)), options(scriptOptions), mouse(0) {}

void ScriptPlatform::queueInput(const ScriptCommand& command) {
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
    case Kind::Key:
        pending.push_back(Event{Event::Kind::Key, command.text});
        break;
    case Kind::FunctionKey:
        pending.push_back(Event{.kind = Event::Kind::FunctionKey, .key = {}, .functionKey = command.functionKey});
        break;
    case Kind::Type:
        for (char ch : command.text) pending.push_back(Event{Event::Kind::Key, std::string(1, ch)});
        break;
    case Kind::Move:
        pending.push_back(Event{Event::Kind::Move, {}, command.x, command.y});
        break;
    case Kind::Export:
        pending.push_back(Event{Event::Kind::Command, command.text});
        break;
    case Kind::Click:
    case Kind::RightClick: {
        const bool right = command.kind == Kind::RightClick;
        pending.push_back(Event{Event::Kind::Move, {}, command.x, command.y});
        pending.push_back(Event{.kind = Event::Kind::Press, .key = {}, .right = right, .touch = command.touch});
        pending.push_back(Event{.kind = Event::Kind::Release, .key = {}, .right = right});
        break;
    }
    default:
        break;
    }
}

// Takes commands until one of them gives input or asks for steps to pass.
void ScriptPlatform::runCommands() {
    using Kind = ScriptCommand::Kind;
    while (next < script.size() && pending.empty() && stepsLeft == 0) {
        const ScriptCommand& command = script[next++];
        std::string error;
        switch (command.kind) {
        case Kind::Steps:
            stepsLeft = command.steps;
            break;
        case Kind::Screenshot:
            if (!writeScreenPng(screen, command.text, error)) failures.push_back(error);
            break;
        case Kind::Text:
            if (!writeScreenText(screen, command.text, error)) failures.push_back(error);
            break;
        default:
            queueInput(command);
            break;
        }
    }
}

// Hands pending events to the program, up to and including the first button
// change, so that the program sees a button down before it is released.
bool ScriptPlatform::deliverEvents() {
    bool delivered = false;
    while (!pending.empty()) {
        const Event event = pending.front();
        pending.pop_front();
        delivered = true;
        arrival.taken();
        switch (event.kind) {
        case Event::Kind::Key:
            input.keys.push_back(event.key);
            break;
        case Event::Kind::FunctionKey:
            passFunctionKey(input, keptByScript, event.functionKey);
            break;
        case Event::Kind::Command:
            input.commands.push_back(InputQueue::Command{"export", event.key});
            break;
        case Event::Kind::Move:
            pointer = heldInRange({event.x, event.y}, mouse.range());
            break;
        case Event::Kind::Press:
        case Event::Kind::Release: {
            ButtonLatch& button = event.right ? mouse.right : mouse.left;
            if (event.kind == Event::Kind::Press) {
                button.press(passes);
                touchPointer = event.touch;
            } else {
                button.release();
            }
            return true;
        }
        }
    }
    return delivered;
}

void ScriptPlatform::pump() {
    ++passes;
    // "steps N" right after an input starts counting as soon as that input
    // has been handed over, so that the next command lands N boundaries into
    // whatever the input set going.
    if (stepsLeft == 0 && pending.empty() && next < script.size() &&
        script[next].kind == ScriptCommand::Kind::Steps) {
        stepsLeft = script[next++].steps;
        if (stepsLeft == 0) runCommands();
    }
    if (stepsLeft > 0 && --stepsLeft == 0) runCommands();
    if (!pending.empty()) deliverEvents();
}

// A pump call changes nothing but the passes while no input is pending, no
// "steps" waits to start counting and the steps left (if any) do not run out
// at it. Without steps left, the commands after the last input wait for the
// program's next wait.
long ScriptPlatform::quietPumps() const {
    if (!pending.empty()) return 0;
    if (stepsLeft > 0) return stepsLeft - 1;
    if (next < script.size() && script[next].kind == ScriptCommand::Kind::Steps) return 0;
    return std::numeric_limits<long>::max();
}

void ScriptPlatform::passQuietPumps(long count) {
    passes += static_cast<double>(count);
    if (stepsLeft > 0) stepsLeft -= count;
}

bool ScriptPlatform::waitForInput() {
    ++passes;
    // Input that arrived at the step boundary just before ends the wait at once.
    if (arrival.takenSinceWait()) return true;
    if (!pending.empty()) {
        deliverEvents();
        arrival.takenSinceWait();
        return true;
    }
    // Nothing runs while the program waits, so the step boundaries still to
    // pass go by at once: every wait (the key loop, a typed entry, a wait for
    // a click) uses up "steps" and takes the next command.
    stepsLeft = 0;
    runCommands();
    if (!pending.empty()) {
        deliverEvents();
        arrival.takenSinceWait();
        return true;
    }
    // "steps" just taken: the wait goes on at the next boundary. A wait with
    // no input to come would last for ever: the run ends.
    return stepsLeft > 0;
}

bool ScriptPlatform::mouseReset() {
    mouse.reset();
    return options.mousePresent;
}

void ScriptPlatform::mouseShow() {
    if (options.mousePresent) mouse.show();
}

void ScriptPlatform::mouseHide() { mouse.hide(); }

MouseState ScriptPlatform::mouseState() {
    if (!options.mousePresent) return MouseState{};
    return mouse.state(pointer, passes);
}

void ScriptPlatform::mouseSetRange(int x1, int y1, int x2, int y2) {
    mouse.setRange(x1, y1, x2, y2);
    pointer = heldInRange(pointer, mouse.range());
}

void ScriptPlatform::beep() { ++beepCount; }

void ScriptPlatform::notify(const std::string& summary, const std::string& body) {
    (void)body;
    noticesGiven.push_back(summary);
}

// A clock of hundredths that starts again at midnight, as a PC's does: a
// timing that spans midnight comes out negative.
float ScriptPlatform::secondsSinceMidnight() {
    const double now = clock;
    clock = std::fmod(clock + options.clockStepSeconds, secondsPerDay);
    const double hundredths = std::fmod(std::nearbyint(now * 100.0), static_cast<double>(hundredthsPerDay));
    return clockReading(static_cast<std::int64_t>(hundredths));
}

}  // namespace platform
