// The direction of the magnetic field from the dip table, the field angle
// between a field line and a line of sight, and its inverse.
#pragma once

#include <optional>

#include "geodesy/GeoPoint.h"
#include "scatter/DipTable.h"

namespace scatter {

struct FieldDirection {
    float dip = 0;          // I, radians, downward from horizontal as the table gives it
    float declination = 0;  // rho, radians: azimuth of magnetic north from geographic north towards east
};

struct ScatterPoint {
    geodesy::GeoPoint ground;  // west-radian form: the point under the scatter point
    FieldDirection field;
};

// The dip (degrees) at the 0.2-degree node nearest to (lat, lon) — degrees,
// map form — of the refined cell that holds the point. Refines that cell (so
// it changes `cell`); a point outside the table is moved onto its edge.
float nearestNodeDip(float latitude, float longitude, const DipTable& table, DipCell& cell);

// lat, lon in degrees, map form (longitude EAST positive). Refines the dip
// cell of the point (so it changes `cell`).
FieldDirection fieldDirectionAt(float latitude, float longitude, const DipTable& table, DipCell& cell);

struct FieldAngle {
    float alpha = 0;       // radians, 0..pi: 90 degrees is perpendicular
    float slantRange = 0;  // km from the scatter point to the station
};
// station in west-radian form; height in km.
FieldAngle fieldAngle(geodesy::GeoPoint station, const ScatterPoint& scatterPoint, float height);

// fieldAngle in its three parts, for scans that meet each part again and
// again: the station in the frame of the ground point's meridian (the
// station and the point's longitude only), the turn onto the ground point
// (its latitude only) and the field's sines, cosines and tangent (the field
// only: both stations share them). fieldAngle is these composed, and each
// part is the very value it computes there, so a scan that keeps a part for
// a column or a row of points gets the same bits.
struct StationInMeridian {
    float x = 0, y = 0, z = 0;  // km
};
StationInMeridian stationInMeridian(geodesy::GeoPoint station, float groundLongitude);
struct GroundTurn {
    double cosC2 = 1, sinC2 = 0;
};
GroundTurn groundTurn(float groundLatitude);
struct FieldTrig {
    double cosRotation = 1, sinRotation = 0, tanDip = 0, cosDip = 1;
};
FieldTrig fieldTrig(const FieldDirection& field);
FieldAngle fieldAngle(const StationInMeridian& station, const GroundTurn& turn, const FieldTrig& trig, float height);

// The ground point (west-radian form) at slant range r (km) from the scatter
// point that sees the field line at angle alpha (radians); branch +1 on the
// magnetic-east side, -1 its mirror. Empty when there is no solution.
std::optional<geodesy::GeoPoint> groundPointForFieldAngle(const ScatterPoint& scatterPoint, float alpha, float r,
                                                          int branch, float height);

// The same solve for `count` ranges at once (at most maxRangesAtOnce), each
// result the same bits as groundPointForFieldAngle gives for its range. The
// solves are independent, so their divisions and arctangents overlap. The
// batch ends early, after the first range without a solution: a trace stops
// there. Returns how many results were written. `otherBranch`, when given,
// takes the solves of the same ranges for -branch (as many: a range has a
// solution on both branches or on neither), which share the first half of
// the work.
constexpr int maxRangesAtOnce = 8;
int groundPointsForFieldAngle(const ScatterPoint& scatterPoint, float alpha, const float* ranges, int count,
                              int branch, float height, std::optional<geodesy::GeoPoint>* results,
                              std::optional<geodesy::GeoPoint>* otherBranch = nullptr);

}  // namespace scatter
