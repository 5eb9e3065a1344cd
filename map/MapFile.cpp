#include "map/MapFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

#include "base/Files.h"

namespace map {

namespace {

constexpr std::size_t recordBytes = 3;
constexpr std::uint8_t mapTag = '9';

struct Record {
    std::uint8_t tag = 0;
    std::int16_t value = 0;
};

Record recordAt(std::span<const std::uint8_t> bytes, std::size_t index) {
    const std::size_t at = index * recordBytes;
    Record record;
    record.tag = bytes[at];
    record.value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[at + 1] | (bytes[at + 2] << 8)));
    return record;
}

// Writes `runs` run records starting at record `first` into `image`
// (words, low byte first). False when the file ends first or a run would
// overflow the image's words.
bool decodeRuns(std::span<const std::uint8_t> bytes, std::size_t first, int runs, std::size_t words,
                display::Image& image) {
    image.bytes.assign(words * 2, 0);
    const std::size_t records = bytes.size() / recordBytes;
    std::size_t position = 0;
    for (int n = 0; n < runs; ++n) {
        const std::size_t index = first + static_cast<std::size_t>(n);
        if (index >= records) return false;
        const Record run = recordAt(bytes, index);
        const std::size_t count = run.tag;
        if (position + count > words) return false;
        const auto word = static_cast<std::uint16_t>(run.value);
        for (std::size_t k = 0; k < count; ++k) {
            image.bytes[2 * (position + k)] = static_cast<std::uint8_t>(word & 0xFF);
            image.bytes[2 * (position + k) + 1] = static_cast<std::uint8_t>(word >> 8);
        }
        position += count;
    }
    return true;
}

}  // namespace

MapLoadResult parseMapFile(std::span<const std::uint8_t> bytes) {
    MapLoadResult result;
    const std::size_t records = bytes.size() / recordBytes;
    if (records < 1 || recordAt(bytes, 0).tag != mapTag) return result;
    if (records < 6) return result;

    MapFrame& frame = result.frame;
    frame.topLatitude = recordAt(bytes, 0).value;
    frame.bottomLatitude = recordAt(bytes, 1).value;
    frame.leftLongitude = recordAt(bytes, 2).value;
    frame.rightLongitude = recordAt(bytes, 3).value;
    const int upperRuns = recordAt(bytes, 4).value;  // 0 or less reads nothing
    const int lowerRuns = recordAt(bytes, 5).value;
    // Coinciding edges leave no map to draw or to measure positions on.
    if (frame.topLatitude == frame.bottomLatitude || frame.leftLongitude == frame.rightLongitude) return result;
    // A right edge west of the left one crosses 180 degrees (as --frame
    // W > E): the map runs east from the left edge, not mirrored back.
    if (frame.leftLongitude > frame.rightLongitude) frame.rightLongitude += 360.0f;

    if (!decodeRuns(bytes, 6, upperRuns, upperImageWords, result.picture.upperImage)) return result;
    const std::size_t lowerFirst = 6 + static_cast<std::size_t>(std::max(upperRuns, 0));
    if (!decodeRuns(bytes, lowerFirst, lowerRuns, lowerImageWords, result.picture.lowerImage)) return result;

    computePixelSteps(frame);
    result.status = MapLoadStatus::Loaded;
    return result;
}

std::string mapFileName(const std::string& commandTail) {
    if (commandTail.empty()) return "map.esp";
    return commandTail + ".esp";
}

std::string mapFileNameFor(const std::string& argument) {
    const std::size_t first = argument.find_first_not_of(' ');
    if (first == std::string::npos) return mapFileName({});
    std::string tail = argument.substr(first);
    // Only the map's own name is upper-cased: the folders before it stay as
    // typed, since their case matters to the file system.
    const std::size_t slash = tail.rfind('/');
    for (std::size_t k = slash == std::string::npos ? 0 : slash + 1; k < tail.size(); ++k) {
        char& ch = tail[k];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return mapFileName(tail);
}

namespace {

enum class EntryKind { Missing, Regular, Other };

// What a name stands for after its links, looked at and never opened
// (opening a FIFO would release a writer waiting on it). A link to nowhere
// is missing; a link loop, a folder, a device or a FIFO is "other".
EntryKind entryKind(const std::string& path) {
    if (base::isRegularFile(path)) return EntryKind::Regular;
    if (!base::pathExists(path)) return EntryKind::Missing;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 && errno != ELOOP) return EntryKind::Missing;
    return EntryKind::Other;
}

}  // namespace

FileMatch matchFileIgnoringCase(const std::string& name) {
    FileMatch match;
    if (name.empty()) return match;
    EntryKind kind = entryKind(name);
    if (kind == EntryKind::Regular) return {name, true};
    if (kind == EntryKind::Other) match.path = name;
    const std::size_t slash = name.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    auto lower = [](std::string text) {
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return text;
    };
    const std::string wanted = lower(base);
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (lower(entry->d_name) != wanted) continue;
            const std::string candidate = slash == std::string::npos ? std::string(entry->d_name) : directory + entry->d_name;
            kind = entryKind(candidate);
            if (kind == EntryKind::Regular) {
                match = {candidate, true};
                break;
            }
            if (kind == EntryKind::Other && match.path.empty()) match.path = candidate;
        }
        closedir(dir);
    }
    return match;
}

std::string findFileIgnoringCase(const std::string& name) { return matchFileIgnoringCase(name).path; }

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    return base::readRegularFile(path, static_cast<std::size_t>(-1), bytes).status == base::ReadStatus::Read;
}

}  // namespace map
