// Spots placed as their scatter: the AU reflection region of a pair checked
// point by point by a computation of its own (vectors in double precision,
// the field straight from the magnetic model), an FAI spot's marks against
// F2's search, an Es spot's MUF against the formula, and the bad input.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geodesy/GridSquare.h"
#include "map/Frames.h"
#include "map/Rasterise.h"
#include "spots/SpotLog.h"
#include "scatter/AreaSearch.h"
#include "scatter/Wmm.h"
#include "spotgeo/SpotGeometry.h"
#include "spots/Classify.h"
#include "tests/support/FixedDate.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double earthKm = 6365.0;  // the scatter model's sphere
// How close the region's points must meet the reflection condition, as this
// file computes it: the model's own tolerance is tighter (0.5 degree); this
// leaves room for the model's single precision.
constexpr double conditionToleranceDeg = 0.85;

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec scaled(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(Vec a) { return std::sqrt(dot(a, a)); }
Vec unitAt(double latDeg, double lonDeg) {
    const double la = latDeg * pi / 180, lo = lonDeg * pi / 180;
    return {std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
}
double angleDeg(Vec a, Vec b) { return std::acos(std::clamp(dot(a, b) / (norm(a) * norm(b)), -1.0, 1.0)) * 180 / pi; }

struct Independent {
    double deviationDeg = 0;    // 180 minus the two angles to the field line
    double elevationA = 0, elevationB = 0;  // degrees above each station's horizon
    double dipDeg = 0;          // the field's dip at the point, degrees
};

// The reflection condition at a scatter point `heightKm` over (lat, lon),
// from the field vector of the magnetic model at that point.
Independent judge(double lat, double lon, geodesy::GeoPoint a, geodesy::GeoPoint b, double heightKm, double epoch) {
    const scatter::FieldElements field = scatter::evaluateField(scatter::wmm2025(), lat, lon, heightKm, epoch);
    const double la = lat * pi / 180, lo = lon * pi / 180;
    const Vec up = unitAt(lat, lon);
    const Vec east{-std::sin(lo), std::cos(lo), 0};
    const Vec north{-std::sin(la) * std::cos(lo), -std::sin(la) * std::sin(lo), std::cos(la)};
    const Vec line{field.north * north.x + field.east * east.x - field.down * up.x,
                   field.north * north.y + field.east * east.y - field.down * up.y,
                   field.north * north.z + field.east * east.z - field.down * up.z};
    const Vec point = scaled(up, earthKm + heightKm);
    const Vec sa = scaled(unitAt(a.latitude, a.longitude), earthKm);
    const Vec sb = scaled(unitAt(b.latitude, b.longitude), earthKm);
    Independent out;
    out.deviationDeg = 180 - angleDeg(sa - point, line) - angleDeg(sb - point, line);
    out.elevationA = 90 - angleDeg(point - sa, sa);
    out.elevationB = 90 - angleDeg(point - sb, sb);
    out.dipDeg = field.inclinationDeg;
    return out;
}

scatter::ScatterGeometry geometryAt(float heightKm) {
    scatter::ScatterGeometry geometry;
    geometry.height = heightKm;
    scatter::updateScatterGeometry(geometry);
    return geometry;
}

spots::Spot spotOf(const std::string& from, const std::string& to, spots::Propagation propagation,
                   double frequencyKhz = 144300) {
    spots::Spot spot;
    spot.spotter = "SP0T";
    spot.dx = "DX0X";
    spot.spotterSquare = from;
    spot.dxSquare = to;
    spot.frequencyKhz = frequencyKhz;
    spot.propagation = propagation;
    return spot;
}

TEST(SpotGeometry, AuRegionPointsMeetTheConditionAboveBothHorizons) {
    struct Case {
        const char* name;
        const char* spotter;
        const char* dx;
        int k;
    };
    // Pairs whose reaches overlap under the auroral zone of their K.
    const Case cases[] = {
        {"Europe: Berlin and Liverpool", "JO62", "IO83", 7},
        {"North America: Connecticut and Michigan", "FN31", "EN52", 7},
        {"Scandinavia, the region over its northern side: southern Norway and Finland", "JP40", "KP20", 3},
    };
    const double epoch = testsupport::fixedEpoch();
    const scatter::FieldModel model = scatter::exactFieldModel(epoch);
    const scatter::ScatterGeometry geometry = geometryAt(110);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ends = spotgeo::spotEnds(spotOf(c.spotter, c.dx, spots::Propagation::Aurora));
        ASSERT_TRUE(ends);
        const float boundary = spotgeo::boundaryDipForK(c.k);
        const spotgeo::AuRegion region = spotgeo::auReflectionRegion(ends->spotter, ends->dx, std::nullopt, boundary, model, geometry);
        EXPECT_TRUE(region.reach);
        ASSERT_GE(region.points.size(), 5u);
        for (const spotgeo::RegionPoint& p : region.points) {
            const Independent seen = judge(p.latitude, p.longitude, ends->spotter, ends->dx, geometry.height, epoch);
            EXPECT_LE(std::fabs(seen.deviationDeg), conditionToleranceDeg) << p.latitude << " " << p.longitude;
            EXPECT_GT(seen.elevationA, 0.0);
            EXPECT_GT(seen.elevationB, 0.0);
            // In the auroral zone: at or poleward of the boundary of K.
            EXPECT_GE(std::fabs(seen.dipDeg), boundary - 0.01);
        }
    }
}

TEST(SpotGeometry, AHeadingNarrowsTheRegionToTheBeam) {
    const scatter::FieldModel model = scatter::exactFieldModel(testsupport::fixedEpoch());
    const scatter::ScatterGeometry geometry = geometryAt(110);
    const auto ends = spotgeo::spotEnds(spotOf("JO62", "IO83", spots::Propagation::Aurora));
    ASSERT_TRUE(ends);
    const float boundary = spotgeo::boundaryDipForK(7);
    const spotgeo::AuRegion whole = spotgeo::auReflectionRegion(ends->spotter, ends->dx, std::nullopt, boundary, model, geometry);
    const spotgeo::AuRegion beam = spotgeo::auReflectionRegion(ends->spotter, ends->dx, 330.0f, boundary, model, geometry);
    ASSERT_FALSE(beam.points.empty());
    EXPECT_LT(beam.points.size(), whole.points.size());
    for (const spotgeo::RegionPoint& p : beam.points) {
        // The course from Berlin, by the haversine's own bearing formula.
        const double la1 = ends->spotter.latitude * pi / 180, la2 = p.latitude * pi / 180;
        const double dl = (p.longitude - ends->spotter.longitude) * pi / 180;
        const double course = std::atan2(std::sin(dl) * std::cos(la2),
                                         std::cos(la1) * std::sin(la2) - std::sin(la1) * std::cos(la2) * std::cos(dl)) * 180 / pi;
        double off = std::fmod(course - 330.0 + 540.0, 360.0) - 180.0;
        // The program's bearing is its own single-precision one: within a degree of this.
        EXPECT_LE(std::fabs(off), spotgeo::headingHalfWidthDeg + 1.0);
    }
    // The beam's centre lies in the beam.
    const auto aim = spotgeo::regionCentre(beam, ends->spotter);
    ASSERT_TRUE(aim);
    EXPECT_NEAR(std::fmod(aim->bearingDeg - 330.0f + 540.0f, 360.0f) - 180.0f, 0.0f, spotgeo::headingHalfWidthDeg);
}

TEST(SpotGeometry, BadPairsPlaceNothingWrong) {
    const scatter::FieldModel model = scatter::exactFieldModel(testsupport::fixedEpoch());
    const scatter::ScatterGeometry geometry = geometryAt(110);
    // Beyond each other's reach: London and Moscow.
    const auto far = spotgeo::spotEnds(spotOf("IO91", "KO85", spots::Propagation::Aurora));
    ASSERT_TRUE(far);
    const spotgeo::AuRegion none = spotgeo::auReflectionRegion(far->spotter, far->dx, std::nullopt, 66.3f, model, geometry);
    EXPECT_FALSE(none.reach);
    EXPECT_TRUE(none.points.empty());
    // Across 180 degrees: Anadyr and Nome. Every point lies in -180..180 and
    // meets the condition as the independent computation sees it.
    const auto across = spotgeo::spotEnds(spotOf("RP94", "AP54", spots::Propagation::Aurora));
    ASSERT_TRUE(across);
    const spotgeo::AuRegion region = spotgeo::auReflectionRegion(across->spotter, across->dx, std::nullopt, 66.3f, model, geometry);
    EXPECT_TRUE(region.reach);
    for (const spotgeo::RegionPoint& p : region.points) {
        EXPECT_GE(p.longitude, -180.0f);
        EXPECT_LE(p.longitude, 180.0f);
        const Independent seen = judge(p.latitude, p.longitude, across->spotter, across->dx, geometry.height, testsupport::fixedEpoch());
        EXPECT_LE(std::fabs(seen.deviationDeg), conditionToleranceDeg);
    }
    // Squares that are not squares: nothing placed, no line.
    spotgeo::PlaceOptions options;
    options.auModel = model, options.faiModel = model, options.geometry = geometry;
    const spotgeo::PlacedSpot placed = spotgeo::placeSpot(spotOf("JO6", "ZZ99", spots::Propagation::Aurora), options);
    EXPECT_EQ(placed.placing, spotgeo::Placing::None);
    EXPECT_FALSE(placed.ends);
}

// The MUF estimate by a computation of its own: the incidence angle as the
// angle at the reflection point between the ray to the station and the
// vertical, from the vectors of the two points.
double esMufByVectors(double frequencyMhz, double distanceKm, int hops) {
    const double half = distanceKm / hops / 2 / earthKm;  // radians
    const Vec station = scaled(unitAt(0, 0), earthKm);
    const Vec reflection = scaled(unitAt(0, half * 180 / pi), earthKm + spotgeo::esLayerHeightKm);
    const double incidence = angleDeg(station - reflection, scaled(reflection, -1)) * pi / 180;
    return frequencyMhz / (1 / std::cos(incidence));
}

TEST(SpotGeometry, EsMufIsTheFrequencyOverTheSecantOfIncidence) {
    struct Case {
        double frequencyKhz, distanceKm;
        int hops;  // as the path needs at 105 km (one hop reaches about 2290 km)
    };
    const Case cases[] = {{50150, 1500, 1}, {144300, 1800, 1}, {144300, 2200, 1}, {70200, 900, 1}, {50110, 3000, 2}, {144174, 4000, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frequencyKhz) + " kHz over " + std::to_string(c.distanceKm) + " km");
        const std::optional<double> muf = spotgeo::esMufMhz(c.frequencyKhz, c.distanceKm);
        ASSERT_TRUE(muf);
        EXPECT_NEAR(*muf, esMufByVectors(c.frequencyKhz / 1000, c.distanceKm, c.hops), 1e-6);
    }
    EXPECT_FALSE(spotgeo::esMufMhz(0, 1500)) << "no frequency, no estimate";
    // A spot placed: its midpoint and the estimate of its own path.
    spotgeo::PlaceOptions options;
    const spotgeo::PlacedSpot placed = spotgeo::placeSpot(spotOf("JN45", "IO91", spots::Propagation::Es, 144300), options);
    ASSERT_EQ(placed.placing, spotgeo::Placing::EsMidpoint);
    ASSERT_TRUE(placed.ends);
    const double d = angleDeg(unitAt(placed.ends->spotter.latitude, placed.ends->spotter.longitude),
                              unitAt(placed.ends->dx.latitude, placed.ends->dx.longitude)) * pi / 180 * earthKm;
    ASSERT_TRUE(placed.esMufMhz);
    EXPECT_NEAR(*placed.esMufMhz, esMufByVectors(144.3, d, 1), 1e-3);
    EXPECT_NEAR(angleDeg(unitAt(placed.esPoint.latitude, placed.esPoint.longitude), unitAt(placed.ends->spotter.latitude, placed.ends->spotter.longitude)),
                angleDeg(unitAt(placed.esPoint.latitude, placed.esPoint.longitude), unitAt(placed.ends->dx.latitude, placed.ends->dx.longitude)), 1e-3);
    // The legend's steps.
    EXPECT_EQ(spotgeo::esMufStep(9.99), 0u);
    EXPECT_EQ(spotgeo::esMufStep(10.0), 1u);
    EXPECT_EQ(spotgeo::esMufStep(45.0), spotgeo::esMufStepsMhz.size());
}

