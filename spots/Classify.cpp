#include "spots/Classify.h"

#include <cmath>

#include "geodesy/Constants.h"
#include "geodesy/GridSquare.h"
#include "geodesy/SphericalGeometry.h"

namespace spots {

namespace {

bool nearPole(const SquarePoint& point) { return std::fabs(point.latitudeDeg) >= auroraLatitudeDeg; }

// The guess for a spot without words; Unknown when the rule has none.
Propagation guessed(const Spot& spot, std::optional<int> kIndex) {
    if (spot.band != Band::SixMetres && spot.band != Band::TwoMetres) return Propagation::Unknown;
    const std::optional<SquarePoint> from = squarePoint(spot.spotterSquare);
    const std::optional<SquarePoint> to = squarePoint(spot.dxSquare);
    const std::optional<SpotPath> path = pathBetween(spot.spotterSquare, spot.dxSquare);
    if (!from || !to || !path) return Propagation::Unknown;
    const float distanceKm = path->distanceKm;
    if (kIndex && *kIndex >= auroraMinK && nearPole(*from) && nearPole(*to) && distanceKm <= auroraMaxDistanceKm)
        return Propagation::Aurora;
    if (spot.band == Band::SixMetres) {
        if (distanceKm < sixMetreTropoKm) return Propagation::Tropo;
        return distanceKm <= esMaxKm ? Propagation::Es : Propagation::Other;
    }
    if (distanceKm < twoMetreTropoKm) return Propagation::Tropo;
    if (distanceKm >= twoMetreEsMinKm && distanceKm <= esMaxKm) return Propagation::Es;
    return Propagation::Other;
}

}  // namespace

std::optional<SquarePoint> squarePoint(const std::string& square) {
    if (!geodesy::isGridSquare(square)) return std::nullopt;
    // A conversion of its own: a 4 or 6 character text raises no error and
    // leaves nothing for the next one.
    std::string text = square;
    geodesy::GridSquareCodes codes;
    const geodesy::GeoPoint radians = geodesy::gridSquareToGeo(text, codes, nullptr);
    return SquarePoint{static_cast<float>(radians.latitude * geodesy::radToDeg),
                       static_cast<float>(radians.longitude * geodesy::radToDeg)};
}

namespace {

SpotPath pathOf(const geodesy::GeoPoint& a, const geodesy::GeoPoint& b) {
    const geodesy::BearingDistance course = geodesy::bearingAndDistance(a.latitude, a.longitude, b.latitude, b.longitude);
    SpotPath path;
    path.distanceKm = static_cast<float>(course.distance * geodesy::earthRadiusKm);
    float bearingDeg = static_cast<float>(course.bearing * geodesy::radToDeg);
    if (bearingDeg >= 360.0f) bearingDeg = static_cast<float>(bearingDeg - 360.0);
    path.bearingDeg = bearingDeg;
    return path;
}

}  // namespace

std::optional<SpotPath> pathBetween(const std::string& from, const std::string& to) {
    if (!geodesy::isGridSquare(from) || !geodesy::isGridSquare(to)) return std::nullopt;
    std::string fromText = from, toText = to;
    geodesy::GridSquareCodes codes;
    const geodesy::GeoPoint a = geodesy::gridSquareToGeo(fromText, codes, nullptr);
    const geodesy::GeoPoint b = geodesy::gridSquareToGeo(toText, codes, nullptr);
    return pathOf(a, b);
}

std::optional<SpotPath> pathFrom(SquarePoint from, const std::string& to) {
    if (!geodesy::isGridSquare(to)) return std::nullopt;
    std::string toText = to;
    geodesy::GridSquareCodes codes;
    const geodesy::GeoPoint b = geodesy::gridSquareToGeo(toText, codes, nullptr);
    return pathOf(geodesy::radianOf({from.latitudeDeg, from.longitudeDeg}), b);
}

void classify(Spot& spot, std::optional<int> kIndex) {
    if (spot.said != Propagation::Unknown) {
        spot.propagation = spot.said;
        spot.basis = ClassBasis::Words;
        return;
    }
    spot.propagation = guessed(spot, kIndex);
    spot.basis = spot.propagation == Propagation::Unknown ? ClassBasis::None : ClassBasis::Guessed;
}

const char* propagationName(Propagation propagation) {
    switch (propagation) {
    case Propagation::Aurora: return "AU";
    case Propagation::Fai: return "FAI";
    case Propagation::Es: return "Es";
    case Propagation::Tropo: return "TR";
    case Propagation::MeteorScatter: return "MS";
    case Propagation::Other: return "other";
    case Propagation::Unknown: break;
    }
    return "-";
}

std::string className(const Spot& spot) {
    std::string name = propagationName(spot.propagation);
    if (spot.basis == ClassBasis::Guessed) name += '?';
    return name;
}

}  // namespace spots
