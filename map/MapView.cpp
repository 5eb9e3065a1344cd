#include "map/MapView.h"

#include <string>

#include "shell/Menu.h"

namespace map {

namespace {
constexpr int upperImageTop = 14;
constexpr int lowerImageTop = 229;
constexpr double markerRadiusDeg = 0.3;
}  // namespace

void setMapView(shell::Program& program) {
    const MapFrame& frame = program.state.mapFrame;
    platform::Screen& screen = program.screen();
    platform::setViewport(screen, frame.viewLeft, frame.viewTop, frame.viewRight, frame.viewBottom);
    platform::setWorldWindow(screen, frame.leftLongitude, frame.topLatitude, frame.rightLongitude,
                             frame.bottomLatitude);
}

void drawMap(shell::Program& program, platform::PutMode mode) {
    if (mode == platform::PutMode::And && program.state.pointerShown) shell::mouseHide(program);
    platform::Screen& screen = program.screen();
    platform::resetViewport(screen);
    platform::resetWorldWindow(screen);
    const MapPicture& picture = program.state.mapPicture;
    platform::putImage(screen, program.state.mapFrame.viewLeft, upperImageTop, picture.upperImage.bytes, mode);
    platform::putImage(screen, program.state.mapFrame.viewLeft, lowerImageTop, picture.lowerImage.bytes, mode);
    setMapView(program);
}

void drawMarker(shell::Program& program, float latitude, float longitude, int colour) {
    platform::Screen& screen = program.screen();
    platform::drawPixel(screen, longitude, latitude, colour);
    platform::drawCircle(screen, longitude, latitude, markerRadiusDeg, colour);
}

void clearPromptRows(shell::Program& program) {
    platform::Screen& screen = program.screen();
    const std::string blanks(platform::textColumns, ' ');
    for (int row = 20; row <= 25; ++row) {
        platform::setTextPosition(screen, row, 1);
        platform::printText(screen, blanks);
    }
    if (program.state.keyboardEntry) shell::showKeyboardMark(program);
}

void clearMap(shell::Program& program) {
    shell::ProgramState& state = program.state;
    if (state.pointerShown && state.mousePresent) shell::mouseHide(program);
    clearPromptRows(program);
    state.pictureBaseName = "F-A";
    drawMap(program, platform::PutMode::Copy);
    if (state.userLocation.latitude != 0) {
        drawMarker(program, state.userLocation.latitude, state.userLocation.longitude, 15);
    }
    shell::drawMainMenu(program);
    shell::returnToMenu();
}

}  // namespace map
