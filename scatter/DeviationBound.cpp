#include "scatter/DeviationBound.h"

#include <algorithm>
#include <cmath>

#include "scatter/Constants.h"

namespace scatter {

namespace {

// The ellipsoid's semi-minor axis b and a^2 / b, the largest radius of
// curvature anywhere on it (km).
constexpr double semiMinorAxisKm = wgs84SemiMajorAxisKm * (1 - wgs84Flattening);
constexpr double largestCurvatureRadiusKm = wgs84SemiMajorAxisKm * wgs84SemiMajorAxisKm / semiMinorAxisKm;

// Heights below this prove nothing: the single positions' error is held
// small against the shortest slant range, the height.
constexpr double lowestHeightKm = 80.0;

// The computed field angle at the evaluated point is within this of the
// exact one (radians) where it keeps alphaKeptOffEnds off the ends: 1e-4 /
// sin(0.2), rounded up.
constexpr double alphaErrorRad = 1e-3;

// Slack taken off what the search computes before the bound uses it: its
// slant ranges (single rounding and the positions' error) and the field's
// strength (the synthesis in double).
constexpr double slantRangeSlackKm = 0.01;
constexpr double slantRangeRelativeSlack = 1e-6;
constexpr double fieldRelativeSlack = 1e-9;

}  // namespace

double fieldGradientBound(const WmmParallel::Coefficients& coefficients, int nMax, double radiusKm) {
    const double ratio = wmmReferenceRadiusKm / radiusKm;
    double bound = 0;
    double radialPower = ratio * ratio;  // (a / r)^(n + 1) for n = 1
    for (int n = 1; n <= nMax; ++n) {
        radialPower *= ratio;  // (a / r)^(n + 2)
        double sumOfSquares = 0;
        for (int m = 0; m <= n; ++m) {
            const auto k = static_cast<std::size_t>(n * (n + 1) / 2 + m);
            if (k < coefficients.g.size()) sumOfSquares += coefficients.g[k] * coefficients.g[k];
            if (k < coefficients.h.size()) sumOfSquares += coefficients.h[k] * coefficients.h[k];
        }
        const double factor = n == 1 ? 3 * std::sqrt(6.0)
                                     : std::sqrt(double(2 * n + 5) * (n + 1) * (n + 2) * (2 * n + 3));
        bound += factor * radialPower * std::sqrt(sumOfSquares) / radiusKm;
    }
    return bound;
}

DeviationBound deviationBoundOf(const WmmParallel& parallel, double heightKm) {
    DeviationBound bound;
    if (!(heightKm >= lowestHeightKm) || !parallel.coefficients) return bound;
    bound.fieldKmPerRadian = largestCurvatureRadiusKm + heightKm;
    bound.sphereKmPerRadian = double(earthRadiusKm) + heightKm;
    // The nearest the straight path between two points of a disc comes to
    // the centre.
    const double lowest = semiMinorAxisKm + heightKm;
    const double halfPath = bound.fieldKmPerRadian * largestKeptRadius / 2;
    const double nearestKm = std::sqrt(lowest * lowest - halfPath * halfPath);
    bound.gradientNtPerKm = fieldGradientBound(*parallel.coefficients, parallel.nMax, nearestKm);
    bound.usable = std::isfinite(bound.gradientNtPerKm);
    return bound;
}

double keptSignRadius(const DeviationBound& bound, const EvaluatedSum& at, float keepOffDeg, double usefulFrom) {
    if (!bound.usable) return 0;
    const double margin = (std::fabs(double(at.deltaDeg)) - keepOffDeg - 2 * sumErrorDeg) * exactDegToRad;
    // How far each field angle may move before it comes alphaKeptOffEnds
    // near 0 or 180 degrees.
    const auto roomOf = [](float alpha) {
        return std::min(double(alpha), exactPi - alpha) - alphaKeptOffEnds - alphaErrorRad;
    };
    const double room0 = roomOf(at.alpha0), room1 = roomOf(at.alpha1);
    const double slant0 = at.slant0Km * (1 - slantRangeRelativeSlack) - slantRangeSlackKm;
    const double slant1 = at.slant1Km * (1 - slantRangeRelativeSlack) - slantRangeSlackKm;
    const double field = at.fieldNt * (1 - fieldRelativeSlack);
    if (!(margin > 0 && room0 > 0 && room1 > 0 && slant0 > 0 && slant1 > 0 && field > 0)) return 0;

    // The radius the turns' rates allow when each rate is taken at its
    // largest over a disc of radius `cap` (valid up to `cap`); the rates
    // grow with the cap. Per radian of gamma: the field's turn and each
    // line's (asin(x) <= x / sqrt(1 - x^2)).
    const auto allowedWithin = [&](double cap) {
        const double fieldLeft = field - bound.gradientNtPerKm * bound.fieldKmPerRadian * cap;
        const double moved = bound.sphereKmPerRadian * cap;
        if (!(fieldLeft > 0 && moved < slant0 && moved < slant1)) return 0.0;
        const double fieldTurn = bound.gradientNtPerKm * bound.fieldKmPerRadian / fieldLeft;
        const double lineTurn0 = bound.sphereKmPerRadian / std::sqrt(slant0 * slant0 - moved * moved);
        const double lineTurn1 = bound.sphereKmPerRadian / std::sqrt(slant1 * slant1 - moved * moved);
        return std::min({margin / (2 * fieldTurn + lineTurn0 + lineTurn1), room0 / (fieldTurn + lineTurn0),
                         room1 / (fieldTurn + lineTurn1)});
    };
    // The most any cap allows: the rates at a point. A disc that could hold
    // nothing is not worth proving.
    const double most = std::min(largestKeptRadius, allowedWithin(0.0));
    if (!(most > usefulFrom)) return 0;
    // Within the cap `most` the radius is what its rates allow (no more than
    // `most`); a cap between that and `most` may allow more, up to itself.
    const double first = std::min(most, allowedWithin(most));
    const double between = (first + most) / 2;
    return std::max(first, std::min(between, allowedWithin(between)));
}

}  // namespace scatter
