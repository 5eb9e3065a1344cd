// The browser's names for the keys without a character (KeyboardEvent.key),
// and how the page's on-screen keys label them. Header only: the browser
// front end passes keys on by these names, and the page's tables
// (app/PageTables.h), built natively too, name the on-screen keys by them.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/Keys.h"

namespace platform::web {

struct BrowserKey {
    NamedKey key;
    std::string_view name;   // KeyboardEvent.key
    std::string_view label;  // on an on-screen key (UTF-8)
};

inline constexpr std::array<BrowserKey, namedKeys.size()> browserKeys{{
    {NamedKey::Enter, "Enter", "Enter"},
    {NamedKey::Backspace, "Backspace", "\u232B"},
    {NamedKey::Escape, "Escape", "Esc"},
    {NamedKey::Tab, "Tab", "Tab"},
    {NamedKey::Home, "Home", "Home"},
    {NamedKey::Up, "ArrowUp", "\u2191"},
    {NamedKey::PageUp, "PageUp", "PgUp"},
    {NamedKey::Left, "ArrowLeft", "\u2190"},
    {NamedKey::Right, "ArrowRight", "\u2192"},
    {NamedKey::End, "End", "End"},
    {NamedKey::Down, "ArrowDown", "\u2193"},
    {NamedKey::PageDown, "PageDown", "PgDn"},
    {NamedKey::Insert, "Insert", "Ins"},
    {NamedKey::Delete, "Delete", "Del"},
    {NamedKey::CtrlS, "Ctrl+S", "Ctrl+S"},  // kept: the page's own Save PNG
}};

// The browser's name and the label of the key that the program receives as
// `text` (keyText's encoding); none for a key of another kind.
inline std::optional<BrowserKey> browserKeyOf(std::string_view text) {
    for (const BrowserKey& key : browserKeys)
        if (keyText(key.key) == text) return key;
    return std::nullopt;
}

}  // namespace platform::web
