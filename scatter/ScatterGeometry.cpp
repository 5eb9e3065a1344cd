#include "scatter/ScatterGeometry.h"

#include <cmath>

#include "geodesy/SphericalGeometry.h"
#include "scatter/Constants.h"

namespace scatter {

void updateScatterGeometry(ScatterGeometry& geometry) {
    const double h = geometry.height;

    // The sine of the angle at the scatter point between the Earth's centre
    // and a station that sees it on the horizon.
    const float x = static_cast<float>(earthRadiusKm / (h + earthRadiusKm));
    const float a = geodesy::arcsin(x);
    const float theta = static_cast<float>(halfPi - a);

    geometry.horizonAngle = theta;
    geometry.maxPathLength = static_cast<float>(static_cast<double>(theta) * twiceEarthRadiusKm);
    // Law of cosines in the triangle Earth's centre, station, scatter point.
    geometry.horizonSlantRange = static_cast<float>(
        std::sqrt((h + earthRadiusKm) * (h + earthRadiusKm) + earthRadiusSquared -
                  (h * twiceEarthRadiusKm + twiceEarthRadiusSquared) * std::cos(static_cast<double>(theta))));
}

}  // namespace scatter
