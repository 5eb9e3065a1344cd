#include "ui/MapView.h"

#include <string>

#include "ui/Menu.h"
#include "ui/SkyView.h"
#include "ui/SpotLayerView.h"

namespace ui {

namespace {
constexpr int upperImageTop = 14;
constexpr int lowerImageTop = 229;
constexpr double markerRadiusDeg = 0.3;
// The azimuthal view draws the marker's circle 3 pixels across, whatever the radius.
constexpr double azimuthalMarkerPxPerDeg = 10.0;

// Positions (x longitude, y latitude) onto the azimuthal disc.
bool azimuthalToScreen(const void* context, double x, double y, double& px, double& py) {
    const auto at = map::screenPointOf(*static_cast<const map::ViewProjection*>(context), y, x);
    if (!at) return false;
    px = at->x;
    py = at->y;
    return true;
}
}  // namespace

void setMapView(kernel::Program& program) {
    const map::MapFrame& frame = program.state.mapFrame;
    display::Screen& screen = program.screen();
    display::setViewport(screen, frame.viewLeft, frame.viewTop, frame.viewRight, frame.viewBottom);
    if (kernel::azimuthalShown(program.state)) {
        // Lines drawn across more than a quarter of the disc would cross the
        // tear at the antipode: the analyses' steps are far shorter.
        display::setWorldWindow(screen, -180, 90, 180, -90);
        display::setWorldProjection(screen, {azimuthalToScreen, &program.state.azimuthal, azimuthalMarkerPxPerDeg,
                                             map::discOf(program.state.azimuthal).radiusX / 4});
        return;
    }
    display::setWorldWindow(screen, frame.leftLongitude, frame.topLatitude, frame.rightLongitude,
                             frame.bottomLatitude);
    // A map across 180 degrees draws every position at its copy on the map.
    if (frame.rightLongitude > 180.0f || frame.leftLongitude < -180.0f) display::setWorldPeriod(screen, 360.0);
}

void drawMap(kernel::Program& program, display::PutMode mode) {
    if (mode == display::PutMode::And && program.state.pointerShown) kernel::mouseHide(program);
    display::Screen& screen = program.screen();
    // The aurora oval stays under whatever is drawn: off before the map is
    // combined with the drawing, on again afterwards.
    const bool oval = program.sky.auroraShown;
    if (oval && mode == display::PutMode::And) removeAuroraOverlay(program);
    // The spot layer likewise; a fresh map has nothing of it under it.
    const bool spotLayer = program.spotLayer.shown;
    if (spotLayer && mode == display::PutMode::And) removeSpotLayer(program);
    if (spotLayer && mode == display::PutMode::Copy) program.spotLayer.drawn.clear();
    display::resetViewport(screen);
    display::resetWorldWindow(screen);
    const map::MapPicture& picture = program.state.mapPicture;
    display::putImage(screen, program.state.mapFrame.viewLeft, upperImageTop, picture.upperImage.bytes, mode);
    display::putImage(screen, program.state.mapFrame.viewLeft, lowerImageTop, picture.lowerImage.bytes, mode);
    if (oval) drawAuroraOverlay(program);
    setMapView(program);
    if (spotLayer) drawSpotLayer(program);
    // A fresh map: nothing of the analyses is drawn any more.
    if (mode == display::PutMode::Copy) {
        program.state.results = formats::ResultRecord{};
        program.state.drawnAtHeight = 0;
        program.state.drawnWithModel.reset();
        program.state.drawnSinceSaved = false;
        program.state.exportBaseName.clear();
    }
}

void drawMarker(kernel::Program& program, float latitude, float longitude, int colour) {
    display::Screen& screen = program.screen();
    display::drawPixel(screen, longitude, latitude, colour);
    display::drawCircle(screen, longitude, latitude, markerRadiusDeg, colour);
}

void clearPromptRows(kernel::Program& program) {
    display::Screen& screen = program.screen();
    const std::string blanks(display::textColumns, ' ');
    for (int row = 20; row <= 25; ++row) {
        display::setTextPosition(screen, row, 1);
        display::printText(screen, blanks);
    }
    if (program.state.keyboardEntry) ui::showKeyboardMark(program);
    if (program.state.liveMode) ui::showLiveMark(program);
}

}  // namespace ui
