// A feature of the program as the user meets it: the keys that start it, its
// text in the menu, its line on the help page with the colours it draws in,
// its line in `--help` and the manual page, its handler and its hooks. Each
// feature file defines its own entries beside its functions (as a function
// returning the entry); the program's table (app/FeatureTable) is only the
// list of them. The dispatcher, the key loop, the menu, the help page and
// `--help` all read it, so a new key is its feature file plus one line there.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kernel {

struct Program;

// One coloured block of the help page's legend and what it stands for.
struct LegendSwatch {
    int colour = 0;
    std::string meaning = {};
};

// One row of a feature's legend: plain text, then swatches, in that order.
// The first row stands behind the feature's key, later rows are indented.
struct LegendRow {
    std::string text = {};
    std::vector<LegendSwatch> swatches = {};
    // The drawing is combined with the map (each pixel ANDed with the map's,
    // land 7, sea 0): the swatches show the colours as they look over land,
    // and the row says so.
    bool overLand = false;
};

struct Feature {
    // The function key that starts it as an event (1..12 for F1..F12, 0 for
    // none): its handler runs at the next step boundary of whatever runs.
    int functionKey = 0;
    // Keys that start it at the menu only (e.g. "Qq"): while an analysis or a
    // typed entry runs they are ordinary keys.
    std::string_view menuLetters = {};
    // Keys without a character (arrows, Home, Page Up: their PC scan codes,
    // as the front ends deliver them after a 0 byte) that start it at the menu.
    std::string_view menuScanCodes = {};
    // Its text in the menu (rows 23 to 25) and where it stands; no text, no
    // menu entry.
    const char* menuText = nullptr;
    int menuRow = 0;
    int menuCol = 0;
    // Its line in the help page's key list; no key, no line.
    const char* helpKey = nullptr;
    const char* helpText = "";
    // What its colours on the map mean; the help page's legend shows them
    // under `legendKey` (the feature's key as printed there).
    const char* legendKey = nullptr;
    std::vector<LegendRow> legend = {};
    // Runs the feature. Returns when the interrupted work is to go on;
    // ends otherwise by throwing (see kernel/Program.h). Null for a key that
    // a front end keeps for itself (F11, full screen): listed, never run.
    void (*handler)(Program&) = nullptr;
    // A script command that runs it with an argument at the next step
    // boundary (e.g. "export" FILE); none when null.
    const char* scriptCommand = nullptr;
    void (*commandHandler)(Program&, const std::string& argument) = nullptr;
    // Its line in `quorvane --help`'s key list: the keys as the user writes
    // them, and what they do. The manual page's KEYS and README's key tables
    // list the same keys (a test holds them to it). No keys, no line: a key
    // that another's line mentions (Q beside F10).
    const char* usageKeys = nullptr;
    const char* usageText = "";
    // Hooks, each optional: once when the menu is first shown (a device
    // opened), and at every pass of the key loop (a device polled without
    // waiting).
    void (*atStart)(Program&) = nullptr;
    void (*whenIdle)(Program&) = nullptr;
};

using FeatureTable = std::span<const Feature>;

// The feature started by function key `key`, or null.
const Feature* featureForFunctionKey(FeatureTable features, int key);
// The feature a key typed at the menu starts, or null.
const Feature* featureForMenuKey(FeatureTable features, std::string_view key);

}  // namespace kernel
