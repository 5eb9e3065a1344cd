// A spot placed as the scatter that carried it: for an aurora report the
// region where the aurora could have reflected the pair, for an FAI report
// F2's marks of the pair, for an Es report the path's midpoint with the
// layer's MUF estimate, for the rest the line between the two stations.
// Computes, never draws: the spot layer draws what comes out, the exports
// write it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "geodesy/GeoPoint.h"
#include "map/MapFrame.h"
#include "scatter/AreaSearch.h"
#include "scatter/FieldModel.h"
#include "scatter/ScatterGeometry.h"
#include "spots/Spot.h"

namespace spotgeo {

// The two ends of a spot, map form (degrees, longitude east): the centres
// of the squares as the program's grid-square conversion gives them.
struct SpotEnds {
    geodesy::GeoPoint spotter;
    geodesy::GeoPoint dx;
};
// Nothing unless both squares are squares.
std::optional<SpotEnds> spotEnds(const spots::Spot& spot);

// ---- Aurora -------------------------------------------------------------

// How far from the reflection condition a point of the AU region may be:
// the two stations' field angles add up to 180 degrees within this.
constexpr float auAspectToleranceDeg = 0.5f;
// The isoclines of the AU zone followed: from the boundary of the present K
// poleward, this far apart (degrees of dip), and the meridians sampled along
// each (degrees of longitude) before a crossing is refined.
constexpr float auIsoclineStepDeg = 0.25f;
constexpr double auMeridianStepDeg = 0.1;
// The zone's poleward end: no isocline past this dip is followed.
constexpr float auZonePolewardDip = 85.0f;
// A heading given in the report narrows the region to this either side of it.
constexpr float headingHalfWidthDeg = 30.0f;
// The boundary taken for a K below 3 or without a K (K = 3's, the quietest
// the table holds), and for K above 9 (K = 9's).
constexpr int lowestBoundaryK = 3;
constexpr int highestBoundaryK = 9;

// The boundary dip (degrees) for a K-index: the table's for 3..9, held to
// that span; K = 3's without a K.
float boundaryDipForK(std::optional<int> kIndex);

struct RegionPoint {
    float latitude = 0;   // degrees, map form
    float longitude = 0;  // degrees, east positive, -180 .. 180
    float dip = 0;        // |dip| of the isocline it lies on, degrees
    float deviationDeg = 0;  // 180 minus the sum of the two field angles, degrees (signed)
};

struct AuRegion {
    std::vector<RegionPoint> points;  // along each isocline from east to west, isoclines poleward
    float boundaryDip = 0;            // the isocline of the present K (degrees)
    bool reach = false;               // the two stations' reaches overlap
};

// The region where the aurora could have reflected a signal from `spotter`
// to `dx` (map form, degrees): points at the scattering height on the
// isoclines of the AU zone (|dip| from `boundaryDip` poleward, in the
// stations' hemisphere, the field from `model` at the height of `geometry`)
// where both stations see the scatter point above their horizon (6365 x the
// angular distance below geometry.maxPathLength / 2, as F3's sweep) and their
// field angles add up to 180 degrees within auAspectToleranceDeg. Each point
// is the crossing of the condition found by halving between two sampled
// meridians. With `headingDeg` (the spotter's beam, degrees from true north)
// only points within headingHalfWidthDeg of it. Across 180 degrees of
// longitude the points come out in -180 .. 180. `model` is the exact model:
// the region is wherever the stations are, not only over the dip table.
AuRegion auReflectionRegion(geodesy::GeoPoint spotter, geodesy::GeoPoint dx, std::optional<float> headingDeg,
                            float boundaryDip, const scatter::FieldModel& model,
                            const scatter::ScatterGeometry& geometry);

// The region's centre as seen from `from` (map form): the point of the
// region nearest the mean of its points' unit vectors (degrees, map form),
// and the bearing to it (degrees from true north, 0..360). Nothing for an
// empty region.
struct RegionAim {
    geodesy::GeoPoint centre;
    float bearingDeg = 0;
};
std::optional<RegionAim> regionCentre(const AuRegion& region, geodesy::GeoPoint from);

// ---- Overlap density ----------------------------------------------------

// Many AU regions at once: the cells of a latitude-longitude grid counted by
// how many regions pass within densityRadiusKm of the cell's centre (each
// region once per cell).
constexpr double densityCellDeg = 0.5;
constexpr double densityRadiusKm = 60.0;
// The grid: rows from the south pole north, columns from 180 W east; a
// cell's index is row * densityColumns + column.
constexpr int densityRows = 360;
constexpr int densityColumns = 720;
static_assert(densityRows * densityCellDeg == 180.0 && densityColumns * densityCellDeg == 360.0);

// The cells one region passes within densityRadiusKm of (their indices,
// ascending, each once): what the region adds to the count of each.
std::vector<std::int32_t> densityCellsOf(const AuRegion& region);

struct DensityCell {
    float latitude = 0;   // the cell's centre, degrees
    float longitude = 0;  // degrees, -180 .. 180
    int count = 0;        // regions within densityRadiusKm
};
struct AuDensity {
    std::vector<DensityCell> cells;  // cells with a count of 1 or more, unordered
    int peak = 0;                    // the largest count
};
AuDensity auDensity(const std::vector<const AuRegion*>& regions);

// The counts kept as regions come and go, so that one region more or less
// costs its own cells and not all the regions' again: a region is added
// with its cells (densityCellsOf) and taken away with the same cells.
// Always equal to auDensity of the regions it holds.
struct DensityGrid {
    std::vector<int> counts;  // by cell index; empty until a region is first added
    int regions = 0;          // the regions it holds
    long overlapCells = 0;    // the cells with a count of 2 or more
};
void addDensityCells(DensityGrid& grid, const std::vector<std::int32_t>& cells);
// `cells` must be those of a region the grid holds.
void removeDensityCells(DensityGrid& grid, const std::vector<std::int32_t>& cells);
// The grid as auDensity gives it (cells by ascending index).
AuDensity densityOf(const DensityGrid& grid);

// ---- FAI ----------------------------------------------------------------

// F2's marks of the pair: the area search of F2 for the two stations as F2
// takes them when their squares are typed (first the spotter, then the heard
// station), on `frame`, with `model`. `goOn` is asked after every tested point
// (false stops: the marks found so far).
std::vector<scatter::ScatterMark> faiMarks(const spots::Spot& spot, const scatter::ScatterGeometry& geometry,
                                           const map::MapFrame& frame, const scatter::FieldModel& model,
                                           const std::function<bool()>& goOn = {});
// The stations of F2 for a spot's squares (each as F2 keeps a typed square).
std::optional<std::array<scatter::StationRecord, 2>> faiStations(const spots::Spot& spot);

// ---- Es -----------------------------------------------------------------

// The Es layer's height, km.
constexpr double esLayerHeightKm = 105.0;
// The MUF estimate of an Es path, MHz: f / sec(i), f the spot's frequency and
// i the angle of incidence at a layer esLayerHeightKm up over each hop's
// midpoint (the spherical Earth of the scatter model, radius 6365 km); a
// path longer than one hop reaches (both ends on the layer's horizon) is
// taken in as few equal hops as it needs. Nothing without a frequency.
std::optional<double> esMufMhz(double frequencyKhz, double distanceKm);
// The colour steps of the legend: an estimate below esMufStepsMhz[0] is step
// 0, from esMufStepsMhz[k - 1] up to esMufStepsMhz[k] step k, above the last
// step esMufStepsMhz.size().
constexpr std::array<double, 4> esMufStepsMhz = {10.0, 20.0, 30.0, 40.0};
std::size_t esMufStep(double mufMhz);
// The great-circle midpoint of two points, map form (degrees).
geodesy::GeoPoint midpoint(geodesy::GeoPoint a, geodesy::GeoPoint b);
// The point a fraction t (0..1) of the way from a to b on the great circle.
geodesy::GeoPoint between(geodesy::GeoPoint a, geodesy::GeoPoint b, double t);

// ---- One spot -----------------------------------------------------------

enum class Placing { None, AuRegion, FaiMarks, EsMidpoint, Line };

// A spot as the layer draws it. `ends` is set when both squares are known;
// what else is set follows `placing`.
struct PlacedSpot {
    Placing placing = Placing::None;
    std::optional<SpotEnds> ends;
    AuRegion region;                          // AuRegion
    std::vector<std::int32_t> densityCells;   // AuRegion: densityCellsOf(region), made with it (on the placer's thread)
    std::vector<scatter::ScatterMark> marks;  // FaiMarks
    geodesy::GeoPoint esPoint;                // EsMidpoint
    std::optional<double> esMufMhz;           // EsMidpoint, with a frequency
};

struct PlaceOptions {
    std::optional<int> kIndex;           // the present K-index
    scatter::FieldModel auModel;         // the exact model (AU regions)
    scatter::FieldModel faiModel;        // F2's model (FAI marks)
    scatter::ScatterGeometry geometry;   // with its derived fields set
    map::MapFrame frame;                 // the FAI search's map
    bool faiMarks = true;                // false: FAI spots are placed as lines (their marks are computed apart)
};
PlacedSpot placeSpot(const spots::Spot& spot, const PlaceOptions& options);

// Where a placed spot's signal was reflected, map form (degrees): the AU
// region's centre (regionCentre), the FAI mark nearest the marks' mean, the
// Es midpoint; nothing for a line or an empty region.
std::optional<geodesy::GeoPoint> reflectionCentre(const PlacedSpot& placed);

}  // namespace spotgeo
