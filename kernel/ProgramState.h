// The single state of a run: set at start-up, read and written by every
// feature, alive until the program ends. A few settings of it are
// remembered for the next run (app/SavedState.h).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scatter/StationRecord.h"
#include "formats/Results.h"
#include "geodesy/GeoPoint.h"
#include "geodesy/GridSquare.h"
#include "map/Atlas.h"
#include "map/MapFile.h"
#include "map/Rasterise.h"
#include "map/ViewProjection.h"
#include "scatter/DipTable.h"
#include "scatter/FieldGeometry.h"
#include "scatter/FieldModel.h"
#include "scatter/ScatterGeometry.h"

namespace kernel {

struct ProgramState {
    scatter::ScatterGeometry scatterGeometry;  // height 110 km at start
    geodesy::GeoPoint userLocation;            // map form; (0, 0) = not set
    bool keyboardEntry = false;                // grid squares typed ("kybd") instead of clicked
    bool liveMode = false;                     // L: while a position is picked, the analysis follows the pointer
    bool lossShading = false;                  // G: F2 shades the expected echo loss (exact model)
    bool mousePresent = false;
    bool pointerShown = false;
    bool analysisRunning = false;              // F10 clears it to stop an analysis
    bool letterFeatureRunning = false;         // a menu letter's feature (K, M, ...) runs
    bool awaitingEntry = false;                // a feature waits for a station, scatterer, K-index or grid square
    bool entryEnded = false;                   // F10 ended that wait: the feature ends
    std::string pictureBaseName = "F-A";       // next picture export, without ".PCX"
    std::string dataFileName;                  // the data file being opened
    std::string dataFileMessage;               // why a data file ended the run (shown on the screen too)
    bool drawnSinceSaved = false;              // an analysis has drawn since F6, E or Ctrl+S last saved it
    float drawnAtHeight = 0;                   // F8 at the menu over a drawing: the height it was drawn at (0: none)
    // M at the menu over a drawing: the field model it was drawn with (none: no such drawing)
    std::optional<scatter::FieldModelKind> drawnWithModel;
    std::vector<std::string> dataFileReport;   // a missing data file: every line of its screen, uncut
    std::string pictureSaveFailure;            // why the last F6 could not save its picture; empty when it did
    float timingSeconds = 0;                   // duration of the start-up timing loop
    std::array<scatter::StationRecord, 2> stations;
    std::array<std::string, 2> stationNames = {" first ", " second "};
    std::string entryText;                     // last grid square typed or picked by F1, F3, F4, F7
    map::MapFrame mapFrame;
    map::MapPicture mapPicture;
    // The azimuthal view about a centre (V, --azimuthal) while its kind is
    // Azimuthal (its frame member gives only the view rectangle); the frame's
    // own view while it is Frame. framePicture: the frame's picture, kept
    // while the azimuthal view is shown (mapPicture holds the disc's).
    map::ViewProjection azimuthal;
    map::MapPicture framePicture;
    // The frame in whole degrees, and the start's frame, picture and field
    // model, to which Home goes back after zoom and pan.
    map::MapRect mapRect;
    map::MapRect startRect;
    map::MapFrame startFrame;
    bool mapFromAtlas = false;    // the map shown was made from the atlas (else read from a map file)
    bool startFromAtlas = false;
    map::MapPicture startPicture;
    scatter::FieldModelKind startFieldModel = scatter::FieldModelKind::Table;
    bool startFieldModelShown = false;
    // The world atlas, read at start for a frame made from it, else on the
    // first zoom or pan.
    std::shared_ptr<const map::Atlas> atlas;
    scatter::DipTable dipTable;
    scatter::DipCell dipCell;
    scatter::ScatterPoint scatterPoint;
    geodesy::GridSquareCodes gridSquareCodes;  // the codes table of the grid-square conversion
    // Where the field directions come from: the dip table (the default) or
    // WMM2025 at fieldEpoch (decimal year). fieldModelShown: the model's
    // label is on the screen (always in exact mode; in table mode once the
    // user has switched models).
    scatter::FieldModelKind fieldModel = scatter::FieldModelKind::Table;
    double fieldEpoch = scatter::firstEpoch;
    bool fieldModelShown = false;
    // What the analyses drew since the map was last drawn afresh (for export).
    formats::ResultRecord results;
    std::string exportFailure;                 // why the last export wrote no file; empty when it did
    std::string exportBaseName;                // E's and Ctrl+S's file name: what the last analysis drew ("EN61MMloci")
    std::string mapSaveFailure;                // why a map W or savemap was asked to save was not saved
};

// Whether the azimuthal view is shown.
inline bool azimuthalShown(const ProgramState& state) { return state.azimuthal.kind == map::ViewKind::Azimuthal; }
// The view shown: the azimuthal one, or the frame's.
inline map::ViewProjection viewOf(const ProgramState& state) {
    return azimuthalShown(state) ? state.azimuthal : map::frameProjection(state.mapFrame);
}

}  // namespace kernel
