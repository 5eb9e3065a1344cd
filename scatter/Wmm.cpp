#include "scatter/Wmm.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

#include "scatter/Constants.h"

namespace scatter {

namespace {

constexpr double semiMajorAxisKm = wgs84SemiMajorAxisKm;
constexpr double eccentricitySquared = wgs84Flattening * (2 - wgs84Flattening);
constexpr double referenceRadiusKm = wmmReferenceRadiusKm;

inline std::size_t coefficientIndex(int n, int m) { return static_cast<std::size_t>(n * (n + 1) / 2 + m); }

// The factors of the Legendre recursions, which depend on the degree and
// order only: computed once, by the same expressions, so that every parallel
// gets the very values it computed for itself before.
struct RecursionFactors {
    std::array<double, wmmMaxDegree + 1> sectoral{};  // sqrt((2n - 1) / 2n), 1 for n = 1
    std::array<std::array<double, wmmMaxDegree + 1>, wmmMaxDegree + 1> a{}, b{};
};
const RecursionFactors& recursionFactors() {
    static const RecursionFactors factors = [] {
        RecursionFactors f;
        for (int n = 1; n <= wmmMaxDegree; ++n) {
            f.sectoral[static_cast<std::size_t>(n)] = (n == 1) ? 1.0 : std::sqrt((2.0 * n - 1) / (2.0 * n));
            for (int m = 0; m < n; ++m) {
                const double denominator = std::sqrt(double(n * n - m * m));
                f.a[static_cast<std::size_t>(n)][static_cast<std::size_t>(m)] = (2.0 * n - 1) / denominator;
                f.b[static_cast<std::size_t>(n)][static_cast<std::size_t>(m)] =
                    std::sqrt(double((n - 1) * (n - 1) - m * m)) / denominator;
            }
        }
        return f;
    }();
    return factors;
}

// The coefficients moved to a time, kept for the last model and time asked
// for (the model's own coefficients are compared, not its address, so a
// model changed in place gets fresh ones).
std::shared_ptr<const WmmParallel::Coefficients> coefficientsAt(const WmmModel& model, int nMax, double decimalYear) {
    struct Kept {
        std::vector<double> g, h, gDot, hDot;
        double epoch = 0, decimalYear = 0;
        int nMax = -1;
        std::shared_ptr<const WmmParallel::Coefficients> coefficients;
    };
    thread_local Kept kept;
    // Compared byte for byte: equal bytes are equal values (bytes that differ
    // where the values do not, as 0 and -0, only make them afresh).
    auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
    };
    if (kept.coefficients && kept.nMax == nMax && kept.decimalYear == decimalYear && kept.epoch == model.epoch &&
        same(kept.g, model.g) && same(kept.h, model.h) && same(kept.gDot, model.gDot) && same(kept.hDot, model.hDot)) {
        return kept.coefficients;
    }
    const double dt = decimalYear - model.epoch;
    const std::size_t count = coefficientIndex(nMax, nMax) + 1;
    auto made = std::make_shared<WmmParallel::Coefficients>();
    made->g.assign(count, 0.0);
    made->h.assign(count, 0.0);
    for (std::size_t k = 1; k < count && k < model.g.size(); ++k) {
        made->g[k] = model.g[k] + dt * model.gDot[k];
        made->h[k] = model.h[k] + dt * model.hDot[k];
    }
    kept = {model.g, model.h, model.gDot, model.hDot, model.epoch, decimalYear, nMax, made};
    return made;
}

}  // namespace

double validFrom(const WmmModel& model) { return model.epoch; }
double validUntil(const WmmModel& model) { return model.epoch + 5.0; }

