// The constants of the field-aligned scatter model, each exactly as the
// program holds it. Literals without a stated precision are singles (they are
// written with an f); the few double constants are named as such. Results
// depend on that choice in their last bits, so every step names the constant
// it uses from here.
#pragma once

#include "geodesy/Constants.h"

namespace scatter {

// The spherical Earth, km: R, 2R, R squared and 2R squared. All four are exact
// in single precision.
constexpr float earthRadiusKm = 6365.0f;
constexpr float twiceEarthRadiusKm = 12730.0f;
constexpr float earthRadiusSquared = 40513224.0f;
constexpr float twiceEarthRadiusSquared = 81026448.0f;

// pi/2 held in double (1.57079632675), used by the height geometry, the
// field direction and the field angle.
constexpr double halfPi = geodesy::halfPiDouble;
// Degrees and radians. Three pairs are in use, each for its own computations,
// and results depend on which one a step names:
//  - the geodesy's doubles, the truncated pi/180 (0.0174532925194444) and
//    57.29577951 (geodesy/Constants.h): positions, loci, the AU sweep, the
//    angles of a clicked scatterer;
//  - the single 57.29578 (57.295780181884766): the area search's edges and
//    deviation sum;
//  - pi/180 and 180/pi to full double precision: the exact field model (WMM)
//    and the exact area search.
constexpr double degToRad = geodesy::degToRad;
constexpr double radToDeg = geodesy::radToDeg;
constexpr float radToDegSingle = 57.29578f;
constexpr double exactPi = 3.14159265358979323846;
constexpr double exactDegToRad = exactPi / 180;
constexpr double exactRadToDeg = 180 / exactPi;
// A right angle in degrees, single (the area search's 90 - alpha terms).
constexpr float rightAngleDegrees = 90.0f;

// The dip table stores dip in 1/300 degree; readers divide at reading.
constexpr float dipUnitsPerDegree = 300.0f;

// latitudeOfDip: whole-degree coarse steps from the table's first row to the
// last row that has a row north of it, then fine steps of 0.01 degree over at
// most 0.99 degree past the coarse latitude. Both fine constants are singles,
// and the latitude is accumulated in single precision.
constexpr int dipSearchFirstLatitude = 10;
constexpr int dipSearchLastLatitude = 64;
constexpr float dipSearchFineStep = 0.01f;
constexpr float dipSearchFineSpan = 0.99f;
// The error the fine search starts from: larger than any dip difference.
constexpr float dipSearchInitialError = 90.0f;

// refineDipCell: nodes 0.2 degree apart (5 per degree), edges interpolated
// with the single 0.2, relaxation stopped when S(3, 3) moves by at most
// 0.001 degree in a sweep.
constexpr int nodesPerDegree = 5;
constexpr float nodeSpacing = 0.2f;
constexpr float relaxationTolerance = 0.001f;
// A cap on the relaxation sweeps. Real table data converges in a few dozen
// sweeps from any start; the cap only ends a relaxation that cannot converge
// (a NaN or an infinity in the nodes).
constexpr int maxRelaxationSweeps = 10000;

// fieldDirectionAt samples the iso-dip line 0.1 degree of longitude (single)
// either side of the whole degree nearest to the point.
constexpr float isoDipSampleOffset = 0.1f;

}  // namespace scatter