TEST(SpotGeometry, FaiSpotMarksAreF2sMarks) {
    const map::MapRect rect{62, 40, -5, 25};
    const map::MapFrame frame = map::frameOfRect(rect);
    const scatter::ScatterGeometry geometry = geometryAt(110);
    for (const scatter::FieldModel& model : {scatter::exactFieldModel(testsupport::fixedEpoch())}) {
        const spots::Spot spot = spotOf("JO50", "JN79", spots::Propagation::Fai);
        // F2's stations as its typed entry makes them: the square completed
        // with MM and converted by the program's grid-square conversion.
        std::array<scatter::StationRecord, 2> typed;
        const char* squares[2] = {"JO50", "JN79"};
        for (int i = 0; i < 2; ++i) {
            std::string text = squares[i];
            geodesy::GridSquareCodes codes;
            const geodesy::GeoPoint radians = geodesy::gridSquareToGeo(text, codes, nullptr);
            typed[static_cast<std::size_t>(i)] = {static_cast<float>(radians.latitude * geodesy::radToDeg),
                                                  static_cast<float>(radians.longitude * geodesy::radToDeg), text};
        }
        std::vector<scatter::ScatterMark> f2;
        scatter::AreaSearchEvents events;
        events.noSolution = [] {};
        events.progress = [](float) {};
        events.mark = [&f2](const scatter::ScatterMark& m) { f2.push_back(m); };
        events.goOn = [] { return true; };
        scatter::searchScatterArea(typed[0], typed[1], geometry, frame, model, events);
        const std::vector<scatter::ScatterMark> marks = spotgeo::faiMarks(spot, geometry, frame, model);
        ASSERT_FALSE(f2.empty());
        ASSERT_EQ(marks.size(), f2.size());
        for (std::size_t k = 0; k < marks.size(); ++k) {
            EXPECT_EQ(marks[k].x, f2[k].x);
            EXPECT_EQ(marks[k].y, f2[k].y);
            EXPECT_EQ(marks[k].screenX, f2[k].screenX);
            EXPECT_EQ(marks[k].screenY, f2[k].screenY);
        }
    }
}

