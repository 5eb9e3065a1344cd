#include "platform/Platform.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "base/KeyValueText.h"
#include "platform/Keys.h"

namespace platform {

namespace {

constexpr char enterKey = '\r';
constexpr char backspaceKey = '\b';

// A decimal number: optional sign, digits with an optional point, optional
// exponent. Nothing else is a number.
bool parseNumber(const std::string& text, float& number) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t digits = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at, ++digits;
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        std::size_t exponentDigits = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (at != text.size()) return false;
    errno = 0;
    const double value = std::strtod(text.c_str(), nullptr);
    const auto single = static_cast<float>(value);
    if (errno == ERANGE || !std::isfinite(single)) return false;
    number = single;
    return true;
}

bool endingKeyWaiting(const Platform& platform, int endingKey) {
    if (endingKey == 0) return false;
    for (const int key : platform.input.functionKeys)
        if (key == endingKey) return true;
    return false;
}

// The next key, waiting for one; empty when the ending key was pressed
// meanwhile. Throws InputClosed when none will come.
std::string nextKey(Platform& platform, int endingKey) {
    for (;;) {
        if (platform.input.quitRequested) throw InputClosed{};
        if (endingKeyWaiting(platform, endingKey)) return {};
        if (!platform.input.keys.empty()) {
            std::string key = platform.input.keys.front();
            platform.input.keys.pop_front();
            return key;
        }
        if (!platform.waitForInput()) throw InputClosed{};
    }
}

// Takes the last typed character back off the line and the screen.
void eraseLastTyped(display::Screen& screen, std::string& line) {
    line.pop_back();
    display::setTextPosition(screen, screen.cursorRow, screen.cursorCol - 1);
    display::printText(screen, " ");
    display::setTextPosition(screen, screen.cursorRow, screen.cursorCol - 1);
}

// Shows the text cursor at the screen's cursor while a line is typed, and
// takes it away however the entry ends.
struct ShownTextCursor {
    Platform& platform;
    explicit ShownTextCursor(Platform& p) : platform(p) {}
    ~ShownTextCursor() { platform.textCursor.shown = false; }
    void follow() {
        const display::Screen& screen = platform.screen;
        // Behind column 80 nothing more is accepted: no cursor either.
        platform.textCursor = {screen.cursorCol <= display::textColumns, screen.cursorRow, screen.cursorCol};
    }
    ShownTextCursor(const ShownTextCursor&) = delete;
    ShownTextCursor& operator=(const ShownTextCursor&) = delete;
};

// Reads one line at the cursor, echoing and editing it; the cursor ends
// behind the text. Nothing when the entry was ended (the ending key, Esc on an
// empty line).
std::optional<std::string> readRawLine(Platform& platform, std::string_view defaultAnswer, int endingKey) {
    display::Screen& screen = platform.screen;
    std::string line;
    ShownTextCursor cursor(platform);
    // The default stands typed until the first character replaces it.
    bool replaceDefault = false;
    for (char ch : defaultAnswer) {
        if (screen.cursorCol > display::textColumns) break;
        line.push_back(ch);
        display::printText(screen, std::string_view(&ch, 1));
        replaceDefault = true;
    }
    for (;;) {
        cursor.follow();
        const std::string key = nextKey(platform, endingKey);
        if (key.empty()) return std::nullopt;
        if (key.size() != 1) continue;  // keys without a character code
        const char ch = key[0];
        if (ch == enterKey || ch == '\n') return line;
        const bool replacing = replaceDefault;
        replaceDefault = false;
        if (ch == backspaceKey) {
            if (!line.empty()) eraseLastTyped(screen, line);
            continue;
        }
        if (ch == escapeKey) {
            // Esc wipes what has been typed so far; on an empty line it ends the entry.
            if (line.empty()) return std::nullopt;
            while (!line.empty()) eraseLastTyped(screen, line);
            continue;
        }
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) {
            replaceDefault = replacing;
            continue;
        }
        if (replacing) {
            while (!line.empty()) eraseLastTyped(screen, line);
        }
        // The reply stays on its row: nothing is accepted past column 80.
        if (screen.cursorCol > display::textColumns) continue;
        line.push_back(ch);
        display::printText(screen, std::string_view(&ch, 1));
    }
}

}  // namespace

std::string commandTail(const Platform& platform) {
    std::string tail = platform.mapArgument;
    const std::size_t first = tail.find_first_not_of(' ');
    tail = first == std::string::npos ? std::string() : tail.substr(first);
    for (char& ch : tail) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return tail;
}

std::string pollKey(Platform& platform) {
    if (platform.input.keys.empty()) return {};
    std::string key = platform.input.keys.front();
    platform.input.keys.pop_front();
    return key;
}

Reply readLine(Platform& platform, std::string_view prompt, ReplyKind kind, std::string_view defaultAnswer,
               int endingKey) {
    display::Screen& screen = platform.screen;
    const int row = screen.cursorRow;
    const int col = screen.cursorCol;
    int redoRow = 0;
    for (;;) {
        display::setTextPosition(screen, row, col);
        display::printText(screen, prompt);
        display::printText(screen, "? ");
        // A refused reply is asked for again without the default.
        const std::optional<std::string> typed =
            readRawLine(platform, redoRow == 0 ? defaultAnswer : std::string_view{}, endingKey);
        if (!typed) {
            display::newLine(screen);
            Reply ended;
            ended.redoRow = redoRow;
            ended.ended = true;
            return ended;
        }
        const std::string& raw = *typed;
        const int endCol = screen.cursorCol;
        Reply reply;
        reply.text = std::string(base::trim(raw, " "));
        bool readable = reply.text.find(',') == std::string::npos;
        if (readable && kind == ReplyKind::Number && !reply.text.empty()) {
            readable = parseNumber(reply.text, reply.number);
        }
        if (readable) {
            display::newLine(screen);
            reply.redoRow = redoRow;
            return reply;
        }
        // Refused: say so on the next row and ask again in the same place,
        // with the refused reply wiped.
        redoRow = row < display::textRows ? row + 1 : row;
        display::setTextPosition(screen, redoRow, 1);
        display::printText(screen, "Redo from start");
        display::setTextPosition(screen, row, col);
        const int wipe = endCol - col;
        if (wipe > 0) display::printText(screen, std::string(static_cast<std::size_t>(wipe), ' '));
    }
}

}  // namespace platform
