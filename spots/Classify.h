// The class of a spot: AU, FAI, Es, tropo, meteor scatter or other.
//
// The report's own words decide first (the comment, or a log's PROP_MODE).
// A 6 m or 2 m spot without words, with both squares known, is guessed from
// its distance d and the K-index K (the rule README states):
//   both ends at 50 degrees of latitude or more (north or south), d up to
//   2000 km and K >= 5                               -> aurora
//   6 m: d < 500 km -> tropo; 500 <= d <= 2300 km -> Es; beyond -> other
//   2 m: d < 800 km -> tropo; 1300 <= d <= 2300 km -> Es; else other
// Every other spot without words stays unknown.
#pragma once

#include <optional>
#include <string>

#include "spots/Spot.h"

namespace spots {

constexpr float auroraLatitudeDeg = 50.0f;
constexpr float auroraMaxDistanceKm = 2000.0f;
constexpr int auroraMinK = 5;
constexpr float sixMetreTropoKm = 500.0f;
constexpr float twoMetreTropoKm = 800.0f;
constexpr float twoMetreEsMinKm = 1300.0f;
constexpr float esMaxKm = 2300.0f;

// Sets spot.propagation and spot.basis. kIndex: the present K-index, when
// one is known (without it no spot is guessed to be aurora).
void classify(Spot& spot, std::optional<int> kIndex);

struct SquarePoint {
    float latitudeDeg = 0;
    float longitudeDeg = 0;
};
// A square's position (map form: degrees, latitude north, longitude east) as
// the program's grid-square conversion gives it; nothing for a text that is
// not a square.
std::optional<SquarePoint> squarePoint(const std::string& square);

// Distance and initial course from square `from` to square `to` over the
// great circle (the program's sphere); nothing unless both are squares.
std::optional<SpotPath> pathBetween(const std::string& from, const std::string& to);

// Distance and initial course from a position (map form: degrees, latitude
// north, longitude east) to square `to`; nothing unless `to` is a square.
std::optional<SpotPath> pathFrom(SquarePoint from, const std::string& to);

// "AU", "FAI", "Es", "TR", "MS", "other", "-"; a guessed class ends in '?'.
std::string className(const Spot& spot);
// The name of a propagation alone ("AU", "FAI", "Es", "TR", "MS", "other", "-").
const char* propagationName(Propagation propagation);

}  // namespace spots
