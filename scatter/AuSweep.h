// The sweep of the AU features along one isocline: the isocline's crossing
// of each meridian scanned, the crossings within the station's range, and for
// each of them the partner locus to trace. The sweep computes; its caller
// shows: every point in range and its locus go out through AuSweepEvents,
// and the sweep asks after every meridian whether to go on.
#pragma once

#include <functional>
#include <optional>

#include "geodesy/GeoPoint.h"
#include "map/MapFrame.h"
#include "scatter/DipTable.h"
#include "scatter/FieldGeometry.h"
#include "scatter/FieldModel.h"
#include "scatter/Isocline.h"
#include "scatter/ScatterGeometry.h"

namespace scatter {

// The station of an AU analysis in the two forms the sweep uses. They come
// from the same entry but each is rounded on its own, so neither is derived
// from the other here.
struct AuStation {
    geodesy::GeoPoint mapForm;       // degrees, longitude east positive
    geodesy::GeoPoint pointWestRad;  // latitude (radians), longitude (radians, west positive)
};

struct AuSweepEvents {
    // An isocline point within range: x east longitude, y latitude (degrees).
    std::function<void(float x, float y)> point;
    // Right after its point: the partner locus around `scatterPoint` (the
    // isocline point with its field) at `angleDeg` degrees, 180 degrees minus
    // the station's field angle there.
    std::function<void(const ScatterPoint& scatterPoint, float angleDeg)> locus;
    // After every meridian, whether a point was found on it or not; false stops.
    std::function<bool()> goOn;
};

struct AuSweepResult {
    bool found = false;    // at least one point was in range
    bool stopped = false;  // goOn answered false (at the meridian last scanned)
};

// The table model: the isocline of dip `dip` degrees over the meridians
// 55.1 W, 55.1 + step, ... up to 134.9 W (west longitude accumulated in
// single precision). A crossing is in range when 6365 x its distance from the
// station is below geometry.maxPathLength / 2; its field is the isocline's
// own: dip `dip` and a declination a right angle off the isocline's local
// course, taken from its crossings 0.1 degree either side. `searches`, when
// given, is a cache on `table` that a sweep over many dips shares. The
// geometry is read afresh on every meridian, so a caller may change it from
// goOn or while it traces a locus (F8).
AuSweepResult sweepIsocline(const AuStation& station, float dip, float step, const DipTable& table,
                            DipSearchCache* searches, const ScatterGeometry& geometry, const AuSweepEvents& events);

// The exact model's side: the station's |dip| and hemisphere, and the
// isoclines found along meridians over the band of latitudes within the
// station's reach (made at the height and range of `geometry` now). In the
// south the isoclines are those of |dip| (the auroral zone lies toward the
// south magnetic pole) and the sweep runs south.
// The equatorward edge of the auroral zone at its widest: the zone's
// southern boundary for K = 9, |dip| in degrees. No AU scatter point lies at
// a lower |dip|.
constexpr float auroralZoneLowestDip = 66.3f;

// The dip (degrees) of the AU zone's southern boundary for each K-index 3..9
// (F4's table, singles); nothing for any other value.
std::optional<float> auBoundaryDip(float kIndex);

// The first isocline of the exact F3 sweep: one degree above the station's
// whole |dip|, and never equatorward of the auroral zone.
float firstExactAuIsocline(float stationDip);

struct ExactAuSweep {
    IsoclineSampler sampler;
    float stationDip = 0;  // |dip| at the station, degrees
    int hemisphere = 1;    // +1 north (dip positive), -1 south
};
ExactAuSweep startExactAuSweep(const FieldModel& model, const AuStation& station, const ScatterGeometry& geometry);

// sweepIsocline for the exact model: the isocline of |dip| `dip` degrees over
// meridians `step` degrees apart (counted, not accumulated) from 0.1 degree
// inside the frame's eastern edge to 0.1 degree inside its western edge, once
// round the globe at most; each point's field from `model` at the height read
// then.
AuSweepResult sweepIsoclineExact(const AuStation& station, ExactAuSweep& sweep, float dip, float step,
                                 const FieldModel& model, const map::MapFrame& frame, const ScatterGeometry& geometry,
                                 const AuSweepEvents& events);

}  // namespace scatter
