// The magnetic dip table: 81 x 56 values on a 1-degree grid from 55 W to
// 135 W and 10 N to 65 N, in 1/300 degree. Positions here are degrees with
// latitude north positive and longitude WEST positive, as the table is laid out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

namespace scatter {

constexpr int dipColumns = 81;  // j: west longitude 55 + j
constexpr int dipRows = 56;     // i: latitude 10 + i
constexpr std::size_t dipFileBytes = 2 * dipColumns * dipRows;  // 9072

struct DipTable {
    // Element (j, i) at j + 81 * i: the file's integer as a single, unscaled
    // (dip in degrees = value / 300, divided at the moment of reading).
    std::array<float, dipColumns * dipRows> values{};
    float element(int j, int i) const { return values[static_cast<std::size_t>(j + dipColumns * i)]; }
};

// 6 x 6 nodes S(a, b) 0.2 degree apart over one table cell, dip in degrees:
// a along west longitude, b along latitude. Shared by every refinement: the
// interior keeps its values from one refinement to the next.
struct DipCell {
    std::array<std::array<float, 6>, 6> nodes{};  // nodes[a][b]
    float& S(int a, int b) { return nodes[a][b]; }
    float S(int a, int b) const { return nodes[a][b]; }
};

// Fills the table from the first 9072 bytes of a dip file (signed 16-bit
// little-endian records, rows 10 N to 65 N of 81 values 55 W to 135 W).
// Returns false, leaving the table unchanged, when fewer bytes are given.
bool parseDipTable(std::span<const std::uint8_t> bytes, DipTable& table);

}  // namespace scatter

namespace scatter {

// Queries outside the table are clamped: a position is moved onto the
// nearest edge of the table's extent and a cell index into 0..79 / 0..54, so
// the table is never read outside its 81 x 56 elements. Callers that must
// refuse such positions (the AU features) test the extent themselves.
bool insideDipTable(float latitude, float westLongitude);  // 10 <= lat < 65, 55 <= west lon < 135

// Bilinear dip in degrees at (latitude, west longitude), degrees.
float dipAt(const DipTable& table, float latitude, float westLongitude);

struct DipLatitude {
    float latitude = 0;  // degrees
    bool found = false;
};
// The latitude along the meridian `westLongitude` where the dip reaches `dip`
// (degrees): coarse 1-degree steps from 10 N, then 0.01-degree steps; the
// result is one fine step past the best. When not found, `latitude` is the
// `previous` value passed in (the caller's variable stays unchanged).
DipLatitude latitudeOfDip(const DipTable& table, float westLongitude, float dip, float previous = 0);

// For a sweep that searches the same meridians for one dip after another:
// each meridian's table columns and whole-degree dips are read once and kept.
// The table must not change while the cache is in use. latitudeOfDip with a
// cache gives the same result as without, bit for bit.
struct DipSearchMeridian;
struct DipSearchCache {
    explicit DipSearchCache(const DipTable& searched);
    ~DipSearchCache();
    DipSearchCache(const DipSearchCache&) = delete;
    DipSearchCache& operator=(const DipSearchCache&) = delete;
    const DipTable& table;
    std::unordered_map<std::uint32_t, std::unique_ptr<DipSearchMeridian>> meridians;  // by the west longitude's bits
};
DipLatitude latitudeOfDip(DipSearchCache& cache, float westLongitude, float dip, float previous = 0);

// Refines cell (j, i) into `cell` by linear edges and a relaxation that
// starts from the interior left by the previous refinement.
void refineDipCell(const DipTable& table, int j, int i, DipCell& cell);

}  // namespace scatter
