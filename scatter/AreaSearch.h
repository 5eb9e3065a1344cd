// The search for common FAI scatter points of the two stations of F2. The
// search computes; its caller shows: every marked point, the progress and
// the "no solution" verdict go out through AreaSearchEvents, and the search
// asks after every tested point whether to go on.
#pragma once

#include <functional>
#include <vector>

#include "scatter/StationRecord.h"
#include "map/MapFrame.h"
#include "map/ViewProjection.h"
#include "scatter/FieldModel.h"
#include "scatter/ScatterGeometry.h"

namespace scatter {

// The box of points both stations can reach, from four reach points at the
// horizon angle: the edges' west longitudes (radians, WEST positive) and
// latitudes (radians). The western edge is the eastern station's reach due
// west, the eastern edge the western station's reach due east, the southern
// edge the northern station's reach due EAST (not due south) and the northern
// edge the southern station's reach due north. Equal longitudes make station 1
// the eastern one, equal latitudes the northern one.
struct ScatterAreaBox {
    float westEdgeLonWestRad = 0;
    float eastEdgeLonWestRad = 0;
    float southEdgeLatRad = 0;
    float northEdgeLatRad = 0;
};
ScatterAreaBox scatterAreaBox(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                              float maxPathLength);

// A point where the two stations meet the reflection condition.
// Exact model: the point is where the pixel's class was decided (the best
// point of its footprint), the deviation is the one at that point, and the
// pixel is given apart.
struct ScatterMark {
    float x = 0;          // east longitude, degrees
    float y = 0;          // latitude, degrees
    float deviation = 0;  // |delta| at (x, y), degrees: below 0.25 is a close mark
    int screenX = -1, screenY = -1;  // the map pixel (exact model), else -1
    // Table model: the field the scan took at the point. The table's field
    // at a point depends on the cells refined before it, so the same point
    // looked up later may differ; this is the field the mark was judged by.
    FieldDirection field{};
};

struct AreaSearchEvents {
    std::function<void()> noSolution;                // the reaches do not overlap
    std::function<void(float percent)> progress;     // at the start of every column; 100 at the end
    std::function<void(const ScatterMark&)> mark;    // every marked point
    std::function<bool()> goOn;                      // after every tested point; false stops
    // Exact model, optional: every pixel within both stations' horizons with
    // the signed sum at its centre, before its mark (if any) goes out.
    std::function<void(int screenX, int screenY, float deltaDeg)> reached;
};

// How the exact searches go over the pixels. By default they pass over the
// pixels that provably neither hold a mark nor border one that may (discs
// around the pixels evaluated where the bound of scatter/DeviationBound.h
// proves the sum keeps its sign beyond the marking limit), with the very
// marks, events and step boundaries of evaluating every pixel; `everyPixel`
// evaluates them all, as does a search with `reached` (which shows every
// pixel) and a search after the height has changed under it (the pixels
// passed over before are then evaluated after all, at the height of their
// turn). `evaluated`, when given, counts the pixel centres evaluated.
struct PixelSkipping {
    bool everyPixel = false;
    long* evaluated = nullptr;
};

// Scans the points both stations reach and marks every point where their
// field angles add up to within 0.75 degree of 180 degrees with both
// stations in range (slant range below maxPathLength / 2, read afresh at
// every point). Returns true when at least one point was marked.
//
// Table model: the map's pixel grid (lonPerPixel, latPerPixel) over the box
// of scatterAreaBox cut to the map and one step around it, from east to
// west, with the skips of 10 and 3 rows and 2 columns far from the condition
// that decide which points are tested.
// Exact model: every pixel of the map view whose centre lies within both
// stations' true horizons (slant range below geometry.horizonSlantRange; no
// box, no skips: south of the stations too), evaluated at the position the
// view draws it at. A pixel is marked when the condition is met anywhere in
// its footprint: its centre within 0.75 degree, or the signed deviation sum
// changing sign between its centre and its corners. The mark is the best
// point of the footprint: where the sum changes sign, the point where it
// crosses zero (so a pixel the locus crosses is a close mark); else the
// centre or corner nearest the condition. A column's marks go out once its
// western neighbour is evaluated.
// Both: the progress starts at 0 and ends at 100 when the search has run to
// its end (with at least one column scanned).
bool searchScatterArea(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                       const ScatterGeometry& geometry, const map::MapFrame& frame, const FieldModel& field,
                       const AreaSearchEvents& events, const PixelSkipping& skipping = {});

// The search on the view shown: the frame's as above; on the azimuthal view
// every pixel of the disc within both stations' reaches, taken where the view
// shows it, marked by the exact frame search's rule and at its best point
// (its footprint's corners half a pixel either way on the disc, a crossing
// searched for on the straight screen segment from the centre to a corner)
// with either model's field and range limit.
bool searchScatterArea(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                       const ScatterGeometry& geometry, const map::ViewProjection& view, const FieldModel& field,
                       const AreaSearchEvents& events, const PixelSkipping& skipping = {});

// Why a search may find nothing: the stations' distance on the ground and
// the ground reach of each (the horizon angle as an arc, km). Two reaches
// overlap when the stations are less than twice the reach apart.
struct StationReaches {
    double apartKm = 0;
    double reachKm = 0;
    bool overlap = false;
};
StationReaches stationReaches(const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                              const ScatterGeometry& geometry);

// The deviation sum (degrees, single) of the two stations' field angles at a
// scatter point, and their slant ranges: the test of every searched point.
// The angles are taken to degrees with the single 57.29578.
struct Deviation {
    float delta = 0;
    FieldAngle angle0, angle1;
};
Deviation deviationAt(const ScatterPoint& point, geodesy::GeoPoint site0, geodesy::GeoPoint site1, float height);

// A scatterer clicked on the map after the search, as one station sees it.
struct StationView {
    FieldAngle angle;     // the field angle at the scatterer, and the slant range (km)
    float bearing = 0;    // radians clockwise from north, station to scatterer
    float elevation = 0;  // radians above the station's horizon
};
// The point at the scattering height over (latitude, longitude), degrees in
// map form, seen from a station: the bearing, the elevation and the slant
// range that StationView gives, without a field (the marks of the search
// carry them).
struct LineOfSight {
    float bearing = 0;     // radians clockwise from north, station to the point
    float elevation = 0;   // radians above the station's horizon
    float slantRange = 0;  // km
};
LineOfSight lineOfSight(const scatter::StationRecord& station, float latitude, float longitude, float height);

// The scatterer at (latitude, longitude), degrees in map form, with its field
// from `field` at the scattering height, seen from both stations. The
// deviation sum here takes the angles to degrees with the double 57.29577951
// (not the search's single), and the condition is looser than a mark's: a
// clicked scatterer reflects when |delta| is below 0.5 degree with both
// slant ranges below maxPathLength / 2 (the exact model: up to the true
// horizon, horizonSlantRange).
struct ScattererView {
    ScatterPoint point;
    StationView view0, view1;
    float delta = 0;
    bool reflects = false;
};
ScattererView viewScatterer(float latitude, float longitude, const scatter::StationRecord& station0,
                            const scatter::StationRecord& station1, const ScatterGeometry& geometry,
                            const FieldModel& field);
// The same with the field at the scatterer given (`kind` chooses the range
// limit): viewScatterer is this with the field `field` gives there.
ScattererView viewScattererWithField(float latitude, float longitude, const FieldDirection& fieldThere,
                                     const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                                     const ScatterGeometry& geometry, FieldModelKind kind);

// A click on pixel (x, y) of the map view in the exact model, judged as the
// search marks a pixel: the pixel's centre (as the view draws it) when it
// reflects; otherwise the point of the pixel's footprint (half a view step
// either way) nearest the condition: where the sum changes sign between the
// centre and a corner (found by bisection), else the corner with the
// smallest sum. So a click on a close mark gives the lines of a scatter
// point inside that pixel. latitude and longitude are the point evaluated
// (map form: east of 180 may run past it).
struct PixelScatterer {
    double latitude = 0, longitude = 0;
    ScattererView view;
};
PixelScatterer viewScattererInPixel(const map::MapFrame& frame, int x, int y, const scatter::StationRecord& station0,
                                    const scatter::StationRecord& station1, const ScatterGeometry& geometry,
                                    const FieldModel& field);

// A click on pixel (x, y) of the map after F2's search: a click on a marked
// pixel gives the lines of a point in that pixel where the condition holds.
// Exact model: a marked pixel gives its mark's point (the search's best
// point of the pixel), reflecting as the search judged it; the steps below
// answer the other pixels. Table model:
//  1. The point the pointer names: in the table model the position the
//     read-out gives (pointerLatitude, pointerLongitude, map::pixelToGeo),
//     evaluated as viewScatterer does; in the exact model
//     viewScattererInPixel. When it reflects, that is the answer (so a
//     click that gave lines before gives the same lines).
//  2. Otherwise, when the search marked the pixel (`marks`: the search's
//     marks with their screen pixels; only those on (x, y) count), the
//     table model looks at the marked points with the field the search
//     took there, and then at the pixel's footprint (half a view step
//     either way of where the view draws the pixel) from each marked point
//     towards the footprint's corners with that field: where the sum
//     changes sign (by bisection), else the corner; the reflecting point
//     with the smallest |delta| is the answer.
//  3. A marked pixel with no point within half a degree (a mark from 0.5 to
//     0.75 degree whose whole pixel stays so far from the condition) is
//     answered with the marked point itself, reflecting as the search
//     judged it: within 0.75 degree (table model: the point with the
//     search's field; exact: the point of step 1).
// An unmarked pixel where step 1 finds nothing gives a point that does not
// reflect, as before.
PixelScatterer scattererAtClick(const map::MapFrame& frame, int x, int y, float pointerLatitude,
                                float pointerLongitude, const std::vector<ScatterMark>& marks,
                                const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                                const ScatterGeometry& geometry, const FieldModel& field);

// The same on the view shown: the frame's as above; on the azimuthal view a
// click on a marked pixel gives the mark's own point (reflecting, as the
// search judged it), elsewhere the point the read-out names.
PixelScatterer scattererAtClick(const map::ViewProjection& view, int x, int y, float pointerLatitude,
                                float pointerLongitude, const std::vector<ScatterMark>& marks,
                                const scatter::StationRecord& station0, const scatter::StationRecord& station1,
                                const ScatterGeometry& geometry, const FieldModel& field);

}  // namespace scatter
