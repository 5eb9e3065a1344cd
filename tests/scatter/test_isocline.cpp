// The exact model's isoclines: the latitude found on a meridian is, to the
// bit, that of a plain bisection asking the model at every step, though the
// search answers most steps from the samples of the meridian.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "scatter/FieldModel.h"
#include "scatter/Isocline.h"

namespace {

// The first sample interval poleward where hemisphere x dip reaches `dip`,
// halved 14 times with the model asked at every middle.
std::optional<double> plainBisection(const scatter::IsoclineSampler& sampler, double longitude, double dip) {
    const auto& latitudes = sampler.sampleLatitudes;
    auto value = [&](double latitude) {
        return sampler.hemisphere * scatter::exactDipDegrees(sampler.model, latitude, longitude, sampler.heightKm);
    };
    for (std::size_t k = 0; k + 1 < latitudes.size(); ++k) {
        const double here = sampler.hemisphere * scatter::evaluateField(sampler.parallels[k], longitude).inclinationDeg;
        const double next =
            sampler.hemisphere * scatter::evaluateField(sampler.parallels[k + 1], longitude).inclinationDeg;
        if (here < dip && next >= dip) {
            double below = latitudes[k], above = latitudes[k + 1];
            for (int n = 0; n < 14; ++n) {
                const double middle = (below + above) / 2;
                (value(middle) < dip ? below : above) = middle;
            }
            return above;
        }
    }
    return std::nullopt;
}

TEST(Isocline, LatitudesAreThoseOfAPlainBisection) {
    const scatter::FieldModel model = scatter::exactFieldModel(2026.0);
    struct Case {
        double south, north;
        int hemisphere;
        double height;
    };
    // Bands as F3 searches them (a station's reach either way), in both
    // hemispheres, the last one reaching the north pole.
    const Case cases[] = {
        {30, 51.2, 1, 110}, {45.5, 66.7, 1, 110}, {60, 81.2, 1, 95}, {75, 96, 1, 110},
        {-52, -30.8, -1, 110}, {-70, -48.8, -1, 130}, {-20, 1.2, -1, 110},
    };
    int found = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.south << " to " << c.north);
        scatter::IsoclineSampler sampler = scatter::makeIsoclineSampler(model, c.height, c.south, c.north, c.hemisphere);
        for (double longitude = -178.3; longitude < 180; longitude += 23.3) {
            for (double dip = 20.0; dip < 89; dip += 2.9) {
                const std::optional<double> searched = scatter::isoclineLatitude(sampler, longitude, dip);
                const std::optional<double> plain = plainBisection(sampler, longitude, dip);
                ASSERT_EQ(searched.has_value(), plain.has_value()) << longitude << " " << dip;
                if (!searched) continue;
                ++found;
                EXPECT_EQ(*searched, *plain) << "longitude " << longitude << ", dip " << dip;
            }
        }
    }
    EXPECT_GT(found, 300);
}

}  // namespace
