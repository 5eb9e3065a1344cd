// How much weaker an echo is than one at the perpendicular condition, for
// how far it is off it, and the classes the map shades it in.
//
// The aspect angle is how far the scattering wave vector is off
// perpendicular to the field: half the deviation sum of the two stations'
// field angles. Auroral radars near 50 MHz measure the echo falling by some
// 10 to 13 dB for each degree of aspect angle close to perpendicular, the
// fall flattening to a few dB a degree beyond about 5 degrees. The curve
// here is a piecewise-linear fit of that shape:
//   11 dB a degree up to 2 degrees   (22 dB at 2 degrees),
//    6 dB a degree from 2 to 5       (40 dB at 5 degrees),
//    3 dB a degree beyond.
// An estimate for sorting scatterers and shading the map, not a measured
// figure for any one path.
#pragma once

#include <array>

namespace scatter {

struct LossSegment {
    double untilAspectDeg;  // the segment ends here (the last never does)
    double dbPerDegree;
};
constexpr std::array<LossSegment, 3> aspectLossCurve{{{2.0, 11.0}, {5.0, 6.0}, {1e300, 3.0}}};

// The expected loss (dB, 0 at perpendicular) for a deviation sum (degrees,
// either sign).
double aspectLossDb(double deviationSumDeg);

// The shading's classes: upper bounds in dB (a loss up to the first is
// class 0). Beyond the last, nothing is shaded.
constexpr std::array<double, 4> lossClassUpperDb{3.0, 6.0, 10.0, 20.0};
// The class of a loss, or -1 beyond the last bound.
int lossClassOf(double lossDb);

}  // namespace scatter
