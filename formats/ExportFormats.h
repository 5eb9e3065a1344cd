// The formats what the analyses drew (the result record) is exported in:
// one row each, read by E at the menu, "export FILE" in a script, the
// browser front end (which files it offers) and the page (their MIME types).
// A new format is its encoder and one row of the table in ExportFormats.cpp.
#pragma once

#include <span>
#include <string>

#include "formats/Results.h"

namespace formats {

struct ExportFormat {
    const char* extension;       // "geojson": lower case, without the dot; the file E writes
    const char* otherExtension;  // another extension read as this format ("json"), or nullptr
    char key;                    // the letter after E (upper case; either case is taken)
    const char* name;            // "GeoJSON": E's help line
    const char* label;           // "GeoJSON": E's prompt
    const char* mimeType;        // what the page offers the download as
    // The file's bytes; nullptr for the captioned picture, which is drawn
    // from the screen (formats/ResultPicture.h) and written by the handler.
    std::string (*encode)(const ResultRecord& record);
};

std::span<const ExportFormat> exportFormats();

// The format named by a file's extension (any case), or null.
const ExportFormat* exportFormatOf(const std::string& fileName);
// The format of a key pressed after E (either case), or null.
const ExportFormat* exportFormatOfKey(char key);

}  // namespace formats