WmmParallel wmmParallel(const WmmModel& model, double latitudeDeg, double heightKm, double decimalYear) {
    WmmParallel out;
    out.latitudeDeg = latitudeDeg;
    // Geodetic to geocentric spherical coordinates.
    const double phi = latitudeDeg * exactDegToRad;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double primeVertical = semiMajorAxisKm / std::sqrt(1 - eccentricitySquared * sinPhi * sinPhi);
    const double p = (primeVertical + heightKm) * cosPhi;
    const double z = (primeVertical * (1 - eccentricitySquared) + heightKm) * sinPhi;
    const double r = std::sqrt(p * p + z * z);
    const double sinLat = z / r;  // sine of the geocentric latitude
    const double cosLat = p / r;
    out.sinLat = sinLat;
    out.cosLat = cosLat;
    out.psi = std::asin(sinLat) - phi;
    out.cosPsi = std::cos(out.psi);
    out.sinPsi = std::sin(out.psi);

    // Schmidt semi-normalised P(n, m)(sin lat') and their derivatives with
    // respect to the geocentric latitude, by the usual recursions in degree.
    const int nMax = model.nMax < wmmMaxDegree ? model.nMax : wmmMaxDegree;
    out.nMax = nMax;
    std::array<std::array<double, wmmMaxDegree + 1>, wmmMaxDegree + 1> P{}, dP{};
    const RecursionFactors& factors = recursionFactors();
    P[0][0] = 1;
    dP[0][0] = 0;
    for (int n = 1; n <= nMax; ++n) {
        for (int m = 0; m <= n; ++m) {
            if (m == n) {
                // Sectoral terms: the m = 0 term has no factor sqrt(2) in its
                // normalisation, hence the plain start at n = 1.
                const double k = factors.sectoral[static_cast<std::size_t>(n)];
                P[n][n] = k * cosLat * P[n - 1][n - 1];
                dP[n][n] = k * (cosLat * dP[n - 1][n - 1] - sinLat * P[n - 1][n - 1]);
            } else {
                const double a = factors.a[static_cast<std::size_t>(n)][static_cast<std::size_t>(m)];
                const double b = factors.b[static_cast<std::size_t>(n)][static_cast<std::size_t>(m)];
                const double previous2 = (n >= 2) ? P[n - 2][m] : 0.0;
                const double previous2d = (n >= 2) ? dP[n - 2][m] : 0.0;
                P[n][m] = a * sinLat * P[n - 1][m] - b * previous2;
                dP[n][m] = a * (sinLat * dP[n - 1][m] + cosLat * P[n - 1][m]) - b * previous2d;
            }
        }
    }

    // Laid out for the synthesis: degrees n and n + 1 side by side.
    for (int n = 1; n <= nMax; n += 2) {
        const std::size_t first = static_cast<std::size_t>(wmmPairOffset(n / 2));
        for (int m = 0; m <= n + 1 && m <= wmmMaxDegree; ++m) {
            auto& p = out.pairedP[first + static_cast<std::size_t>(m)];
            auto& d = out.pairedDP[first + static_cast<std::size_t>(m)];
            p = {m <= n ? P[n][m] : 0.0, n + 1 <= nMax ? P[n + 1][m] : 0.0};
            d = {m <= n ? dP[n][m] : 0.0, n + 1 <= nMax ? dP[n + 1][m] : 0.0};
        }
    }

    const double ratio = referenceRadiusKm / r;
    double radialPower = ratio * ratio;  // (a / r)^(n + 2) for n = 0
    for (int n = 1; n <= nMax; ++n) {
        radialPower *= ratio;
        out.radialPower[static_cast<std::size_t>(n)] = radialPower;
    }

    out.coefficients = coefficientsAt(model, nMax, decimalYear);
    return out;
}

