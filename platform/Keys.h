// How every front end hands keys to the program: one encoding into
// InputQueue, and which keys each front end keeps for itself. A front end
// only translates its own key events (SDL's key codes, the browser's key
// names, a script's words) into the calls below.
//
// The encoding (InputQueue::keys): a typed character as one character,
// printable ASCII only; Enter, Backspace, Esc, Tab and Ctrl+S as their
// control character (Ctrl+S is 0x13, as the PC keyboard gives it); the other keys without a character code as two characters,
// code 0 and the PC keyboard's scan code. Function keys F1 to F12 are events
// (InputQueue::functionKeys), never keys, and only their press counts: a
// held function key would run its handler again and again.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace platform {

// The keys without a printable character that the program reads.
enum class NamedKey : std::uint8_t {
    Enter, Backspace, Escape, Tab,
    Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete,
    CtrlS,
};

inline constexpr std::array<NamedKey, 15> namedKeys{
    NamedKey::Enter, NamedKey::Backspace, NamedKey::Escape, NamedKey::Tab,
    NamedKey::Home,  NamedKey::Up,        NamedKey::PageUp, NamedKey::Left,
    NamedKey::Right, NamedKey::End,       NamedKey::Down,   NamedKey::PageDown,
    NamedKey::Insert, NamedKey::Delete,   NamedKey::CtrlS,
};

// Esc as InputQueue::keys holds it (keyText(NamedKey::Escape)): what ends a
// pick or a prompt early.
inline constexpr char escapeKey = '\x1b';

// The key's text in InputQueue::keys.
std::string keyText(NamedKey key);
// Its name in a script ("key PageUp"): Enter, Backspace, Esc, Tab, Home, Up,
// PageUp, Left, Right, End, Down, PageDown, Insert, Delete, Ctrl+S.
std::string_view keyName(NamedKey key);
// The key a name stands for, letters in any case; none for another name.
std::optional<NamedKey> namedKeyCalled(std::string_view name);

// Whether a character is one the program takes as typed: printable ASCII,
// 0x20 to 0x7E (its texts are grid squares, numbers and letters).
constexpr bool isTypedCharacter(std::uint32_t code) { return code >= 0x20 && code <= 0x7E; }

// The keys a front end keeps for itself: it acts on them, or leaves them to
// its host, and never passes them on.
struct KeptKeys {
    std::uint32_t functionKeys = 0;  // bit n: Fn
    std::uint32_t named = 0;         // bit k: the NamedKey numbered k

    constexpr bool keeps(int functionKey) const {
        return functionKey >= 0 && functionKey < 32 && (functionKeys >> functionKey & 1u) != 0;
    }
    constexpr bool keeps(NamedKey key) const { return (named >> static_cast<int>(key) & 1u) != 0; }
};

constexpr KeptKeys keeping(std::initializer_list<int> functionKeys, std::initializer_list<NamedKey> named = {}) {
    KeptKeys kept;
    for (const int n : functionKeys) kept.functionKeys |= 1u << n;
    for (const NamedKey key : named) kept.named |= 1u << static_cast<int>(key);
    return kept;
}

// The window keeps F11: it switches between window and full screen (as
// Alt+Enter does, which is no key of the program's).
inline constexpr int fullScreenFunctionKey = 11;
inline constexpr KeptKeys keptByWindow = keeping({fullScreenFunctionKey});
// The browser keeps F11 (its own full screen), F12 (its developer tools)
// and Tab (it moves the focus off the page): a page that took them would
// lock its user in. Keys pressed with Ctrl or Cmd stay the browser's too
// (Ctrl+R, Ctrl+W), all but the page's own Ctrl+S, which saves the screen
// as the page shows it (its Save PNG button) and never reaches the program.
inline constexpr KeptKeys keptByBrowser = keeping({11, 12}, {NamedKey::Tab, NamedKey::CtrlS});
// A script keeps nothing: its "key F11" reaches the program, whose
// dispatcher drops a function key that no feature is bound to.
inline constexpr KeptKeys keptByScript{};

// The calls a front end makes for a key event. Each returns whether the
// program got the key: false for a key kept, out of range or not typed.
bool passKey(InputQueue& input, const KeptKeys& kept, NamedKey key);
bool passCharacter(InputQueue& input, std::uint32_t code);
// Function key n, 1..maxFunctionKey. Call it for the press only, never for
// the key's repeats.
bool passFunctionKey(InputQueue& input, const KeptKeys& kept, int n);

}  // namespace platform
