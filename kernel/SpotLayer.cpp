#include "kernel/SpotLayer.h"

#include "kernel/SpotBoard.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace kernel {

long spotAgeMinutes(const spots::Spot& spot, spaceweather::UnixSeconds now) {
    if (spot.minuteOfDay < 0) return 0;
    int year = 0, month = 0, day = 0;
    if (spot.date.size() == 8 && std::sscanf(spot.date.c_str(), "%4d%2d%2d", &year, &month, &day) == 3) {
        const std::int64_t at = spaceweather::daysFromCivil(year, month, day) * 86400 + spot.minuteOfDay * 60;
        return static_cast<long>((now - at) / 60);
    }
    const long nowMinute = static_cast<long>(((now % 86400) + 86400) % 86400 / 60);
    return (nowMinute - spot.minuteOfDay + 1440) % 1440;
}

std::string spotLayerKey(const spots::Spot& spot) {
    std::string key = std::to_string(static_cast<int>(spot.propagation)) + "|" + spot.spotterSquare + "|" + spot.dxSquare;
    if (spot.headingDeg) key += "|" + std::to_string(static_cast<int>(*spot.headingDeg));
    return key;
}

std::vector<ShownSpot> shownSpots(const SpotLayer& layer, spaceweather::UnixSeconds now) {
    std::vector<ShownSpot> shown;
    std::unordered_set<std::string_view> seen;
    for (const spots::Spot& spot : layer.spots) {
        const long age = spotAgeMinutes(spot, now);
        if (age < 0 || age >= layer.ageMinutes) continue;
        const auto found = layer.placed.find(spotLayerKey(spot));
        if (found == layer.placed.end() || !seen.insert(found->first).second) continue;
        shown.push_back({&found->first, &spot, found->second, age});
    }
    return shown;
}

void takeNewSpots(SpotLayer& layer, const SpotBoard& board) {
    const long fresh = board.heard - layer.heardTaken;
    layer.heardTaken = board.heard;
    if (fresh <= 0) return;
    // The board holds them newest first: the oldest of the new ones go in first.
    std::size_t count = std::min(static_cast<std::size_t>(fresh), board.recent.size());
    while (count-- > 0) {
        layer.spots.push_front(board.recent[count]);
        if (layer.spots.size() > spotLayerKept) layer.spots.pop_back();
    }
}

void forgetSpotLayerPixels(SpotLayer& layer) {
    layer.pixelsOf.clear();
    layer.pixelsUnder.clear();
    layer.densityOf.clear();
    layer.density = {};
    layer.densityCellOfPixel.clear();
    layer.densityCellsMapped = false;
    layer.densityPixels.clear();
}

namespace {

// One job placed: the job taken under the lock, placed outside it.
bool placeOne(SpotPlacer& placer, std::unique_lock<std::mutex>& lock) {
    if (placer.jobs.empty()) return false;
    auto job = std::move(placer.jobs.front());
    placer.jobs.pop_front();
    lock.unlock();
    auto placed = std::make_shared<const spotgeo::PlacedSpot>(spotgeo::placeSpot(job.second, placer.options));
    lock.lock();
    placer.done.emplace_back(std::move(job.first), std::move(placed));
    return true;
}

}  // namespace

SpotPlacer::~SpotPlacer() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        jobs.clear();
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
}

std::unique_ptr<SpotPlacer> startSpotPlacer(const spotgeo::PlaceOptions& options, const scatter::DipTable& table,
                                            bool worker) {
    auto placer = std::make_unique<SpotPlacer>();
    placer->table = table;
    placer->options = options;
    if (options.faiModel.kind == scatter::FieldModelKind::Table)
        placer->options.faiModel = scatter::tableFieldModel(placer->table, placer->cell);
#ifdef __EMSCRIPTEN__
    // A page has no threads: the key loop places (placeWaitingNow).
    worker = false;
#endif
    if (!worker) return placer;
    SpotPlacer* self = placer.get();
    placer->worker = std::thread([self] {
        std::unique_lock<std::mutex> lock(self->mutex);
        while (!self->stop) {
            if (!placeOne(*self, lock)) self->wake.wait(lock, [self] { return self->stop || !self->jobs.empty(); });
        }
    });
    return placer;
}

void askPlacements(SpotPlacer& placer, std::vector<std::pair<std::string, spots::Spot>> jobs) {
    {
        const std::lock_guard<std::mutex> lock(placer.mutex);
        placer.jobs.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
    }
    placer.wake.notify_all();
}

std::vector<std::pair<std::string, std::shared_ptr<const spotgeo::PlacedSpot>>> takePlacements(SpotPlacer& placer) {
    const std::lock_guard<std::mutex> lock(placer.mutex);
    return std::exchange(placer.done, {});
}

void placeWaitingNow(SpotPlacer& placer) {
    std::unique_lock<std::mutex> lock(placer.mutex);
    while (placeOne(placer, lock)) {
    }
}

}  // namespace kernel
