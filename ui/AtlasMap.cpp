#include "ui/AtlasMap.h"

#include "kernel/DataFiles.h"
#include "map/Frames.h"
#include "map/MapEncode.h"
#include "ui/MapView.h"

namespace ui {

bool ensureAtlas(kernel::Program& program, std::string& error) {
    kernel::ProgramState& state = program.state;
    if (state.atlas) return true;
    const std::string path = kernel::findDataFile(program.platform.dataFolders, map::atlasFileName);
    auto atlas = std::make_shared<map::Atlas>();
    if (!map::readAtlasFile(path.empty() ? std::string(map::atlasFileName) : path, *atlas, error)) return false;
    state.atlas = std::move(atlas);
    return true;
}

bool dipTableCoversFrame(const map::MapRect& rect) {
    return rect.bottom >= 10 && rect.top <= 65 && rect.left >= -135 && rect.right <= -55;
}

void useAtlasFrame(kernel::Program& program, const map::MapRect& rect) {
    kernel::ProgramState& state = program.state;
    state.mapRect = rect;
    state.mapFromAtlas = true;
    state.mapFrame = map::frameOfRect(rect);
    state.mapPicture = map::pictureOfRaster(map::renderMap(*state.atlas, rect));
    if (!program.fieldRequest.kindGiven) {
        state.fieldModel =
            dipTableCoversFrame(rect) ? scatter::FieldModelKind::Table : scatter::FieldModelKind::Exact;
        state.fieldModelShown = state.fieldModelShown || state.fieldModel == scatter::FieldModelKind::Exact;
    }
    setMapView(program);
}

bool useAzimuthalView(kernel::Program& program, double latitudeDeg, double longitudeDeg, double radiusKm,
                      std::string& error) {
    kernel::ProgramState& state = program.state;
    if (!ensureAtlas(program, error)) return false;
    if (!kernel::azimuthalShown(state)) state.framePicture = state.mapPicture;
    state.azimuthal = map::azimuthalProjection(state.mapFrame, latitudeDeg, longitudeDeg, radiusKm);
    state.mapPicture = map::pictureOfRaster(map::renderAzimuthal(*state.atlas, state.azimuthal));
    if (!program.fieldRequest.kindGiven) {
        state.fieldModel = scatter::FieldModelKind::Exact;
        state.fieldModelShown = true;
    }
    setMapView(program);
    return true;
}

void leaveAzimuthalView(kernel::Program& program) {
    kernel::ProgramState& state = program.state;
    if (!kernel::azimuthalShown(state)) return;
    state.azimuthal.kind = map::ViewKind::Frame;
    state.mapPicture = state.framePicture;
    state.framePicture = map::MapPicture{};
    if (state.mapFromAtlas && !program.fieldRequest.kindGiven)
        state.fieldModel =
            dipTableCoversFrame(state.mapRect) ? scatter::FieldModelKind::Table : scatter::FieldModelKind::Exact;
    setMapView(program);
}

}  // namespace ui
