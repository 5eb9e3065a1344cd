// The bound on how far the exact model's deviation sum can move (what lets
// the exact searches pass over pixels): the field's gradient against the
// model's own field differentiated numerically, the proved discs against
// the sum the search computes at points inside them, and the azimuthal
// view's distances against the sphere's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "map/ViewProjection.h"
#include "scatter/AreaSearch.h"
#include "scatter/Constants.h"
#include "scatter/DeviationBound.h"
#include "scatter/FieldModel.h"
#include "scatter/Wmm.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double toRad = pi / 180;

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double norm(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// The model's field at a geodetic position as a vector of the Earth's frame
// (nT), from its north, east and down components.
Vec fieldVector(const scatter::WmmModel& model, double latDeg, double lonDeg, double heightKm) {
    const scatter::FieldElements f = scatter::evaluateField(model, latDeg, lonDeg, heightKm, 2026.0);
    const double phi = latDeg * toRad, lambda = lonDeg * toRad;
    const Vec north{-std::sin(phi) * std::cos(lambda), -std::sin(phi) * std::sin(lambda), std::cos(phi)};
    const Vec east{-std::sin(lambda), std::cos(lambda), 0};
    const Vec down{-std::cos(phi) * std::cos(lambda), -std::cos(phi) * std::sin(lambda), -std::sin(phi)};
    return {f.north * north.x + f.east * east.x + f.down * down.x, f.north * north.y + f.east * east.y + f.down * down.y,
            f.north * north.z + f.east * east.z + f.down * down.z};
}

// The Frobenius norm of the field's gradient (nT/km) at a geodetic position,
// by central differences along the geodetic north, east and up, which are
// at right angles: their steps are (M + h) dphi, (N + h) cos phi dlambda
// and dh km.
double gradientNorm(const scatter::WmmModel& model, double latDeg, double lonDeg, double heightKm) {
    const double a = scatter::wgs84SemiMajorAxisKm, f = scatter::wgs84Flattening, e2 = f * (2 - f);
    const double s = std::sin(latDeg * toRad);
    const double n = a / std::sqrt(1 - e2 * s * s);
    const double m = a * (1 - e2) / std::pow(1 - e2 * s * s, 1.5);
    const double stepDeg = 1e-4, stepKm = 0.01;
    const Vec dNorth = fieldVector(model, latDeg + stepDeg, lonDeg, heightKm) -
                       fieldVector(model, latDeg - stepDeg, lonDeg, heightKm);
    const Vec dEast = fieldVector(model, latDeg, lonDeg + stepDeg, heightKm) -
                      fieldVector(model, latDeg, lonDeg - stepDeg, heightKm);
    const Vec dUp = fieldVector(model, latDeg, lonDeg, heightKm + stepKm) -
                    fieldVector(model, latDeg, lonDeg, heightKm - stepKm);
    const double north = norm(dNorth) / (2 * stepDeg * toRad * (m + heightKm));
    const double east = norm(dEast) / (2 * stepDeg * toRad * (n + heightKm) * std::cos(latDeg * toRad));
    const double up = norm(dUp) / (2 * stepKm);
    return std::sqrt(north * north + east * east + up * up);
}

// The geocentric radius of a geodetic position (km).
double geocentricRadius(double latDeg, double heightKm) {
    const double a = scatter::wgs84SemiMajorAxisKm, f = scatter::wgs84Flattening, e2 = f * (2 - f);
    const double s = std::sin(latDeg * toRad), c = std::cos(latDeg * toRad);
    const double n = a / std::sqrt(1 - e2 * s * s);
    return std::hypot((n + heightKm) * c, (n * (1 - e2) + heightKm) * s);
}

scatter::WmmParallel::Coefficients coefficientsOf(const scatter::WmmModel& model) {
    return *scatter::wmmParallel(model, 0, 100, 2026.0).coefficients;
}

TEST(DeviationBound, TheGradientBoundHoldsWhereverTheFieldIsDifferentiated) {
    // 2,000 random points from pole to pole at the heights F8 gives (and a
    // little below): the gradient of WMM2025 at 2026.0 never exceeds the
    // bound at the point's own geocentric radius.
    const scatter::WmmModel& model = scatter::wmm2025();
    const scatter::WmmParallel::Coefficients coefficients = coefficientsOf(model);
    std::mt19937 random(36);
    std::uniform_real_distribution<double> latitude(-89.0, 89.0), longitude(-180.0, 180.0), height(85.0, 125.0);
    double closest = 0;  // the largest share of the bound a gradient reached
    for (int i = 0; i < 2000; ++i) {
        const double lat = latitude(random), lon = longitude(random), h = height(random);
        const double gradient = gradientNorm(model, lat, lon, h);
        const double bound = scatter::fieldGradientBound(coefficients, model.nMax, geocentricRadius(lat, h));
        ASSERT_LE(gradient, bound) << "at " << lat << ", " << lon << ", " << h << " km";
        closest = std::max(closest, gradient / bound);
    }
    // And not far above it: somewhere the field comes within a factor of five.
    EXPECT_GT(closest, 0.2);
}

TEST(DeviationBound, TheDipolesGradientIsExactAtItsPoles) {
    // A model of the dipole alone along the axis: its gradient is largest
    // at the poles, 3 sqrt(6) (a/r)^3 |g1| / r, which is the bound.
    scatter::WmmModel dipole;
    dipole.epoch = 2026.0;
    dipole.nMax = 1;
    dipole.g = {0, -30000, 0};
    dipole.h = {0, 0, 0};
    dipole.gDot = dipole.hDot = {0, 0, 0};
    const scatter::WmmParallel::Coefficients coefficients = coefficientsOf(dipole);
    for (const double lat : {-89.9, 89.9}) {
        const double r = geocentricRadius(lat, 100);
        const double bound = scatter::fieldGradientBound(coefficients, 1, r);
        EXPECT_NEAR(gradientNorm(dipole, lat, 0, 100), bound, bound * 1e-4);
    }
    // At the equator the gradient is 3 sqrt(2) (a/r)^3 |g1| / r.
    const double r = geocentricRadius(0, 100);
    EXPECT_NEAR(gradientNorm(dipole, 0, 0, 100), scatter::fieldGradientBound(coefficients, 1, r) / std::sqrt(3.0),
                1e-3);
}

// The sum at a point as the exact frame search computes it, with what the
// bound takes of it.
scatter::EvaluatedSum sumAt(double latDeg, double lonDeg, const scatter::StationRecord& s0,
                            const scatter::StationRecord& s1, float heightKm, const scatter::FieldModel& field) {
    const scatter::FieldDirectionAndTotal there =
        scatter::directionAndTotalAt(scatter::exactParallel(field, latDeg, heightKm), lonDeg);
    scatter::ScatterPoint point;
    point.field = scatter::exactFieldDirection(there.direction);
    point.ground = {static_cast<float>(latDeg * scatter::degToRad), static_cast<float>(-lonDeg * scatter::degToRad)};
    const geodesy::GeoPoint site0 = geodesy::westRadianOf({s0.latitude, s0.longitude});
    const geodesy::GeoPoint site1 = geodesy::westRadianOf({s1.latitude, s1.longitude});
    const scatter::Deviation d = scatter::deviationAt(point, site0, site1, heightKm);
    return {d.delta, d.angle0.alpha, d.angle1.alpha, d.angle0.slantRange, d.angle1.slantRange, there.totalNt};
}

// The point an angle `distance` (radians) from (latDeg, lonDeg) on bearing
// `bearing`, on the unit sphere.
std::pair<double, double> pointAway(double latDeg, double lonDeg, double bearing, double distance) {
    const double lat = latDeg * toRad;
    const double lat2 = std::asin(std::sin(lat) * std::cos(distance) + std::cos(lat) * std::sin(distance) * std::cos(bearing));
    const double lon2 = lonDeg * toRad + std::atan2(std::sin(bearing) * std::sin(distance) * std::cos(lat),
                                                    std::cos(distance) - std::sin(lat) * std::sin(lat2));
    return {lat2 / toRad, lon2 / toRad};
}

TEST(DeviationBound, TheSumKeepsItsSignBeyondTheLimitThroughoutAProvedDisc) {
    // Random station pairs anywhere on the globe, random points within both
    // reaches and random points inside each point's proved disc (half of
    // them on its rim): the sum computed there has the centre's sign and is
    // at least 0.75 degree off zero, so no pixel there can be marked.
    const scatter::FieldModel field = scatter::exactFieldModel(2026.0);
    std::mt19937 random(3607);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int discs = 0, tried = 0;
    for (int pair = 0; pair < 60; ++pair) {
        const float heightKm = 90.0f + 10.0f * static_cast<float>(pair % 4);
        const double lat0 = std::asin(2 * unit(random) - 1) / toRad * 0.95, lon0 = 360 * unit(random) - 180;
        const auto [lat1, lon1] = pointAway(lat0, lon0, 2 * pi * unit(random), 0.3 * unit(random));
        const scatter::StationRecord s0{static_cast<float>(lat0), static_cast<float>(lon0), "AA00AA"};
        const scatter::StationRecord s1{static_cast<float>(lat1), static_cast<float>(lon1), "BB00BB"};
        const scatter::DeviationBound bound =
            scatter::deviationBoundOf(scatter::exactParallel(field, 0, heightKm), heightKm);
        ASSERT_TRUE(bound.usable);
        for (int point = 0; point < 40; ++point) {
            const auto [latV, lonV] = pointAway(lat0, lon0, 2 * pi * unit(random), 0.18 * std::sqrt(unit(random)));
            if (std::fabs(latV) > 89) continue;
            const scatter::EvaluatedSum centre = sumAt(latV, lonV, s0, s1, heightKm, field);
            const double radius = scatter::keptSignRadius(bound, centre, 0.75f);
            ASSERT_GE(radius, 0.0);
            ASSERT_LE(radius, scatter::largestKeptRadius);
            if (radius == 0) continue;
            ++discs;
            EXPECT_GT(std::fabs(centre.deltaDeg), 0.75 + 2 * scatter::sumErrorDeg);
            for (int k = 0; k < 25; ++k) {
                const double distance = radius * (k % 2 == 0 ? 1.0 : std::sqrt(unit(random)));
                const auto [latZ, lonZ] = pointAway(latV, lonV, 2 * pi * unit(random), distance);
                const scatter::EvaluatedSum inside = sumAt(latZ, lonZ, s0, s1, heightKm, field);
                ++tried;
                ASSERT_EQ(inside.deltaDeg < 0, centre.deltaDeg < 0)
                    << "disc of " << radius << " rad about " << latV << ", " << lonV << " at " << latZ << ", " << lonZ;
                ASSERT_GE(std::fabs(inside.deltaDeg), 0.75f);
            }
        }
    }
    // Most points far from the condition prove a disc.
    EXPECT_GT(discs, 600);
    EXPECT_GT(tried, 15000);
}

TEST(DeviationBound, NothingIsProvedNearTheConditionOrWithAFieldAngleNearItsEnds) {
    scatter::DeviationBound bound;
    bound.usable = true;
    bound.gradientNtPerKm = 100;
    bound.fieldKmPerRadian = 6500;
    bound.sphereKmPerRadian = 6475;
    struct Case {
        const char* name;
        scatter::EvaluatedSum at;
        bool proved;
    };
    const Case cases[] = {
        {"far from the condition", {20.0f, 1.2f, 1.6f, 600, 700, 48000}, true},
        {"within the limit and the errors", {0.94f, 1.5f, 1.6f, 600, 700, 48000}, false},
        {"a field angle near 0", {20.0f, 0.15f, 2.8f, 600, 700, 48000}, false},
        {"a field angle near 180 degrees", {-20.0f, 3.0f, 0.5f, 600, 700, 48000}, false},
        {"no field", {20.0f, 1.2f, 1.6f, 600, 700, 0}, false},
        {"a NaN sum", {std::nanf(""), 1.2f, 1.6f, 600, 700, 48000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scatter::keptSignRadius(bound, c.at, 0.75f) > 0, c.proved);
    }
    // A height below 80 km proves nothing.
    const scatter::FieldModel field = scatter::exactFieldModel(2026.0);
    EXPECT_FALSE(scatter::deviationBoundOf(scatter::exactParallel(field, 0, 50), 50).usable);
}

TEST(DeviationBound, TheAzimuthalViewPutsNoTwoPointsFartherApartThanOnTheScreen) {
    // What the disc search's boxes rest on: the sphere's distance between two
    // screen points (their positions' angle x 6365 km) is at most their
    // distance on the screen in the view's km across and down.
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const double radiusKm : {600.0, 1000.0, 5000.0, 15000.0, 20000.0}) {
        const map::ViewProjection view = map::azimuthalProjection(map::MapFrame{}, 60 * unit(random) - 30,
                                                                  360 * unit(random) - 180, radiusKm);
        const map::Disc disc = map::discOf(view);
        int pairs = 0;
        for (int i = 0; i < 4000; ++i) {
            const double x = view.frame.viewLeft + unit(random) * (view.frame.viewRight - view.frame.viewLeft);
            const double y = view.frame.viewTop + unit(random) * (view.frame.viewBottom - view.frame.viewTop);
            const double dx = 6 * unit(random) - 3, dy = 6 * unit(random) - 3;
            const auto a = map::positionAtScreenPoint(view, x, y), b = map::positionAtScreenPoint(view, x + dx, y + dy);
            if (!a || !b) continue;
            ++pairs;
            const double cosAngle =
                std::sin(a->latitude * toRad) * std::sin(b->latitude * toRad) +
                std::cos(a->latitude * toRad) * std::cos(b->latitude * toRad) * std::cos((b->longitude - a->longitude) * toRad);
            const double sphereKm = std::acos(std::clamp(cosAngle, -1.0, 1.0)) * scatter::earthRadiusKm;
            const double screenKm = std::hypot(dx * disc.kmPerColumn, dy * disc.kmPerRow);
            ASSERT_LE(sphereKm, screenKm * (1 + 1e-9) + 1e-6) << radiusKm << " km view at " << x << ", " << y;
        }
        EXPECT_GT(pairs, 1000);
    }
}

}  // namespace
