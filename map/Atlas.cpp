#include "map/Atlas.h"

#include <algorithm>
#include <cstring>

#include "base/Files.h"

namespace map {

namespace {

constexpr char magic[] = "QVATLAS2";
constexpr char firstMagic[] = "QVATLAS1";  // the form without lakes
constexpr std::size_t magicBytes = 8;

void putVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

std::uint64_t zigzag(std::int64_t v) {
    return v < 0 ? (static_cast<std::uint64_t>(-(v + 1)) << 1) | 1 : static_cast<std::uint64_t>(v) << 1;
}

std::int64_t unzigzag(std::uint64_t v) {
    return (v & 1) ? -static_cast<std::int64_t>(v >> 1) - 1 : static_cast<std::int64_t>(v >> 1);
}

void putSection(std::vector<std::uint8_t>& out, const std::vector<Line>& lines) {
    putVarint(out, lines.size());
    for (const Line& line : lines) {
        putVarint(out, line.size());
        Point previous{0, 0};
        for (const Point& p : line) {
            putVarint(out, zigzag(std::int64_t(p.x) - previous.x));
            putVarint(out, zigzag(std::int64_t(p.y) - previous.y));
            previous = p;
        }
    }
}

struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool varint(std::uint64_t& value) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= bytes.size()) return false;
            const std::uint8_t b = bytes[at++];
            value |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool signedValue(std::int64_t& value) {
        std::uint64_t raw = 0;
        if (!varint(raw)) return false;
        value = unzigzag(raw);
        return true;
    }
    std::size_t left() const { return bytes.size() - at; }
    // Lines and points read so far, all sections together.
    std::size_t lines = 0, points = 0;
};

std::string tooMuch(const char* what, std::size_t most) {
    return "it holds more " + std::string(what) + " than the " + std::to_string(most) + " an atlas may hold";
}

bool readSection(Reader& in, const char* name, std::vector<Line>& lines, std::string& error) {
    std::uint64_t count = 0;
    // Every line takes at least one byte, every point two: counts beyond the
    // bytes that are left are refused before anything is allocated, and so
    // are counts beyond what an atlas may hold.
    if (!in.varint(count) || count > in.left()) {
        error = std::string("the ") + name + " section is cut short";
        return false;
    }
    if (count > atlasMaxLines - in.lines) {
        error = tooMuch("lines", atlasMaxLines);
        return false;
    }
    in.lines += count;
    lines.clear();
    lines.reserve(count);
    for (std::uint64_t k = 0; k < count; ++k) {
        std::uint64_t points = 0;
        if (!in.varint(points) || points == 0 || points > in.left() / 2) {
            error = std::string("a line of the ") + name + " section is cut short";
            return false;
        }
        if (points > atlasMaxPoints - in.points) {
            error = tooMuch("points", atlasMaxPoints);
            return false;
        }
        in.points += points;
        Line line(points);
        std::int64_t x = 0, y = 0;
        for (Point& p : line) {
            std::int64_t dx = 0, dy = 0;
            if (!in.signedValue(dx) || !in.signedValue(dy)) {
                error = std::string("a line of the ") + name + " section is cut short";
                return false;
            }
            // A step longer than the globe is refused before it is added (no overflow).
            constexpr std::int64_t longestStep = 720LL * unitsPerDegree;
            if (dx < -longestStep || dx > longestStep || dy < -longestStep || dy > longestStep) {
                error = std::string("a point of the ") + name + " section lies off the globe";
                return false;
            }
            x += dx;
            y += dy;
            if (x < -180 * unitsPerDegree || x > 180 * unitsPerDegree || y < -90 * unitsPerDegree ||
                y > 90 * unitsPerDegree) {
                error = std::string("a point of the ") + name + " section lies off the globe";
                return false;
            }
            p = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
        }
        lines.push_back(std::move(line));
    }
    return true;
}

}  // namespace