namespace {

// Two lanes of doubles, each computed as a double alone would be (no
// contraction: -ffp-contract=off), so that a pair of degrees is summed side
// by side with the bits of summing each apart.
using Lanes = double __attribute__((vector_size(16)));
Lanes lanesOf(const std::array<double, 2>& pair) { return Lanes{pair[0], pair[1]}; }

// The terms g c + h s and m (g s - h c) of every degree and order at one
// longitude, for one set of coefficients, paired by degree as the parallel's
// Legendre functions are.
struct Harmonics {
    double lambda = std::numeric_limits<double>::quiet_NaN();
    int nMax = -1;
    unsigned generation = 0;
    std::array<std::array<double, 2>, WmmParallel::pairEntries> cosine{}, east{};
};

// The terms of the longitudes asked for lately, a slot per longitude (chosen
// by its bits; two that share a slot take turns). The longitudes come back
// again and again: the isoclines sample and bisect many parallels on each
// meridian, every isocline of a sweep and every live step crosses the same
// meridians, the F2 search goes along each row's pixels in turn. The slots
// hold terms of the coefficients kept here only: other coefficients make
// every slot stale (a new generation).
struct HarmonicsTable {
    static constexpr int slotBits = 10;
    std::shared_ptr<const WmmParallel::Coefficients> coefficients;
    unsigned generation = 1;
    std::unique_ptr<Harmonics[]> slots{new Harmonics[std::size_t{1} << slotBits]};
};

const Harmonics& harmonicsAt(const WmmParallel& parallel, double lambda) {
    thread_local HarmonicsTable table;
    if (table.coefficients != parallel.coefficients) {
        table.coefficients = parallel.coefficients;
        ++table.generation;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &lambda, sizeof bits);
    const std::size_t slot = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - HarmonicsTable::slotBits));
    Harmonics& kept = table.slots[slot];
    if (kept.lambda == lambda && kept.nMax == parallel.nMax && kept.generation == table.generation) return kept;
    // cos(m lambda) and sin(m lambda) each by its own call (a recurrence
    // would differ in the last bits, and the dip table is made from these).
    // Each term is the very expression the sums would otherwise compute in
    // place.
    const WmmParallel::Coefficients& coefficients = *parallel.coefficients;
    for (int m = 0; m <= parallel.nMax; ++m) {
        const double c = std::cos(m * lambda);
        const double s = std::sin(m * lambda);
        for (int n = m > 0 ? m : 1; n <= parallel.nMax; ++n) {
            const std::size_t k = coefficientIndex(n, m);
            const double gnm = coefficients.g[k];
            const double hnm = coefficients.h[k];
            const std::size_t entry = static_cast<std::size_t>(wmmPairOffset((n - 1) / 2) + m);
            const std::size_t lane = static_cast<std::size_t>((n - 1) % 2);
            kept.cosine[entry][lane] = gnm * c + hnm * s;
            kept.east[entry][lane] = m * (gnm * s - hnm * c);
        }
    }
    kept.lambda = lambda;
    kept.nMax = parallel.nMax;
    kept.generation = table.generation;
    return kept;
}

// The geodetic north, east and down components (nT).
struct Components {
    double north = 0, east = 0, down = 0;
};

// The geocentric components X', Y', Z' before the east one is divided by
// cos lat'.
struct Sums {
    double northPrime = 0, eastPrime = 0, downPrime = 0;
};

// The synthesis: for each degree n the sums over the orders 0 to n in turn,
// added up by degree in turn. Two degrees at once, each in its lane: orders
// 0 to n of both, then the second degree's order n + 1. `n`, the pair's
// first degree, is an int or a constant (then the loop over the orders has
// a fixed length and is laid out straight).
template <typename Degree>
void addPair(const WmmParallel& parallel, const Harmonics& kept, Degree n, Sums& sums) {
    const auto addDegree = [&](int degree, double sumNorth, double sumEast, double sumDown) {
        const double radialPower = parallel.radialPower[static_cast<std::size_t>(degree)];
        sums.northPrime -= radialPower * sumNorth;
        sums.eastPrime += radialPower * sumEast;
        sums.downPrime -= (degree + 1) * radialPower * sumDown;
    };
    const std::size_t first = static_cast<std::size_t>(wmmPairOffset(n / 2));
    Lanes sumNorth{0, 0}, sumEast{0, 0}, sumDown{0, 0};
    for (int m = 0; m <= n; ++m) {
        const std::size_t k = first + static_cast<std::size_t>(m);
        const Lanes cosine = lanesOf(kept.cosine[k]);
        const Lanes P = lanesOf(parallel.pairedP[k]);
        sumNorth += cosine * lanesOf(parallel.pairedDP[k]);
        sumEast += lanesOf(kept.east[k]) * P;
        sumDown += cosine * P;
    }
    addDegree(n, sumNorth[0], sumEast[0], sumDown[0]);
    if (n + 1 > parallel.nMax) return;
    const std::size_t k = first + static_cast<std::size_t>(n + 1);
    const double cosine = kept.cosine[k][1];
    const double P = parallel.pairedP[k][1];
    addDegree(n + 1, sumNorth[1] + cosine * parallel.pairedDP[k][1], sumEast[1] + kept.east[k][1] * P,
              sumDown[1] + cosine * P);
}

