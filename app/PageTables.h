// What the browser's page (web/page.js) takes from the program's tables when
// the program has loaded, before it starts: the named regions (map/Frames.h)
// for its map selector and address, the export formats' MIME types
// (formats/ExportFormats.h) for the files it offers, and its on-screen keys,
// one a feature of the feature table (app/FeatureTable.h) that the browser
// passes on. The browser front end is told the files to offer in the same
// way (exportFileExtensions).
#pragma once

#include <string>
#include <vector>

namespace app {

// {"regions": [["world", "The whole world"], ...],
//  "fileTypes": {"geojson": "application/geo+json", ...},
//  "keys": [["F1", "F1", "isoflection loci around a scatterer"], ["k", "K", ...],
//           ["ArrowUp", "↑", ...], ..., ["Escape", "Esc", ...], ["Enter", "Enter", ...]]}:
// JSON text. A key is the browser's name for it (KeyboardEvent.key), its
// label and what it does.
std::string pageTables();

struct OnScreenKey {
    std::string key;    // KeyboardEvent.key: "F1", "k", "+", "ArrowUp", "Home"
    std::string label;  // "F1", "K", "+", "↑", "Home" (UTF-8)
    std::string title;  // what it does
};

// The page's on-screen keys: for each feature of the feature table in its
// order, the first of its keys that the browser passes on (a function key,
// else its first menu letter, in lower case, else its first key without a
// character), then
// Esc and Enter, which answer the program's prompts and picks.
std::vector<OnScreenKey> onScreenKeys();

// ".geojson", ".kml", ...: the files E writes, each format's own extension.
std::vector<std::string> exportFileExtensions();

}  // namespace app
