#include "scatter/FieldGeometry.h"

#include <cmath>

#include "geodesy/SphericalGeometry.h"
#include "scatter/Constants.h"

namespace scatter {

namespace {

// v moved into [lo, hi]; a NaN goes to lo.
float clampInto(float v, float lo, float hi) {
    if (!(v >= lo)) {
        return lo;
    }
    return v > hi ? hi : v;
}

float toRadians(float degrees) {
    return static_cast<float>(static_cast<double>(degrees) * degToRad);
}

// The cell index (0..last) and node (0..5) of a coordinate already inside the
// table's extent [first, first + last + 1]. The far edge itself belongs to the
// last cell as its node 5, so the node is the point the coordinate names.
void cellAndNode(float v, int first, int last, int& cellIndex, int& node) {
    const double whole = std::floor(static_cast<double>(v));
    cellIndex = static_cast<int>(whole) - first;
    // Rounded to nearest, exact halves to even (the default rounding mode).
    node = static_cast<int>(std::nearbyint(nodesPerDegree * (static_cast<double>(v) - whole)));
    if (cellIndex > last) {
        cellIndex = last;
        node = nodesPerDegree;
    }
}

// The sines, cosines and tangents groundPointForFieldAngle takes of its
// scatter point and angle. A trace solves for hundreds of ranges with the
// same scatter point and angle: the last set is kept and used again while
// they stay the same (compared bit for bit, so the values are exactly those
// a fresh computation gives; a NaN never matches and is computed afresh).
struct ConeTrig {
    float groundLatitude = 0, dip = 0, declination = 0, alpha = 0;
    bool valid = false;
    double cosC = 0, sinC = 0, cosAlphaOverCosDip = 0, tanDip = 0, cosRotation = 0, sinRotation = 0;
};

bool sameBits(float a, float b) { return a == b && std::signbit(a) == std::signbit(b); }

const ConeTrig& coneTrig(const ScatterPoint& scatterPoint, float alpha) {
    thread_local ConeTrig kept;
    if (kept.valid && sameBits(kept.groundLatitude, scatterPoint.ground.latitude) &&
        sameBits(kept.dip, scatterPoint.field.dip) && sameBits(kept.declination, scatterPoint.field.declination) &&
        sameBits(kept.alpha, alpha)) {
        return kept;
    }
    kept.groundLatitude = scatterPoint.ground.latitude;
    kept.dip = scatterPoint.field.dip;
    kept.declination = scatterPoint.field.declination;
    kept.alpha = alpha;
    const double rotation = scatterPoint.field.declination;
    const double dip = scatterPoint.field.dip;
    const float c = static_cast<float>(halfPi - scatterPoint.ground.latitude);
    kept.cosC = std::cos(static_cast<double>(c));
    kept.sinC = std::sin(static_cast<double>(c));
    kept.cosAlphaOverCosDip = std::cos(static_cast<double>(alpha)) / std::cos(dip);
    kept.tanDip = std::tan(dip);
    kept.cosRotation = std::cos(rotation);
    kept.sinRotation = std::sin(rotation);
    kept.valid = true;
    return kept;
}

}  // namespace

float nearestNodeDip(float latitude, float longitude, const DipTable& table, DipCell& cell) {
    // A point outside the table is moved onto its nearest edge; inside it
    // nothing changes. (The analyses that must refuse such points test the
    // extent themselves.)
    const float lat = clampInto(latitude, 10.0f, 10.0f + (dipRows - 1));
    const float west = clampInto(-longitude, 55.0f, 55.0f + (dipColumns - 1));
    int j = 0;
    int a = 0;
    int i = 0;
    int b = 0;
    cellAndNode(west, 55, dipColumns - 2, j, a);
    cellAndNode(lat, 10, dipRows - 2, i, b);
    refineDipCell(table, j, i, cell);
    return cell.S(a, b);
}

FieldDirection fieldDirectionAt(float latitude, float longitude, const DipTable& table, DipCell& cell) {
    const float dip = nearestNodeDip(latitude, longitude, table, cell);
    // The sample meridians belong to the point as moved onto the table.
    const float lon = -clampInto(-longitude, 55.0f, 55.0f + (dipColumns - 1));

    // The iso-dip line of that dip, sampled on the meridians 0.1 degree either
    // side of the whole degree nearest to the point. A latitude the search
    // does not find stays 0; the bearing is then meaningless but finite.
    const double wholeLon = std::nearbyint(static_cast<double>(lon));
    const float lonA = static_cast<float>(wholeLon - isoDipSampleOffset);
    const float lonB = static_cast<float>(wholeLon + isoDipSampleOffset);
    const float latA = latitudeOfDip(table, -lonA, dip, 0.0f).latitude;
    const float latB = latitudeOfDip(table, -lonB, dip, 0.0f).latitude;

    const geodesy::BearingDistance course =
        geodesy::bearingAndDistance(toRadians(latA), toRadians(lonA), toRadians(latB), toRadians(lonB));

    FieldDirection field;
    field.declination = static_cast<float>(static_cast<double>(course.bearing) - halfPi);
    field.dip = toRadians(dip);
    return field;
}

StationInMeridian stationInMeridian(geodesy::GeoPoint station, float groundLongitude) {
    // Station from the Earth's centre: z to the north pole, x in the meridian
    // of the sub-scatter point.
    const float d = static_cast<float>(static_cast<double>(groundLongitude) - station.longitude);
    const float c = static_cast<float>(halfPi - station.latitude);
    const double sinC = std::sin(static_cast<double>(c));
    StationInMeridian out;
    out.x = static_cast<float>(std::cos(static_cast<double>(d)) * sinC * earthRadiusKm);
    out.y = static_cast<float>(std::sin(static_cast<double>(d)) * sinC * earthRadiusKm);
    out.z = static_cast<float>(std::cos(static_cast<double>(c)) * earthRadiusKm);
    return out;
}

GroundTurn groundTurn(float groundLatitude) {
    const float c2 = static_cast<float>(halfPi - groundLatitude);
    return {std::cos(static_cast<double>(c2)), std::sin(static_cast<double>(c2))};
}

FieldTrig fieldTrig(const FieldDirection& field) {
    const double rotation = field.declination;
    const double dip = field.dip;
    return {std::cos(rotation), std::sin(rotation), std::tan(dip), std::cos(dip)};
}

FieldAngle fieldAngle(const StationInMeridian& station, const GroundTurn& turn, const FieldTrig& trig, float height) {
    const double h = height;
    const float x = station.x, y = station.y, z = station.z;

    // Sub-scatter point turned onto the z axis: X south, Y east, Z up there.
    const float bigX = static_cast<float>(turn.cosC2 * x - turn.sinC2 * z);
    const float bigY = y;
    const float bigZ = static_cast<float>(turn.sinC2 * x + turn.cosC2 * z);

    // Turned about the vertical by the declination: magnetic south, magnetic east.
    const float south = static_cast<float>(trig.cosRotation * bigX - trig.sinRotation * bigY);
    const float east = static_cast<float>(trig.sinRotation * bigX + trig.cosRotation * bigY);

    const float dz = static_cast<float>(bigZ - (h + earthRadiusKm));
    const float r = static_cast<float>(std::sqrt(static_cast<double>(south) * south + static_cast<double>(east) * east +
                                                 static_cast<double>(dz) * dz));

    // Unit vector from the scatter point to the station. r is at least the
    // height above the ground; only a height of 0 with the station right
    // under the scatter point gives r = 0, and then the direction is taken as
    // none (t = 0, a right angle) instead of dividing by zero.
    float ux = 0.0f;
    float uz = 0.0f;
    if (r != 0.0f) {
        ux = static_cast<float>(static_cast<double>(south) / r);
        uz = static_cast<float>(static_cast<double>(dz) / r);
    }

    // Cosine of the angle to the field line (cos I towards magnetic south,
    // sin I upwards), in the form with tan I.
    const float t = static_cast<float>((trig.tanDip * uz + ux) * trig.cosDip);
    return FieldAngle{geodesy::arccos(t), r};
}

FieldAngle fieldAngle(geodesy::GeoPoint station, const ScatterPoint& scatterPoint, float height) {
    return fieldAngle(stationInMeridian(station, scatterPoint.ground.longitude),
                      groundTurn(scatterPoint.ground.latitude), fieldTrig(scatterPoint.field), height);
}

std::optional<geodesy::GeoPoint> groundPointForFieldAngle(const ScatterPoint& scatterPoint, float alpha, float r,
                                                          int branch, float height) {
    const double h = height;
    const double hr = h + earthRadiusKm;
    const double rd = r;

    const ConeTrig& trig = coneTrig(scatterPoint, alpha);
    const double cosC = trig.cosC;
    const double sinC = trig.sinC;

    // Upward component of the unit vector towards the ground point (law of
    // cosines). A slant range of 0 gives no direction at all: no solution,
    // as the division by it would give (an infinite or NaN q). Each test is
    // written so that a NaN also counts as no solution.
    if (rd == 0.0) return std::nullopt;
    const float q = static_cast<float>((earthRadiusSquared - rd * rd - hr * hr) / (hr * rd * 2.0));
    if (!(std::fabs(q) <= 1.0f)) {
        return std::nullopt;
    }
    // Component along magnetic south that makes the angle to the field alpha.
    const float p = static_cast<float>(trig.cosAlphaOverCosDip - trig.tanDip * q);
    if (!(std::fabs(p) <= 1.0f)) {
        return std::nullopt;
    }
    const float s = static_cast<float>(1.0 - static_cast<double>(p) * p - static_cast<double>(q) * q);
    if (!(s >= 0.0f)) {
        return std::nullopt;
    }
    // Component along magnetic east: the branch picks the side.
    const float v = static_cast<float>(std::sqrt(static_cast<double>(s)) * branch);

    // The ground point in the frame magnetic south, magnetic east, up.
    const float xm = static_cast<float>(rd * p);
    const float ym = static_cast<float>(rd * v);
    const float z = static_cast<float>(rd * q + hr);

    // Back through the declination, then off the z axis.
    const float bigX = static_cast<float>(trig.cosRotation * xm + trig.sinRotation * ym);
    const float bigY = static_cast<float>(-xm * trig.sinRotation + trig.cosRotation * ym);
    const float x1 = static_cast<float>(cosC * bigX + sinC * z);
    const float y1 = bigY;
    const float z1 = static_cast<float>(-bigX * sinC + cosC * z);

    geodesy::GeoPoint ground;
    ground.latitude =
        static_cast<float>(halfPi - geodesy::arccos(static_cast<float>(static_cast<double>(z1) / earthRadiusKm)));
    // Plain arctangent of y1 / x1, no quadrant correction: x1 > 0 for every
    // point a trace reaches. A point on the polar axis (x1 = y1 = 0) keeps the
    // scatter point's longitude instead of taking the arctangent of 0 / 0.
    double turn = 0.0;
    if (x1 != 0.0f || y1 != 0.0f) {
        turn = std::atan(static_cast<double>(y1) / x1);
    }
    ground.longitude = static_cast<float>(static_cast<double>(scatterPoint.ground.longitude) - turn);
    return ground;
}

namespace {

// The end of groundPointForFieldAngle for one branch of a batch: from the
// unit vector's components along magnetic south (p) and up (q) and the share
// left for magnetic east (s) of each range, with the same operations on the
// same values.
void groundPointsOfBranch(const ScatterPoint& scatterPoint, const ConeTrig& trig, double hr, const float* ranges,
                          const float* q, const float* p, const double* rootS, int solved, int branch,
                          std::optional<geodesy::GeoPoint>* results) {
    const double cosC = trig.cosC;
    const double sinC = trig.sinC;
    float zOverRadius[maxRangesAtOnce];
    float x1s[maxRangesAtOnce];
    float y1s[maxRangesAtOnce];
    for (int i = 0; i < solved; ++i) {
        const double rd = ranges[i];
        const float v = static_cast<float>(rootS[i] * branch);
        const float xm = static_cast<float>(rd * p[i]);
        const float ym = static_cast<float>(rd * v);
        const float z = static_cast<float>(rd * q[i] + hr);
        const float bigX = static_cast<float>(trig.cosRotation * xm + trig.sinRotation * ym);
        const float bigY = static_cast<float>(-xm * trig.sinRotation + trig.cosRotation * ym);
        x1s[i] = static_cast<float>(cosC * bigX + sinC * z);
        y1s[i] = bigY;
        const float z1 = static_cast<float>(-bigX * sinC + cosC * z);
        zOverRadius[i] = static_cast<float>(static_cast<double>(z1) / earthRadiusKm);
    }
    for (int i = 0; i < solved; ++i) {
        geodesy::GeoPoint ground;
        ground.latitude = static_cast<float>(halfPi - geodesy::arccos(zOverRadius[i]));
        double turn = 0.0;
        if (x1s[i] != 0.0f || y1s[i] != 0.0f) {
            turn = std::atan(static_cast<double>(y1s[i]) / x1s[i]);
        }
        ground.longitude = static_cast<float>(static_cast<double>(scatterPoint.ground.longitude) - turn);
        results[i] = ground;
    }
}

}  // namespace

int groundPointsForFieldAngle(const ScatterPoint& scatterPoint, float alpha, const float* ranges, int count,
                              int branch, float height, std::optional<geodesy::GeoPoint>* results,
                              std::optional<geodesy::GeoPoint>* otherBranch) {
    // The steps of groundPointForFieldAngle, each taken for every range before
    // the next, with the same operations on the same values.
    if (count > maxRangesAtOnce) count = maxRangesAtOnce;
    const double h = height;
    const double hr = h + earthRadiusKm;
    const ConeTrig& trig = coneTrig(scatterPoint, alpha);

    // The tests first, for every range (those past the first failure are
    // computed and not used). They do not depend on the branch: both
    // branches have a solution at the same ranges.
    float q[maxRangesAtOnce];
    float p[maxRangesAtOnce];
    float s[maxRangesAtOnce];
    for (int i = 0; i < count; ++i) {
        const double rd = ranges[i];
        q[i] = rd == 0.0 ? 2.0f : static_cast<float>((earthRadiusSquared - rd * rd - hr * hr) / (hr * rd * 2.0));
        p[i] = static_cast<float>(trig.cosAlphaOverCosDip - trig.tanDip * q[i]);
        s[i] = static_cast<float>(1.0 - static_cast<double>(p[i]) * p[i] - static_cast<double>(q[i]) * q[i]);
    }
    int solved = count;
    for (int i = 0; i < count; ++i) {
        if (ranges[i] == 0.0f || !(std::fabs(q[i]) <= 1.0f) || !(std::fabs(p[i]) <= 1.0f) || !(s[i] >= 0.0f)) {
            solved = i;
            break;
        }
    }
    double rootS[maxRangesAtOnce];
    for (int i = 0; i < solved; ++i) rootS[i] = std::sqrt(static_cast<double>(s[i]));
    groundPointsOfBranch(scatterPoint, trig, hr, ranges, q, p, rootS, solved, branch, results);
    if (otherBranch != nullptr) groundPointsOfBranch(scatterPoint, trig, hr, ranges, q, p, rootS, solved, -branch, otherBranch);
    if (solved < count) {
        results[solved] = std::nullopt;
        if (otherBranch != nullptr) otherBranch[solved] = std::nullopt;
        return solved + 1;
    }
    return count;
}

}  // namespace scatter