// The pairs in turn; for the built-in model's degree 12 each pair's orders
// are a constant count, so that the sums of the degrees overlap.
Sums synthesis(const WmmParallel& parallel, const Harmonics& kept) {
    Sums sums;
    if (parallel.nMax == 12) {
        [&]<int... pair>(std::integer_sequence<int, pair...>) {
            (addPair(parallel, kept, std::integral_constant<int, 2 * pair + 1>{}, sums), ...);
        }(std::make_integer_sequence<int, 6>{});
    } else {
        for (int n = 1; n <= parallel.nMax; n += 2) addPair(parallel, kept, n, sums);
    }
    return sums;
}

Components componentsAt(const WmmParallel& parallel, double longitudeDeg) {
    const double lambda = longitudeDeg * exactDegToRad;
    const Harmonics& kept = harmonicsAt(parallel, lambda);
    auto [northPrime, eastPrime, downPrime] = synthesis(parallel, kept);
    // The east sum carries a factor cos lat' that the division takes out. At
    // a pole that factor is 0 and the east component has no meaning.
    eastPrime = parallel.cosLat != 0 ? eastPrime / parallel.cosLat : 0.0;

    // Rotate from the geocentric to the geodetic frame.
    Components out;
    out.north = northPrime * parallel.cosPsi - downPrime * parallel.sinPsi;
    out.east = eastPrime;
    out.down = northPrime * parallel.sinPsi + downPrime * parallel.cosPsi;
    return out;
}

}  // namespace

FieldElements evaluateField(const WmmParallel& parallel, double longitudeDeg) {
    const Components c = componentsAt(parallel, longitudeDeg);
    FieldElements out;
    out.north = c.north;
    out.east = c.east;
    out.down = c.down;
    out.horizontal = std::sqrt(out.north * out.north + out.east * out.east);
    out.total = std::sqrt(out.horizontal * out.horizontal + out.down * out.down);
    out.inclinationDeg = std::atan2(out.down, out.horizontal) * exactRadToDeg;
    out.declinationDeg = std::atan2(out.east, out.north) * exactRadToDeg;
    return out;
}

double inclinationAt(const WmmParallel& parallel, double longitudeDeg) {
    const Components c = componentsAt(parallel, longitudeDeg);
    const double horizontal = std::sqrt(c.north * c.north + c.east * c.east);
    return std::atan2(c.down, horizontal) * exactRadToDeg;
}

namespace {

FieldDirectionDeg directionOf(const Components& c, double horizontal) {
    return {std::atan2(c.down, horizontal) * exactRadToDeg, std::atan2(c.east, c.north) * exactRadToDeg};
}

}  // namespace

FieldDirectionDeg directionAt(const WmmParallel& parallel, double longitudeDeg) {
    const Components c = componentsAt(parallel, longitudeDeg);
    return directionOf(c, std::sqrt(c.north * c.north + c.east * c.east));
}

FieldDirectionAndTotal directionAndTotalAt(const WmmParallel& parallel, double longitudeDeg) {
    const Components c = componentsAt(parallel, longitudeDeg);
    const double horizontal = std::sqrt(c.north * c.north + c.east * c.east);
    return {directionOf(c, horizontal), std::sqrt(horizontal * horizontal + c.down * c.down)};
}

FieldElements evaluateField(const WmmModel& model, double latitudeDeg, double longitudeDeg, double heightKm,
                            double decimalYear) {
    return evaluateField(wmmParallel(model, latitudeDeg, heightKm, decimalYear), longitudeDeg);
}

}  // namespace scatter
