#include "dipgen/Wmm.h"

#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

namespace dipgen {

namespace {

// WGS-84 ellipsoid and the model's reference radius, km.
constexpr double semiMajorAxisKm = 6378.137;
constexpr double flattening = 1 / 298.257223563;
constexpr double eccentricitySquared = flattening * (2 - flattening);
constexpr double referenceRadiusKm = 6371.2;

constexpr double pi = 3.14159265358979323846;
constexpr double degToRad = pi / 180;
constexpr double radToDeg = 180 / pi;

constexpr int maxDegree = 15;  // room for the models published so far (12) and high-degree variants

inline std::size_t coefficientIndex(int n, int m) { return static_cast<std::size_t>(n * (n + 1) / 2 + m); }

bool readArray(const nlohmann::json& root, const char* key, std::size_t count, std::vector<double>& out,
               std::string& error) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_array()) {
        error = std::string("the coefficient file has no array \"") + key + "\"";
        return false;
    }
    if (it->size() < count) {
        error = std::string("the array \"") + key + "\" holds " + std::to_string(it->size()) +
                " values, n_max asks for " + std::to_string(count);
        return false;
    }
    out.assign(count, 0.0);
    for (std::size_t k = 0; k < count; ++k) {
        const auto& v = (*it)[k];
        if (!v.is_number()) {
            error = std::string("value ") + std::to_string(k) + " of \"" + key + "\" is not a number";
            return false;
        }
        out[k] = v.get<double>();
    }
    return true;
}

}  // namespace

double validFrom(const WmmModel& model) { return model.epoch; }
double validUntil(const WmmModel& model) { return model.epoch + 5.0; }

bool parseWmmJson(const std::string& text, WmmModel& model, std::string& error) {
    nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        error = "the coefficient file is not a JSON object";
        return false;
    }
    auto nMax = root.find("n_max");
    auto epoch = root.find("epoch");
    if (nMax == root.end() || !nMax->is_number_integer() || epoch == root.end() || !epoch->is_number()) {
        error = "the coefficient file lacks a whole \"n_max\" or a numeric \"epoch\"";
        return false;
    }
    WmmModel parsed;
    parsed.nMax = nMax->get<int>();
    parsed.epoch = epoch->get<double>();
    if (parsed.nMax < 1 || parsed.nMax > maxDegree) {
        error = "n_max " + std::to_string(parsed.nMax) + " is outside 1.." + std::to_string(maxDegree);
        return false;
    }
    auto name = root.find("name");
    parsed.name = (name != root.end() && name->is_string()) ? name->get<std::string>() : std::string("unnamed");
    const std::size_t count = coefficientIndex(parsed.nMax, parsed.nMax) + 1;
    if (!readArray(root, "main_field_coeff_g", count, parsed.g, error) ||
        !readArray(root, "main_field_coeff_h", count, parsed.h, error) ||
        !readArray(root, "secular_var_coeff_g", count, parsed.gDot, error) ||
        !readArray(root, "secular_var_coeff_h", count, parsed.hDot, error)) {
        return false;
    }
    model = std::move(parsed);
    return true;
}

FieldElements evaluateField(const WmmModel& model, double latitudeDeg, double longitudeDeg, double heightKm,
                            double decimalYear) {
    // Geodetic to geocentric spherical coordinates.
    const double phi = latitudeDeg * degToRad;
    const double lambda = longitudeDeg * degToRad;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double primeVertical = semiMajorAxisKm / std::sqrt(1 - eccentricitySquared * sinPhi * sinPhi);
    const double p = (primeVertical + heightKm) * cosPhi;
    const double z = (primeVertical * (1 - eccentricitySquared) + heightKm) * sinPhi;
    const double r = std::sqrt(p * p + z * z);
    const double sinLat = z / r;  // sine of the geocentric latitude
    const double cosLat = p / r;
    const double geocentricLatitude = std::asin(sinLat);

    // Schmidt semi-normalised P(n, m)(sin lat') and their derivatives with
    // respect to the geocentric latitude, by the usual recursions in degree.
    const int nMax = model.nMax;
    std::array<std::array<double, maxDegree + 1>, maxDegree + 1> P{};
    std::array<std::array<double, maxDegree + 1>, maxDegree + 1> dP{};
    P[0][0] = 1;
    dP[0][0] = 0;
    for (int n = 1; n <= nMax; ++n) {
        for (int m = 0; m <= n; ++m) {
            if (m == n) {
                // Sectoral terms: the m = 0 term has no factor sqrt(2) in its
                // normalisation, hence the plain start at n = 1.
                const double k = (n == 1) ? 1.0 : std::sqrt((2.0 * n - 1) / (2.0 * n));
                P[n][n] = k * cosLat * P[n - 1][n - 1];
                dP[n][n] = k * (cosLat * dP[n - 1][n - 1] - sinLat * P[n - 1][n - 1]);
            } else {
                const double denominator = std::sqrt(double(n * n - m * m));
                const double a = (2.0 * n - 1) / denominator;
                const double b = std::sqrt(double((n - 1) * (n - 1) - m * m)) / denominator;
                const double previous2 = (n >= 2) ? P[n - 2][m] : 0.0;
                const double previous2d = (n >= 2) ? dP[n - 2][m] : 0.0;
                P[n][m] = a * sinLat * P[n - 1][m] - b * previous2;
                dP[n][m] = a * (sinLat * dP[n - 1][m] + cosLat * P[n - 1][m]) - b * previous2d;
            }
        }
    }

    // Synthesis of the geocentric components X', Y', Z'.
    const double dt = decimalYear - model.epoch;
    const double ratio = referenceRadiusKm / r;
    double radialPower = ratio * ratio;  // (a / r)^(n + 2) for n = 0
    double northPrime = 0, eastPrime = 0, downPrime = 0;
    for (int n = 1; n <= nMax; ++n) {
        radialPower *= ratio;
        double sumNorth = 0, sumEast = 0, sumDown = 0;
        for (int m = 0; m <= n; ++m) {
            const std::size_t k = coefficientIndex(n, m);
            const double gnm = model.g[k] + dt * model.gDot[k];
            const double hnm = model.h[k] + dt * model.hDot[k];
            const double cosM = std::cos(m * lambda);
            const double sinM = std::sin(m * lambda);
            const double cosine = gnm * cosM + hnm * sinM;
            sumNorth += cosine * dP[n][m];
            sumEast += m * (gnm * sinM - hnm * cosM) * P[n][m];
            sumDown += cosine * P[n][m];
        }
        northPrime -= radialPower * sumNorth;
        eastPrime += radialPower * sumEast;
        downPrime -= (n + 1) * radialPower * sumDown;
    }
    eastPrime /= cosLat;

    // Rotate from the geocentric to the geodetic frame.
    const double psi = geocentricLatitude - phi;
    FieldElements out;
    out.north = northPrime * std::cos(psi) - downPrime * std::sin(psi);
    out.east = eastPrime;
    out.down = northPrime * std::sin(psi) + downPrime * std::cos(psi);
    out.horizontal = std::sqrt(out.north * out.north + out.east * out.east);
    out.total = std::sqrt(out.horizontal * out.horizontal + out.down * out.down);
    out.inclinationDeg = std::atan2(out.down, out.horizontal) * radToDeg;
    out.declinationDeg = std::atan2(out.east, out.north) * radToDeg;
    return out;
}

}  // namespace dipgen
