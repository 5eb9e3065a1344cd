// Export of what the analyses drew (the result record) as GeoJSON, KML, CSV
// or a captioned PNG picture: E at the menu, then the format's letter, or
// "export FILE" in a script.
#pragma once

#include <string>

#include "kernel/Program.h"

namespace features {

// E at the menu: asks for the format by its key (formats/ExportFormats.h; Esc
// cancels) and writes the record to the picture's base name with the
// format's extension.
void exportResultsByKey(kernel::Program& program);
// E's line on the help page: "export: " and the formats' names.
const char* exportHelpLine();
// E's line in --help: "export what is drawn: G GeoJSON, ...", from the same table.
const char* exportUsageLine();

// Ctrl+S at the menu: the captioned PNG picture under the picture's base
// name, as E then P writes it.
void saveCaptionedPictureByKey(kernel::Program& program);

// Writes the record to `fileName`, the format from its extension. Says on
// row 20 what was written or why nothing was; a failure is also kept in
// state.exportFailure (a headless run then ends with status 3).
void exportResultsTo(kernel::Program& program, const std::string& fileName);
// The same, the messages naming the file as `shown`.
void exportResultsTo(kernel::Program& program, const std::string& fileName, const std::string& shown);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature resultExportEntry();  // E, and the script command export FILE
kernel::Feature captionedPictureEntry();  // Ctrl+S (0x13): the captioned PNG, as E then P

}  // namespace features
