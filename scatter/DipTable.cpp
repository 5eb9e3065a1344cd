#include "scatter/DipTable.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "scatter/Constants.h"

namespace scatter {

namespace {

// The table's extent in degrees (latitude north, longitude west).
constexpr float firstLatitude = 10.0f;
constexpr float lastLatitude = 65.0f;
constexpr float firstWestLongitude = 55.0f;
constexpr float lastWestLongitude = 135.0f;
constexpr int lastRow = dipRows - 1;        // 55
constexpr int lastColumn = dipColumns - 1;  // 80

// v moved into [lo, hi]; a NaN goes to lo, so no later index can come from it.
float clampInto(float v, float lo, float hi) {
    if (!(v >= lo)) {
        return lo;
    }
    return v > hi ? hi : v;
}

int clampIndex(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Element (j, i) in degrees: every reader divides by 300 as it reads.
float dipDegrees(const DipTable& table, int j, int i) {
    return static_cast<float>(static_cast<double>(table.element(j, i)) / dipUnitsPerDegree);
}

// The latitudes the fine search visits from a whole degree x: x, then steps
// of 0.01 added in double and stored as singles, while they stay within
// x + 0.99. The same sequence for every search from x, so it is made once.
constexpr int maxFineSteps = 128;
// Twice the rounding of the search's dip and error (2 x 10^-5), with room.
constexpr double fineSettledMargin = 1e-4;
struct FineSteps {
    std::array<std::array<float, maxFineSteps>, dipRows> latitudes{};  // [x - 9]
    std::array<int, dipRows> counts{};
};
const FineSteps& fineSteps() {
    static const FineSteps steps = [] {
        FineSteps s;
        for (int x = dipSearchFirstLatitude - 1; x < dipSearchLastLatitude; ++x) {
            const auto r = static_cast<std::size_t>(x - (dipSearchFirstLatitude - 1));
            const float start = static_cast<float>(x);
            const float limit = static_cast<float>(static_cast<double>(start) + dipSearchFineSpan);
            int n = 0;
            for (float lat = start; lat <= limit && n < maxFineSteps;
                 lat = static_cast<float>(static_cast<double>(lat) + dipSearchFineStep)) {
                s.latitudes[r][static_cast<std::size_t>(n++)] = lat;
            }
            s.counts[r] = n;
        }
        return s;
    }();
    return steps;
}

// dipAt along one meridian, for the searches that call it a hundred times
// there: the column pair and its fraction are worked out once, and the four
// corners are read (and divided by 300) again only when the latitude enters
// another cell. Every value it returns is the one dipAt returns, bit for bit:
// the same clamps, the same corners, the same steps in the same order.
class MeridianDip {
public:
    MeridianDip(const DipTable& table, float westLongitude) : table_(table) {
        const float west = clampInto(westLongitude, firstWestLongitude, lastWestLongitude);
        const float floorWest = std::floor(west);
        j0_ = static_cast<int>(floorWest) - 55;
        j1_ = j0_ < lastColumn ? j0_ + 1 : lastColumn;
        fx_ = west - floorWest;
    }

    float at(float latitude) {
        const float lat = clampInto(latitude, firstLatitude, lastLatitude);
        const float floorLat = std::floor(lat);
        const int i0 = static_cast<int>(floorLat) - 10;
        const float c00 = west(i0), c10 = east(i0);
        const float fy = lat - floorLat;
        if (fy == 0.0f) {
            return static_cast<float>(c00 + (static_cast<double>(c10) - c00) * fx_);
        }
        const int i1 = i0 < lastRow ? i0 + 1 : lastRow;
        const float c01 = west(i1);
        if (fx_ == 0.0f) {
            return static_cast<float>(c00 + (static_cast<double>(c01) - c00) * fy);
        }
        const float c11 = east(i1);
        const float a = static_cast<float>(c00 + (static_cast<double>(c01) - c00) * fy);
        const float b = static_cast<float>(c10 + (static_cast<double>(c11) - c10) * fy);
        return static_cast<float>(a + (static_cast<double>(b) - a) * fx_);
    }

    // The first fine step of the search from whole latitude x (10..63) whose
    // outcome is not already settled, as an index into `steps`: every step
    // before it lies south of the crossing by a clear margin, where the
    // error is certain to fall (so the search would not stop there).
    int firstOpenFineStep(int x, float dip, const std::array<float, maxFineSteps>& steps, int count) {
        const int i0 = x - 10;
        const int i1 = i0 < lastRow ? i0 + 1 : lastRow;
        // The bilinear dip along the meridian in this cell, in exact form:
        // a straight line in the latitude. The singles the search computes
        // lie within 2 x 10^-5 of it (three roundings of values below 128 to
        // single precision), and so does the rounded error it compares.
        const double c00 = west(i0), c10 = east(i0), c01 = west(i1), c11 = east(i1);
        const double fx = fx_;
        const double atStart = c00 + (c10 - c00) * fx;
        const double slope = (c01 - c00) + ((c11 - c10) - (c01 - c00)) * fx;  // degrees of dip a degree
        const double target = static_cast<double>(dip) - fineSettledMargin;
        // Falling by more than twice the rounding at each step (the steps are
        // at least 0.0099 apart), and starting below the search's first error
        // bound: otherwise nothing is skipped.
        if (!(slope * 0.0099 > fineSettledMargin) || !(static_cast<double>(dip) - atStart < 89.9)) {
            return 0;
        }
        auto south = [&](int k) {
            return atStart + slope * (static_cast<double>(steps[static_cast<std::size_t>(k)]) - x) <= target;
        };
        const double guess = std::floor((target - atStart) / slope / 0.01);
        int k = guess > 0 ? (guess < count - 1 ? static_cast<int>(guess) : count - 1) : 0;
        while (k > 0 && !south(k)) --k;
        while (k + 1 < count && south(k + 1)) ++k;
        return south(k) ? k : 0;
    }

private:
    // Row i of the two columns in degrees, divided once a search.
    float west(int i) {
        const auto k = static_cast<std::size_t>(i);
        if (!(readWest_ >> k & 1u)) {
            west_[k] = dipDegrees(table_, j0_, i);
            readWest_ |= std::uint64_t{1} << k;
        }
        return west_[k];
    }
    float east(int i) {
        const auto k = static_cast<std::size_t>(i);
        if (!(readEast_ >> k & 1u)) {
            east_[k] = dipDegrees(table_, j1_, i);
            readEast_ |= std::uint64_t{1} << k;
        }
        return east_[k];
    }

    const DipTable& table_;
    int j0_ = 0, j1_ = 0;
    float fx_ = 0;
    std::uint64_t readWest_ = 0, readEast_ = 0;  // bit i: row i is held
    // Rows are written before they are read (the bits above say which), so
    // the arrays are left unset: clearing them cost more than the search.
    std::array<float, dipRows> west_, east_;
};

}  // namespace

bool insideDipTable(float latitude, float westLongitude) {
    return latitude >= firstLatitude && latitude < lastLatitude && westLongitude >= firstWestLongitude &&
           westLongitude < lastWestLongitude;
}

float dipAt(const DipTable& table, float latitude, float westLongitude) {
    // Outside the extent the position is moved onto its nearest edge. On the
    // north edge (65 N) and the west edge (135 W) the cell has no row or column
    // beyond it: there fy or fx is 0, so the formula does not use the far
    // corners, and they are read from the edge itself instead of past it.
    // Inside the extent nothing changes.
    const float lat = clampInto(latitude, firstLatitude, lastLatitude);
    const float west = clampInto(westLongitude, firstWestLongitude, lastWestLongitude);

    const float floorLat = std::floor(lat);
    const float floorWest = std::floor(west);
    const int i0 = static_cast<int>(floorLat) - 10;
    const int j0 = static_cast<int>(floorWest) - 55;
    const int i1 = i0 < lastRow ? i0 + 1 : lastRow;
    const int j1 = j0 < lastColumn ? j0 + 1 : lastColumn;
    const float fy = lat - floorLat;
    const float fx = west - floorWest;

    const float c00 = dipDegrees(table, j0, i0);
    const float c10 = dipDegrees(table, j1, i0);
    const float c01 = dipDegrees(table, j0, i1);
    const float c11 = dipDegrees(table, j1, i1);

    if (fy == 0.0f) {
        return static_cast<float>(c00 + (static_cast<double>(c10) - c00) * fx);
    }
    if (fx == 0.0f) {
        return static_cast<float>(c00 + (static_cast<double>(c01) - c00) * fy);
    }
    const float a = static_cast<float>(c00 + (static_cast<double>(c01) - c00) * fy);
    const float b = static_cast<float>(c10 + (static_cast<double>(c11) - c10) * fy);
    return static_cast<float>(a + (static_cast<double>(b) - a) * fx);
}

namespace {

// latitudeOfDip on one meridian. `coarse`, when given, holds the meridian's
// dip at the whole latitudes 10 to 64 (meridian.at of each, kept from an
// earlier search).
DipLatitude searchMeridian(MeridianDip& meridian, const float* coarse, float dip, float previous) {
    // Coarse: the first whole latitude whose dip exceeds the wanted one, then
    // back one degree. A crossing south of the first row backs off to 9 N; the
    // fine steps there read the table's first row through the clamp of dipAt,
    // so their dip is constant and the search stops at 9.01.
    int x = dipSearchFirstLatitude;
    for (; x <= dipSearchLastLatitude; ++x) {
        const float at = coarse != nullptr ? coarse[x - dipSearchFirstLatitude] : meridian.at(static_cast<float>(x));
        const float above = static_cast<float>(static_cast<double>(at) - dip);
        if (above > 0.0f) {
            break;
        }
    }
    if (x > dipSearchLastLatitude) {
        return DipLatitude{previous, false};
    }
    x = x - 1;

    // Fine: 0.01-degree steps while the error keeps falling. The result is
    // the step at which it stopped falling, one step past the best, or the
    // first step past x + 0.99 when it fell all the way.
    const float start = static_cast<float>(x);
    const float limit = static_cast<float>(static_cast<double>(start) + dipSearchFineSpan);
    float best = dipSearchInitialError;
    float lat = start;
    // Inside the table the first steps, well south of the crossing, are
    // skipped: there the error falls at every step whatever its rounding, so
    // the search runs on through them. It resumes where the outcome is open,
    // with the same latitude it would have reached and an error bound the
    // skipped steps' errors all lie below, so it stops at the same step.
    if (x >= dipSearchFirstLatitude) {
        const FineSteps& steps = fineSteps();
        const auto r = static_cast<std::size_t>(x - (dipSearchFirstLatitude - 1));
        const int count = steps.counts[r];
        if (count > 0 && steps.latitudes[r][static_cast<std::size_t>(count - 1)] <= limit) {
            lat = steps.latitudes[r][static_cast<std::size_t>(
                meridian.firstOpenFineStep(x, dip, steps.latitudes[r], count))];
        }
    }
    while (lat <= limit) {
        const float error = std::fabs(static_cast<float>(static_cast<double>(dip) - meridian.at(lat)));
        if (error >= best) {
            break;
        }
        best = error;
        lat = static_cast<float>(static_cast<double>(lat) + dipSearchFineStep);
    }
    return DipLatitude{lat, true};
}

}  // namespace

DipLatitude latitudeOfDip(const DipTable& table, float westLongitude, float dip, float previous) {
    MeridianDip meridian(table, westLongitude);
    return searchMeridian(meridian, nullptr, dip, previous);
}

// A meridian of a sweep: its column reader and its dips at the whole
// latitudes, read once for every search on it, and the searches made on it
// by the dip's bits (a search's outcome depends on the dip alone; only a
// search that finds nothing hands back the caller's `previous`).
struct DipSearchMeridian {
    MeridianDip meridian;
    std::array<float, dipSearchLastLatitude - dipSearchFirstLatitude + 1> coarse{};
    std::unordered_map<std::uint32_t, DipLatitude> searched;
    DipSearchMeridian(const DipTable& table, float westLongitude) : meridian(table, westLongitude) {
        for (int x = dipSearchFirstLatitude; x <= dipSearchLastLatitude; ++x) {
            coarse[static_cast<std::size_t>(x - dipSearchFirstLatitude)] = meridian.at(static_cast<float>(x));
        }
    }
};

DipSearchCache::DipSearchCache(const DipTable& searched) : table(searched) {}
DipSearchCache::~DipSearchCache() = default;

DipLatitude latitudeOfDip(DipSearchCache& cache, float westLongitude, float dip, float previous) {
    // Meridians are told apart by their bits: equal bits give equal searches.
    // (memcpy, not std::bit_cast, which the web build's library lacks.)
    std::uint32_t bits = 0;
    std::memcpy(&bits, &westLongitude, sizeof bits);
    auto& kept = cache.meridians[bits];
    if (!kept) kept = std::make_unique<DipSearchMeridian>(cache.table, westLongitude);
    std::uint32_t dipBits = 0;
    std::memcpy(&dipBits, &dip, sizeof dipBits);
    const auto [at, fresh] = kept->searched.try_emplace(dipBits);
    if (fresh) at->second = searchMeridian(kept->meridian, kept->coarse.data(), dip, previous);
    return at->second.found ? at->second : DipLatitude{previous, false};
}

void refineDipCell(const DipTable& table, int j, int i, DipCell& cell) {
    // A cell index outside the table is moved to the nearest cell that has
    // all four corners in it.
    j = clampIndex(j, 0, lastColumn - 1);
    i = clampIndex(i, 0, lastRow - 1);

    DipCell& s = cell;
    s.S(0, 0) = dipDegrees(table, j, i);
    s.S(5, 0) = dipDegrees(table, j + 1, i);
    s.S(0, 5) = dipDegrees(table, j, i + 1);
    s.S(5, 5) = dipDegrees(table, j + 1, i + 1);

    // Edges, linear between the corners: first the two along latitude (west
    // and east sides, alternately), then the two along longitude.
    for (int k = 1; k <= 4; ++k) {
        s.S(0, k) = static_cast<float>(s.S(0, 0) + k * (static_cast<double>(s.S(0, 5)) - s.S(0, 0)) * nodeSpacing);
        s.S(5, k) = static_cast<float>(s.S(5, 0) + k * (static_cast<double>(s.S(5, 5)) - s.S(5, 0)) * nodeSpacing);
    }
    for (int k = 1; k <= 4; ++k) {
        s.S(k, 0) = static_cast<float>(s.S(0, 0) + k * (static_cast<double>(s.S(5, 0)) - s.S(0, 0)) * nodeSpacing);
        s.S(k, 5) = static_cast<float>(s.S(0, 5) + k * (static_cast<double>(s.S(5, 5)) - s.S(0, 5)) * nodeSpacing);
    }

    // Interior: relaxation in place from the values the previous refinement
    // left (so two refinements of one cell may differ in their last digits),
    // from the north-west corner of the interior backwards, until a sweep
    // moves S(3, 3) by at most 0.001. Only S(3, 3) is watched. The sweep cap
    // only matters when the nodes hold a NaN or an infinity, which never
    // converge: real data stops long before it.
    for (int sweep = 0; sweep < maxRelaxationSweeps; ++sweep) {
        const float old = s.S(3, 3);
        for (int b = 4; b >= 1; --b) {
            for (int a = 4; a >= 1; --a) {
                s.S(a, b) = static_cast<float>((static_cast<double>(s.S(a + 1, b)) + s.S(a - 1, b) + s.S(a, b + 1) +
                                                s.S(a, b - 1)) /
                                               4.0);
            }
        }
        if (std::fabs(static_cast<double>(s.S(3, 3)) - old) <= relaxationTolerance) {
            break;
        }
    }
}

}  // namespace scatter
