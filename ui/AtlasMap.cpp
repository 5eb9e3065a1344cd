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

}  // namespace ui
