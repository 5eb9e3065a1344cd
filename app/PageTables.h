// What the browser's page (web/page.js) takes from the program's tables when
// the program has loaded, before it starts: the named regions (map/Frames.h)
// for its map selector and address, and the export formats' MIME types
// (formats/ExportFormats.h) for the files it offers. The browser front end is
// told the files to offer in the same way (exportFileExtensions).
#pragma once

#include <string>
#include <vector>

namespace app {

// {"regions": [["world", "The whole world"], ...],
//  "fileTypes": {"geojson": "application/geo+json", ...}}: JSON text.
std::string pageTables();

// ".geojson", ".kml", ...: the files E writes, each format's own extension.
std::vector<std::string> exportFileExtensions();

}  // namespace app
