#include "platform/Keys.h"

namespace platform {

namespace {

struct KeyInfo {
    std::string_view name;
    char code;      // the control character, or the scan code after a 0
    bool extended;  // two characters: 0, then `code`
};

constexpr std::array<KeyInfo, namedKeys.size()> keyInfo{{
    {"Enter", '\r', false},  {"Backspace", '\b', false}, {"Esc", escapeKey, false}, {"Tab", '\t', false},
    {"Home", 71, true},      {"Up", 72, true},           {"PageUp", 73, true},     {"Left", 75, true},
    {"Right", 77, true},     {"End", 79, true},          {"Down", 80, true},       {"PageDown", 81, true},
    {"Insert", 82, true},    {"Delete", 83, true},       {"Ctrl+S", '\x13', false},
}};

const KeyInfo& infoOf(NamedKey key) { return keyInfo[static_cast<std::size_t>(key)]; }

char upperCased(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (upperCased(a[k]) != upperCased(b[k])) return false;
    return true;
}

}  // namespace

std::string keyText(NamedKey key) {
    const KeyInfo& info = infoOf(key);
    return info.extended ? std::string{'\0', info.code} : std::string(1, info.code);
}

std::string_view keyName(NamedKey key) { return infoOf(key).name; }

std::optional<NamedKey> namedKeyCalled(std::string_view name) {
    for (const NamedKey key : namedKeys)
        if (sameLetters(keyName(key), name)) return key;
    // The short names printed on many keyboards.
    if (sameLetters(name, "PgUp")) return NamedKey::PageUp;
    if (sameLetters(name, "PgDn")) return NamedKey::PageDown;
    return std::nullopt;
}

bool passKey(InputQueue& input, const KeptKeys& kept, NamedKey key) {
    if (kept.keeps(key)) return false;
    input.keys.push_back(keyText(key));
    return true;
}

bool passCharacter(InputQueue& input, std::uint32_t code) {
    if (!isTypedCharacter(code)) return false;
    input.keys.emplace_back(1, static_cast<char>(code));
    return true;
}

bool passFunctionKey(InputQueue& input, const KeptKeys& kept, int n) {
    if (n < 1 || n > maxFunctionKey || kept.keeps(n)) return false;
    input.functionKeys.push_back(n);
    return true;
}

}  // namespace platform
