#include "scatter/Isocline.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace scatter {

namespace {
// Samples 0.25 degree apart bracket a crossing; halving the bracket 14 times
// puts the latitude within 0.25 / 2^14, about 0.00002 degree (2 m).
constexpr double sampleSpacingDeg = 0.25;
constexpr int bisections = 14;
// The cubic through the four samples around interval k (k - 1 .. k + 2) of
// a meridian, and a bound on its error: the interpolation error of a cubic
// at most 9/16 / 24 of h^4 times the largest fourth derivative, estimated by
// the fourth differences of the samples next to the interval and taken
// sixteen times over, plus a floor for rounding. Where the four samples are
// not all there or not evenly spaced (the band's ends) it is not valid and
// the model is asked every time.
struct Interpolant {
    bool valid = false;
    double origin = 0, spacing = 1;  // latitude of sample k, and signed step to k + 1
    std::array<double, 4> values{};  // samples k - 1 .. k + 2
    double bound = 0;                // degrees of dip
    double at(double latitude) const {
        const double t = (latitude - origin) / spacing;  // 0 at sample k, 1 at k + 1
        const double a = values[0], b = values[1], c = values[2], d = values[3];
        return -t * (t - 1) * (t - 2) / 6 * a + (t + 1) * (t - 1) * (t - 2) / 2 * b -
               (t + 1) * t * (t - 2) / 2 * c + (t + 1) * t * (t - 1) / 6 * d;
    }
};

Interpolant interpolantOver(const IsoclineSampler& sampler, const std::vector<double>& samples, std::size_t k) {
    Interpolant guide;
    const std::vector<double>& latitudes = sampler.sampleLatitudes;
    if (k < 1 || k + 2 >= samples.size()) return guide;
    const double spacing = latitudes[k + 1] - latitudes[k];
    for (std::size_t j = k - 1; j < k + 2; ++j) {
        // Sums of a band's edge and multiples of the spacing: even to the
        // last bits or so, which the bound's floor covers many times over.
        if (std::fabs(latitudes[j + 1] - latitudes[j] - spacing) > 1e-12) return guide;
    }
    auto fourthDifference = [&](std::size_t first) {
        return std::fabs(samples[first] - 4 * samples[first + 1] + 6 * samples[first + 2] - 4 * samples[first + 3] +
                         samples[first + 4]);
    };
    double largest = -1;
    if (k >= 2) largest = std::max(largest, fourthDifference(k - 2));
    if (k + 3 < samples.size()) largest = std::max(largest, fourthDifference(k - 1));
    if (largest < 0 || !std::isfinite(largest)) return guide;
    guide.valid = true;
    guide.origin = latitudes[k];
    guide.spacing = spacing;
    guide.values = {samples[k - 1], samples[k], samples[k + 1], samples[k + 2]};
    guide.bound = 16 * (9.0 / 16 / 24) * largest + 1e-9;
    return guide;
}

}  // namespace

IsoclineSampler makeIsoclineSampler(const FieldModel& model, double heightKm, double southLatitude,
                                    double northLatitude, int hemisphere) {
    IsoclineSampler sampler;
    sampler.model = model;
    sampler.heightKm = heightKm;
    sampler.southLatitude = std::max(-90.0, std::min(southLatitude, northLatitude));
    sampler.northLatitude = std::min(90.0, std::max(southLatitude, northLatitude));
    sampler.hemisphere = hemisphere >= 0 ? 1 : -1;
    const double span = sampler.northLatitude - sampler.southLatitude;
    const int count = std::isfinite(span) ? static_cast<int>(std::ceil(span / sampleSpacingDeg)) + 1 : 1;
    for (int k = 0; k < count; ++k) {
        const double offset = std::min(span, k * sampleSpacingDeg);
        // North: from the southern edge up; south: from the northern edge down.
        const double latitude =
            sampler.hemisphere > 0 ? sampler.southLatitude + offset : sampler.northLatitude - offset;
        sampler.sampleLatitudes.push_back(latitude);
        sampler.parallels.push_back(exactParallel(model, latitude, heightKm));
    }
    return sampler;
}

std::optional<double> isoclineLatitude(IsoclineSampler& sampler, double longitude, double dip) {
    if (sampler.sampleLatitudes.size() < 2 || !std::isfinite(dip)) return std::nullopt;
    auto sameMeridian = [longitude](const auto& m) { return m.first == longitude; };
    auto it = sampler.meridians.end();
    if (sampler.next < sampler.meridians.size() && sameMeridian(sampler.meridians[sampler.next])) {
        it = sampler.meridians.begin() + static_cast<std::ptrdiff_t>(sampler.next);
    } else {
        it = std::find_if(sampler.meridians.begin(), sampler.meridians.end(), sameMeridian);
    }
    if (it == sampler.meridians.end()) {
        std::vector<double> samples;
        samples.reserve(sampler.parallels.size());
        for (const WmmParallel& parallel : sampler.parallels) {
            samples.push_back(sampler.hemisphere * inclinationAt(parallel, longitude));
        }
        sampler.meridians.emplace_back(longitude, std::move(samples));
        it = sampler.meridians.end() - 1;
    }
    sampler.next = static_cast<std::size_t>(it - sampler.meridians.begin()) + 1;
    const std::vector<double>& samples = it->second;
    for (std::size_t k = 0; k + 1 < samples.size(); ++k) {
        if (samples[k] < dip && samples[k + 1] >= dip) {
            const Interpolant guide = interpolantOver(sampler, samples, k);
            double below = sampler.sampleLatitudes[k];      // hemisphere x dip below `dip`
            double above = sampler.sampleLatitudes[k + 1];  // at or above
            for (int n = 0; n < bisections; ++n) {
                const double middle = (below + above) / 2;
                // Each step asks only which side of `dip` the middle lies on:
                // the interpolant answers where it is surely right, the
                // model itself where the two could disagree, so the steps
                // and the latitude found are those of the model alone.
                bool under = false;
                const double guess = guide.valid ? guide.at(middle) : 0.0;
                if (guide.valid && std::fabs(guess - dip) > guide.bound) {
                    under = guess < dip;
                } else {
                    under = sampler.hemisphere * exactDipDegrees(sampler.model, middle, longitude, sampler.heightKm) < dip;
                }
                (under ? below : above) = middle;
            }
            return above;
        }
    }
    return std::nullopt;
}

}  // namespace scatter
