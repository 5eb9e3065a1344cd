#include "scatter/AspectLoss.h"

#include <cmath>

namespace scatter {

double aspectLossDb(double deviationSumDeg) {
    double aspectDeg = std::fabs(deviationSumDeg) / 2.0;
    double loss = 0, from = 0;
    for (const LossSegment& segment : aspectLossCurve) {
        const double to = aspectDeg < segment.untilAspectDeg ? aspectDeg : segment.untilAspectDeg;
        loss += (to - from) * segment.dbPerDegree;
        if (aspectDeg <= segment.untilAspectDeg) break;
        from = segment.untilAspectDeg;
    }
    return loss;
}

int lossClassOf(double lossDb) {
    for (std::size_t k = 0; k < lossClassUpperDb.size(); ++k)
        if (lossDb <= lossClassUpperDb[k]) return static_cast<int>(k);
    return -1;
}

}  // namespace scatter