std::vector<Box> boxesOf(const std::vector<Line>& lines) {
    std::vector<Box> boxes;
    boxes.reserve(lines.size());
    for (const Line& line : lines) {
        Box box;
        if (!line.empty()) box = {line[0].x, line[0].y, line[0].x, line[0].y};
        for (const Point& p : line) {
            box.west = std::min(box.west, p.x);
            box.east = std::max(box.east, p.x);
            box.south = std::min(box.south, p.y);
            box.north = std::max(box.north, p.y);
        }
        boxes.push_back(box);
    }
    return boxes;
}

void boxAtlas(Atlas& atlas) {
    atlas.boxes = {boxesOf(atlas.land), boxesOf(atlas.lakes), boxesOf(atlas.borders), boxesOf(atlas.subdivisions)};
}

std::string checkRegion(const Region& r) {
    if (r.south < -90 || r.north > 90) return "latitudes must lie within -90..90";
    if (r.west < -180 || r.east > 180) return "longitudes must lie within -180..180";
    if (r.north <= r.south) return "the top latitude must be greater than the bottom latitude";
    if (r.east <= r.west) return "the right longitude must be greater than the left longitude";
    return {};
}

std::vector<std::uint8_t> encodeAtlas(const Atlas& atlas) {
    std::vector<std::uint8_t> out(magic, magic + magicBytes);
    for (int v : {atlas.region.west, atlas.region.south, atlas.region.east, atlas.region.north})
        putVarint(out, zigzag(v));
    putSection(out, atlas.land);
    putSection(out, atlas.lakes);
    putSection(out, atlas.borders);
    putSection(out, atlas.subdivisions);
    return out;
}

bool decodeAtlas(std::span<const std::uint8_t> bytes, Atlas& atlas, std::string& error) {
    const bool first = bytes.size() >= magicBytes && std::equal(bytes.begin(), bytes.begin() + magicBytes, firstMagic);
    if (bytes.size() < magicBytes || (!first && !std::equal(bytes.begin(), bytes.begin() + magicBytes, magic))) {
        error = "not an atlas file (it must start with QVATLAS2 or QVATLAS1)";
        return false;
    }
    Reader in{bytes, magicBytes};
    Atlas out;
    std::int64_t edges[4] = {};
    for (std::int64_t& e : edges)
        if (!in.signedValue(e) || e < -1000 || e > 1000) {
            error = "the atlas region is cut short or out of range";
            return false;
        }
    out.region = {int(edges[0]), int(edges[1]), int(edges[2]), int(edges[3])};
    if (std::string problem = checkRegion(out.region); !problem.empty()) {
        error = "atlas region: " + problem;
        return false;
    }
    if (!readSection(in, "land", out.land, error) || (!first && !readSection(in, "lakes", out.lakes, error)) ||
        !readSection(in, "borders", out.borders, error) || !readSection(in, "subdivisions", out.subdivisions, error))
        return false;
    if (in.left() != 0) {
        error = "the atlas goes on after its last section";
        return false;
    }
    boxAtlas(out);
    atlas = std::move(out);
    return true;
}

bool readAtlasFile(const std::string& path, Atlas& atlas, std::string& error) {
    std::vector<std::uint8_t> bytes;
    const base::FileRead read = base::readRegularFile(path, atlasMaxBytes + 1, bytes);
    switch (read.status) {
        case base::ReadStatus::Read: break;
        case base::ReadStatus::Missing: error = path + ": the world atlas is missing"; return false;
        case base::ReadStatus::NotRegular: error = path + ": the world atlas is not a regular file"; return false;
        case base::ReadStatus::Unreadable:
            error = path + ": the world atlas cannot be read (" + std::strerror(read.osError) + ")";
            return false;
    }
    if (bytes.size() > atlasMaxBytes) {
        error = path + ": the world atlas is damaged (larger than any atlas)";
        return false;
    }
    if (!decodeAtlas(bytes, atlas, error)) {
        // An atlas beyond the bounds is whole but too large to draw from.
        const bool tooLarge = error.rfind("it holds more", 0) == 0;
        error = path + ": the world atlas is " + (tooLarge ? "refused: " : "damaged: ") + error;
        return false;
    }
    return true;
}

}  // namespace map
