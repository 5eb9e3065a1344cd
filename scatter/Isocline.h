// Isoclines of the exact field model: along a meridian, the latitude at
// which the dip reaches a given value, for the AU features. In the southern
// hemisphere the isoclines are those of |dip| and lie south of the dip
// equator, so everything is measured poleward in the station's hemisphere.
#pragma once

#include <optional>
#include <vector>

#include "scatter/FieldModel.h"

namespace scatter {

// The dip of the exact model sampled along meridians over a band of
// latitudes, kept for every isocline of one analysis (F3 follows many
// isoclines over the same meridians).
struct IsoclineSampler {
    FieldModel model;
    double heightKm = 0;
    double southLatitude = 0, northLatitude = 0;  // the band searched, degrees
    int hemisphere = 1;                           // +1: dip positive (north), -1: |dip| of negative dips (south)
    std::vector<double> sampleLatitudes;          // ordered equatorward to poleward
    std::vector<WmmParallel> parallels;           // one per sample latitude
    std::vector<std::pair<double, std::vector<double>>> meridians;  // longitude -> hemisphere x dip at the samples
    std::size_t next = 0;  // where the next meridian asked for is looked for first (a sweep asks them in turn)
};

// A sampler over [south, north] (degrees, clamped to the poles) at `heightKm`,
// for a station whose dip has the sign of `hemisphere`.
IsoclineSampler makeIsoclineSampler(const FieldModel& model, double heightKm, double southLatitude,
                                    double northLatitude, int hemisphere);

// The latitude (degrees) on meridian `longitude` (degrees, east positive)
// where hemisphere x dip first reaches `dip` (degrees), going poleward from
// the band's equatorward edge; empty when it does not within the band.
std::optional<double> isoclineLatitude(IsoclineSampler& sampler, double longitude, double dip);

}  // namespace scatter
