#include "features/SpotLayer.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/MapView.h"
#include "ui/SkyView.h"
#include "ui/SpotLayerView.h"

namespace features {

namespace {

void redraw(kernel::Program& program) {
    const bool pointer = program.state.pointerShown;
    if (pointer) kernel::mouseHide(program);
    ui::removeSpotLayer(program);
    ui::drawSpotLayer(program);
    ui::printSpotLegend(program);
    if (pointer) kernel::mouseShow(program);
    program.spotLayer.redraw = false;
}

}  // namespace

void refreshSpotLayer(kernel::Program& program) {
    kernel::SpotLayer& layer = program.spotLayer;
    // Kept while the layer is off too: on, it shows the spots of its window.
    const long heardBefore = layer.heardTaken;
    kernel::takeNewSpots(layer, program.spots);
    if (!layer.shown) return;
    if (layer.heardTaken != heardBefore) layer.heardAsked = -1;
    const std::string under = ui::spotPlacingConditions(program);
    if (!layer.placer || under != layer.placedUnder) {
        layer.placer.reset();  // its worker ends with it
        layer.placed.clear();
        layer.pixelsOf.clear();
        layer.placedUnder = under;
        layer.heardAsked = -1;
        layer.placer = kernel::startSpotPlacer(ui::spotPlaceOptions(program), program.state.dipTable, !layer.waitForPlacing);
        layer.redraw = true;
    }
    const spaceweather::UnixSeconds now = kernel::skyNow(program.sky);
    const long minute = static_cast<long>(now / 60);
    if (layer.heardAsked != layer.heardTaken || minute != layer.minuteDrawn) {
        // The spots of the window, newest first, each key once; the
        // placements of spots gone from it are let go.
        std::vector<std::pair<std::string, spots::Spot>> jobs;
        std::set<std::string> inWindow;
        for (const spots::Spot& spot : layer.spots) {
            const long age = kernel::spotAgeMinutes(spot, now);
            if (age < 0 || age >= layer.ageMinutes) continue;
            std::string key = kernel::spotLayerKey(spot);
            if (!inWindow.insert(key).second) continue;
            if (layer.placed.count(key) == 0) jobs.emplace_back(std::move(key), spot);
        }
        for (auto it = layer.placed.begin(); it != layer.placed.end();)
            it = inWindow.count(it->first) != 0 ? std::next(it) : layer.placed.erase(it);
        for (auto it = layer.pixelsOf.begin(); it != layer.pixelsOf.end();)
            it = inWindow.count(it->first) != 0 ? std::next(it) : layer.pixelsOf.erase(it);
        kernel::askPlacements(*layer.placer, std::move(jobs));
        layer.heardAsked = layer.heardTaken;
        layer.redraw = true;
    }
    // Without a worker (a script's run, a page) the placing is done here.
    if (layer.waitForPlacing || !layer.placer->worker.joinable()) kernel::placeWaitingNow(*layer.placer);
    for (auto& [key, placed] : kernel::takePlacements(*layer.placer)) {
        layer.placed[key] = std::move(placed);
        layer.pixelsOf.erase(key);
        layer.redraw = true;
    }
    if (layer.redraw) redraw(program);
}

void toggleSpotLayer(kernel::Program& program) {
    kernel::SpotLayer& layer = program.spotLayer;
    if (layer.shown) {
        const bool pointer = program.state.pointerShown;
        if (pointer) kernel::mouseHide(program);
        ui::removeSpotLayer(program);
        if (pointer) kernel::mouseShow(program);
        layer.shown = false;
        layer.placer.reset();
        layer.placed.clear();
        kernel::forgetSpotLayerPixels(layer);
        ui::clearSpotLegend(program);
        return;
    }
    if (!program.spots.mailbox) {
        program.platform.beep();
        ui::printOnStatusRow(program, "No spot source (--spots, --cluster, ...).", ui::skyFailureColour);
        return;
    }
    layer.shown = true;
    layer.redraw = true;
    refreshSpotLayer(program);
    ui::setMapView(program);
}

kernel::Feature spotLayerEntry() {
    return {
        .menuLetters = "Oo",
        // Not on the help page, which is full: the legend stands on rows
        // 21 and 22 while the layer is shown; --help, README and the
        // manual page name the key.
        .handler = toggleSpotLayer,
        .usageKeys = "O",
        .usageText = "the spot layer on the map and off: each spot of the last --spot-age minutes as its scatter (AU region, FAI marks, Es MUF), fading with age",
        .whenIdle = refreshSpotLayer,
    };
}

}  // namespace features
