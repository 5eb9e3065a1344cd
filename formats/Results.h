// What the analyses have drawn on the map, kept as data so that it can leave
// the program as GeoJSON, KML or CSV: the stations, F2's marks and clicked
// scatterers, the loci of F1, F3 and F4 and the isocline points of the AU
// sweeps, with the scattering height and field model they were computed at;
// and the spots the spot layer shows.
// Cleared whenever the map is drawn afresh (F5, the start of the run); the
// spot layer's spots are added when an export is made.
#pragma once

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace formats {

// Degrees, WGS84: latitude north positive, longitude east positive.
struct ResultPoint {
    double latitude = 0;
    double longitude = 0;
};

// How a station sees a point at the scattering height, as F2 prints it for
// a clicked scatterer: the bearing (degrees clockwise from true north, 0 to
// 360), the elevation (degrees above the station's horizon) and the
// distance along the line of sight (the slant range, km).
struct ResultSight {
    double bearingDeg = 0;
    double elevationDeg = 0;
    double distanceKm = 0;
};

struct ResultStation {
    std::string name;  // the grid square as entered
    std::string role;  // "station 1", "station 2", "AU station"
    ResultPoint at;
};

// One point F2 marked.
struct ResultMark {
    ResultPoint at;
    float deviationDeg = 0;  // |sum of the two field angles - 180|
    bool close = false;      // within 0.25 degree (else within 0.75)
    int colour = 0;          // as drawn
    int pixelX = 0, pixelY = 0;  // the screen pixel coloured
    std::array<ResultSight, 2> sights{};  // from station 1 and station 2
    // The expected loss against perpendicular at `at` (exact field model
    // only, else NaN): scatter/AspectLoss.h.
    float aspectLossDb = std::numeric_limits<float>::quiet_NaN();
};

// A scatterer clicked after F2's search, with the lines printed for it.
struct ResultScatterer {
    ResultPoint at;
    float deviationDeg = 0;
    bool reflects = false;
    std::vector<std::string> lines;  // empty when it does not reflect
    std::array<ResultSight, 2> sights{};  // from station 1 and station 2, reflecting or not
};

// One locus as drawn: branches of points joined by lines.
struct ResultLocus {
    std::string kind;  // "isoflection" (F1) or "au partner" (F3, F4)
    float angleDeg = 0;
    int colour = 0;
    std::vector<std::vector<ResultPoint>> branches;
};

struct ResultIsoclinePoint {
    ResultPoint at;
    int colour = 0;
};

// A spot's geometry: none (a square not known), a MultiPoint (an AU
// region's points, F2's marks), a Point (an Es midpoint), a LineString
// (the two squares, for tropo, meteor scatter and the rest).
enum class SpotShape { None, Points, Point, Line };

struct SpotRecordPoint {
    ResultPoint at;  // degrees
    // The deviation from the reflection condition (degrees, AU and FAI
    // points), the MUF estimate (MHz, an Es midpoint); NaN for none.
    double value = std::numeric_limits<double>::quiet_NaN();
};

// A spot of the spot layer as drawn (or of `quorvane spots --placed`): the
// report (calls, squares, band, class and time) and the points its scatter
// was placed at (spotgeo/SpotGeometry.h). Its texts are the report's, as
// heard; the writers (formats/SpotRecords.h) make them printable.
struct SpotRecord {
    std::string date;  // "YYYYMMDD" where the source gives one, else empty
    std::string time;  // "19:04", "--:--" without one
    std::string band;  // "2m"
    std::string spotter, spotterSquare, dx, dxSquare;
    std::string spotClass;  // "AU", "FAI", "Es", "TR", "MS", "other", "-"; a guessed one ends in '?'
    std::string placing;    // "au-region", "fai-marks", "es-midpoint", "line", "none"
    std::string pointKind;  // each point's kind: "au", "fai", "es", "line"
    SpotShape shape = SpotShape::None;
    std::vector<SpotRecordPoint> points;  // in the shape's order (a line: the spotter's end first)
    int valueDecimals = 3;                // how the points' values are written
    double mufMhz = std::numeric_limits<double>::quiet_NaN();  // an Es midpoint's MUF estimate; NaN for none
};

struct ResultRecord {
    std::vector<ResultStation> stations;
    std::vector<ResultMark> marks;
    std::vector<ResultScatterer> scatterers;
    std::vector<ResultLocus> loci;
    std::vector<ResultIsoclinePoint> isoclinePoints;
    // The conditions of the last analysis drawn.
    float heightKm = 110;
    bool exactField = false;  // WMM at `epoch` (else the dip table)
    double epoch = 0;         // decimal year, exact field only
    std::optional<float> kIndex;  // F4's K-index
    // The K-index forecast's slot chosen when the picture is made, one line
    // ("Forecast slot 2026-05-28 03:00 UTC, 3 h: Kp 5.33 predicted"); empty
    // for none.
    std::string forecastSlot;
    // The classes of F2's loss shading as drawn (colour, meaning), for the
    // legend; empty when nothing was shaded.
    std::vector<std::pair<int, std::string>> shading;
    // The spots the spot layer shows, newest first, when it is shown; not
    // cleared by F5 (the layer stays): filled when an export is made.
    std::vector<SpotRecord> spots;
};

// True when nothing has been drawn since the map was last cleared and no
// spot is shown.
bool nothingDrawn(const ResultRecord& record);

}  // namespace formats
