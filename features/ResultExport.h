// Export of what the analyses drew (the result record) as GeoJSON, KML, CSV
// or a captioned PNG picture: E at the menu, then the format's letter, or
// "export FILE" in a script. While the spot layer is shown its spots go into
// the GeoJSON, KML and CSV files too; spots shown count as something drawn.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "kernel/Program.h"

namespace features {

// E at the menu: asks for the format by its key (formats/ExportFormats.h; Esc
// cancels) and writes the record under the name of what was drawn
// (nameExports) with the format's extension, "-2", "-3", ... added when a
// file of that name exists: an earlier export is never replaced.
void exportResultsByKey(kernel::Program& program);
// E's line on the help page: "export: " and the formats' names.
const char* exportHelpLine();
// E's line in --help: "export what is drawn: G GeoJSON, ...", from the same table.
const char* exportUsageLine();

// Ctrl+S at the menu: the captioned PNG picture, named as E then P names it.
void saveCaptionedPictureByKey(kernel::Program& program);

// Names what E and Ctrl+S write after an analysis has drawn: `parts` (grid
// squares, blanks dropped, and what was drawn) one after the other, as F6
// names its pictures: "EN61MMloci" (F1), "FN31EM79" (F2), "FN31PRau" (F3),
// "FN31PRauK5" (F4).
void nameExports(kernel::ProgramState& state, std::initializer_list<std::string_view> parts);

// Writes the record to `fileName`, the format from its extension. Says on
// row 20 what was written or why nothing was; a failure is also kept in
// state.exportFailure (a headless run then ends with status 3). A file
// written counts as the drawing saved (Q does not ask).
void exportResultsTo(kernel::Program& program, const std::string& fileName);
// The same, the messages naming the file as `shown`.
void exportResultsTo(kernel::Program& program, const std::string& fileName, const std::string& shown);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature resultExportEntry();  // E, and the script command export FILE
kernel::Feature captionedPictureEntry();  // Ctrl+S (0x13): the captioned PNG, as E then P

}  // namespace features
