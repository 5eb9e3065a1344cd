// The reflection condition over a pixel's footprint by the independent field
// table: the exact model marks a pixel when the condition is met anywhere in
// it, so a mark is checked at its centre and its four corners.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "IndependentField.h"
#include "formats/Results.h"
#include "map/MapFrame.h"
#include "map/ViewProjection.h"
#include "scatter/StationRecord.h"

namespace testsupport {

// The independent deviation sum at a pixel's centre (first) and its four
// corners, half a view step either way; empty where the table ends.
inline std::optional<std::vector<double>> independentFootprint(const map::MapFrame& frame, int x, int y,
                                                               const scatter::StationRecord& s0,
                                                               const scatter::StationRecord& s1) {
    const map::ViewPosition p = map::viewPixelToGeo(frame, x, y);
    const map::ViewPosition origin = map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop);
    const double dLon = (map::viewPixelToGeo(frame, frame.viewLeft + 1, frame.viewTop).longitude - origin.longitude) / 2;
    const double dLat = (map::viewPixelToGeo(frame, frame.viewLeft, frame.viewTop + 1).latitude - origin.latitude) / 2;
    std::vector<double> sums;
    for (const auto& [a, b] : {std::pair{0, 0}, std::pair{-1, -1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{1, 1}}) {
        const auto d = independentDeviation(p.latitude + b * dLat, p.longitude + a * dLon, s0, s1);
        if (!d) return std::nullopt;
        sums.push_back(*d);
    }
    return sums;
}

// The same on any view: the pixel's centre and its corners half a pixel
// either way, where the view shows them (a corner beyond the azimuthal rim is
// left out, as the search leaves it out); empty where the table ends or the
// centre lies off the view.
inline std::optional<std::vector<double>> independentFootprint(const map::ViewProjection& view, int x, int y,
                                                               const scatter::StationRecord& s0,
                                                               const scatter::StationRecord& s1) {
    std::vector<double> sums;
    for (const auto& [a, b] : {std::pair{0.0, 0.0}, std::pair{-0.5, -0.5}, std::pair{0.5, -0.5}, std::pair{-0.5, 0.5},
                               std::pair{0.5, 0.5}}) {
        const auto p = map::positionAtScreenPoint(view, x + a, y + b);
        if (!p && sums.empty()) return std::nullopt;
        if (!p) continue;
        const auto d = independentDeviation(p->latitude, p->longitude, s0, s1);
        if (!d) return std::nullopt;
        sums.push_back(*d);
    }
    return sums;
}

// The condition met somewhere in a footprint: a sum within `limit` degrees,
// or sums of both signs (the sum is zero in between).
inline bool meetsTheCondition(const std::vector<double>& sums, double limit) {
    const auto [low, high] = std::minmax_element(sums.begin(), sums.end());
    return (*low < 0 && *high > 0) ||
           std::any_of(sums.begin(), sums.end(), [limit](double d) { return std::fabs(d) < limit; });
}

// A mark means what it says: the deviation it carries is the independent
// model's at the mark's own position (within 0.05 degree) and below 0.75
// degree, and its class (close below 0.25) is the colour drawn on its pixel
// (`drawnColour`). Returns how far apart the two deviations are (infinite
// where the table ends, which fails).
inline double expectMarkMeansWhatItSays(const formats::ResultMark& mark, const scatter::StationRecord& s0,
                                        const scatter::StationRecord& s1, int drawnColour) {
    const std::optional<double> independent = independentDeviation(mark.at.latitude, mark.at.longitude, s0, s1);
    if (!independent) {
        ADD_FAILURE() << mark.at.latitude << ", " << mark.at.longitude << " outside the table";
        return HUGE_VAL;
    }
    EXPECT_NEAR(std::fabs(*independent), mark.deviationDeg, 0.05)
        << "mark at " << mark.at.latitude << ", " << mark.at.longitude << " (pixel " << mark.pixelX << ", "
        << mark.pixelY << ")";
    EXPECT_LT(mark.deviationDeg, 0.75f);
    EXPECT_EQ(mark.close, mark.deviationDeg < 0.25f);
    EXPECT_EQ(drawnColour, mark.close ? 4 : 1) << "pixel " << mark.pixelX << ", " << mark.pixelY;
    return std::fabs(std::fabs(*independent) - mark.deviationDeg);
}

}  // namespace testsupport
