#include "scatter/Isocline.h"

#include <algorithm>
#include <cmath>

namespace scatter {

namespace {
// Samples 0.25 degree apart bracket a crossing; halving the bracket 14 times
// puts the latitude within 0.25 / 2^14, about 0.00002 degree (2 m).
constexpr double sampleSpacingDeg = 0.25;
constexpr int bisections = 14;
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
    auto it = std::find_if(sampler.meridians.begin(), sampler.meridians.end(),
                           [longitude](const auto& m) { return m.first == longitude; });
    if (it == sampler.meridians.end()) {
        std::vector<double> samples;
        samples.reserve(sampler.parallels.size());
        for (const WmmParallel& parallel : sampler.parallels) {
            samples.push_back(sampler.hemisphere * evaluateField(parallel, longitude).inclinationDeg);
        }
        sampler.meridians.emplace_back(longitude, std::move(samples));
        it = sampler.meridians.end() - 1;
    }
    const std::vector<double>& samples = it->second;
    for (std::size_t k = 0; k + 1 < samples.size(); ++k) {
        if (samples[k] < dip && samples[k + 1] >= dip) {
            double below = sampler.sampleLatitudes[k];      // hemisphere x dip below `dip`
            double above = sampler.sampleLatitudes[k + 1];  // at or above
            for (int n = 0; n < bisections; ++n) {
                const double middle = (below + above) / 2;
                const double value =
                    sampler.hemisphere * exactDipDegrees(sampler.model, middle, longitude, sampler.heightKm);
                (value < dip ? below : above) = middle;
            }
            return above;
        }
    }
    return std::nullopt;
}

}  // namespace scatter