std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tests/spotgeo/fixtures/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SpotGeometry, OverlapDensityPeaksWhereTheRegionsIntersect) {
    // An evening of 20 AU reports from around the North Sea and the Baltic.
    spots::ReadOptions read;
    read.kIndex = 7;
    const spots::SpotLog log = spots::readSpotSource(readFixture("au_evening.txt"), read);
    ASSERT_EQ(log.spots.size(), 20u);
    const scatter::FieldModel model = scatter::exactFieldModel(testsupport::fixedEpoch());
    const scatter::ScatterGeometry geometry = geometryAt(110);
    std::vector<spotgeo::AuRegion> regions;
    for (const spots::Spot& spot : log.spots) {
        ASSERT_EQ(spot.propagation, spots::Propagation::Aurora) << spot.dx;
        const auto ends = spotgeo::spotEnds(spot);
        ASSERT_TRUE(ends) << spot.dx;
        regions.push_back(spotgeo::auReflectionRegion(ends->spotter, ends->dx, spot.headingDeg, spotgeo::boundaryDipForK(7), model, geometry));
    }
    std::vector<const spotgeo::AuRegion*> shown;
    for (const spotgeo::AuRegion& region : regions) shown.push_back(&region);
    const spotgeo::AuDensity density = spotgeo::auDensity(shown);
    ASSERT_GE(density.peak, 3) << "several regions intersect";

    // How many regions pass within `radiusKm` of a point, by the haversine.
    auto regionsNear = [&](double lat, double lon, double radiusKm) {
        int count = 0;
        for (const spotgeo::AuRegion& region : regions) {
            for (const spotgeo::RegionPoint& p : region.points) {
                if (angleDeg(unitAt(lat, lon), unitAt(p.latitude, p.longitude)) * pi / 180 * earthKm <= radiusKm) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    };
    // Every peak cell is where that many regions pass.
    int peakCells = 0;
    for (const spotgeo::DensityCell& cell : density.cells) {
        if (cell.count != density.peak) continue;
        ++peakCells;
        EXPECT_EQ(regionsNear(cell.latitude, cell.longitude, spotgeo::densityRadiusKm + 0.01), density.peak);
    }
    EXPECT_GE(peakCells, 1);
    // And no point of any region has more regions close round it than the
    // peak: k regions within the radius less a cell's half diagonal of a
    // point are all within the radius of that point's cell centre.
    const double halfDiagonalKm = spotgeo::densityCellDeg / 2 * std::sqrt(2.0) * pi / 180 * earthKm;
    int independentPeak = 0;
    for (const spotgeo::AuRegion& region : regions)
        for (std::size_t k = 0; k < region.points.size(); k += 5)
            independentPeak = std::max(independentPeak, regionsNear(region.points[k].latitude, region.points[k].longitude,
                                                                    spotgeo::densityRadiusKm - halfDiagonalKm));
    EXPECT_GE(density.peak, independentPeak);
}

}  // namespace
