// Feeds of their real size and of the sizes an attack sends, made in memory:
// the whole OVATION grid (65,160 points, about 1 MB, as SWPC serves it) and
// texts of up to the download cap of one value repeated. Shared by the
// feeds' tests and bench/bench_spaceweather.cpp.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// The download cap of the feeds (app/SkyFeed.cpp).
constexpr std::size_t feedCapBytes = 8u << 20;

// A nowcast of every grid point in SWPC's layout ("[0, -90, 0], ..."),
// observed 2026-05-28T00:50 for 01:35, the band between 55 and 75 N holding
// (lon * 7 + lat) % 90 percent (at most 89).
inline std::string fullOvationText() {
    std::string text = R"({"Observation Time":"2026-05-28T00:50:00Z","Forecast Time":"2026-05-28T01:35:00Z",)"
                       R"("Data Format":"[Longitude, Latitude, Aurora]","coordinates":[)";
    for (int lon = 0; lon < 360; ++lon) {
        for (int lat = -90; lat <= 90; ++lat) {
            const int p = (lat > 55 && lat < 75) ? (lon * 7 + lat) % 90 : 0;
            text += "[" + std::to_string(lon) + ", " + std::to_string(lat) + ", " + std::to_string(p) + "], ";
        }
    }
    text.resize(text.size() - 2);
    text += "]";
    text += "}";
    return text;
}

// "[" + element + "," + element ... + "]", as many elements as fit in
// `bytes` (8 MiB of "0" is `[0,0,...]`).
inline std::string repeatedList(const std::string& element, std::size_t bytes = feedCapBytes) {
    std::string text = "[";
    text.reserve(bytes);
    while (text.size() + element.size() + 1 < bytes) text += element + ",";
    text.back() = ']';
    return text;
}

}  // namespace testsupport
