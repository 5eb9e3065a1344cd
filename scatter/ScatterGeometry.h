// The scattering layer's height and the quantities derived from it.
#pragma once

namespace scatter {

struct ScatterGeometry {
    float height = 110;            // km above the ground: 90, 100, 110 or 120
    float horizonAngle = 0;        // radians at the Earth's centre, station to the point under a horizon scatter point
    float maxPathLength = 0;       // km, 12730 x horizonAngle
    float horizonSlantRange = 0;   // km, station to a scatter point on its horizon
};

// Recomputes the three derived fields from `height`.
void updateScatterGeometry(ScatterGeometry& geometry);

}  // namespace scatter
