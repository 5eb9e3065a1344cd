#include "map/MapEncode.h"

namespace map {

namespace {

constexpr int bytesPerPlane = (mapWidth + 7) / 8;  // 75
constexpr std::size_t imageBytes(int rows) { return 4 + static_cast<std::size_t>(rows) * 4 * bytesPerPlane; }

void appendRecord(std::vector<std::uint8_t>& file, std::uint8_t tag, std::uint16_t value) {
    file.push_back(tag);
    file.push_back(static_cast<std::uint8_t>(value & 0xFF));
    file.push_back(static_cast<std::uint8_t>(value >> 8));
}

std::uint16_t asWord(int value) { return static_cast<std::uint16_t>(static_cast<std::int16_t>(value)); }

}  // namespace

std::vector<std::uint8_t> planarImage(const Raster& raster, int firstRow, int rows) {
    std::vector<std::uint8_t> image(imageBytes(rows), 0);
    image[0] = static_cast<std::uint8_t>(mapWidth & 0xFF);
    image[1] = static_cast<std::uint8_t>(mapWidth >> 8);
    image[2] = static_cast<std::uint8_t>(rows & 0xFF);
    image[3] = static_cast<std::uint8_t>(rows >> 8);
    for (int r = 0; r < rows; ++r) {
        const std::size_t rowStart = 4 + static_cast<std::size_t>(r) * 4 * bytesPerPlane;
        for (int c = 0; c < mapWidth; ++c) {
            const std::uint8_t colour = raster.at(c, firstRow + r);
            for (int plane = 0; plane < 4; ++plane)
                if (colour & (1 << plane))
                    image[rowStart + static_cast<std::size_t>(plane * bytesPerPlane + c / 8)] |=
                        static_cast<std::uint8_t>(0x80 >> (c % 8));
        }
    }
    return image;
}

void appendRuns(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& image, int& runCount) {
    // The image has an even number of bytes: 4 header bytes and 300 per row.
    runCount = 0;
    std::size_t k = 0;
    const std::size_t words = image.size() / 2;
    while (k < words) {
        const std::uint16_t word = static_cast<std::uint16_t>(image[2 * k] | (image[2 * k + 1] << 8));
        int run = 1;
        while (run < maxRunLength && k + static_cast<std::size_t>(run) < words &&
               image[2 * (k + run)] == image[2 * k] && image[2 * (k + run) + 1] == image[2 * k + 1])
            ++run;
        appendRecord(file, static_cast<std::uint8_t>(run), word);
        ++runCount;
        k += static_cast<std::size_t>(run);
    }
}

std::vector<std::uint8_t> encodeMapFile(const MapRect& rect, const Raster& raster) {
    std::vector<std::uint8_t> upperRuns, lowerRuns;
    int upperCount = 0, lowerCount = 0;
    appendRuns(upperRuns, planarImage(raster, 0, upperImageHeight), upperCount);
    appendRuns(lowerRuns, planarImage(raster, upperImageHeight, lowerImageHeight), lowerCount);
    std::vector<std::uint8_t> file;
    appendRecord(file, mapFileTag, asWord(rect.top));
    appendRecord(file, headerTag, asWord(rect.bottom));
    appendRecord(file, headerTag, asWord(rect.left));
    appendRecord(file, headerTag, asWord(rect.right));
    // At most 32252 and 5102 runs (one per word): the counts fit a signed 16-bit value.
    appendRecord(file, headerTag, asWord(upperCount));
    appendRecord(file, headerTag, asWord(lowerCount));
    file.insert(file.end(), upperRuns.begin(), upperRuns.end());
    file.insert(file.end(), lowerRuns.begin(), lowerRuns.end());
    return file;
}

bool decodeMapFile(const std::vector<std::uint8_t>& file, MapRect& rect, Raster& raster, std::string& error) {
    auto value = [&](std::size_t record) {
        return static_cast<int>(static_cast<std::int16_t>(file[3 * record + 1] | (file[3 * record + 2] << 8)));
    };
    if (file.size() < 18 || file[0] != mapFileTag) {
        error = "not a map file (no map tag \"9\" in front)";
        return false;
    }
    MapRect decoded{value(0), value(1), value(2), value(3)};
    const int counts[2] = {value(4), value(5)};
    std::size_t record = 6;
    Raster out;
    const int heights[2] = {upperImageHeight, lowerImageHeight};
    int firstRow = 0;
    for (int part = 0; part < 2; ++part) {
        std::vector<std::uint8_t> image;
        for (int k = 0; k < counts[part]; ++k, ++record) {
            if (3 * record + 3 > file.size()) {
                error = "the map file ends before its last run";
                return false;
            }
            const int count = file[3 * record];
            for (int c = 0; c < count; ++c) {
                image.push_back(file[3 * record + 1]);
                image.push_back(file[3 * record + 2]);
            }
            if (image.size() > imageBytes(heights[part])) {
                error = "a run overflows the image";
                return false;
            }
        }
        if (image.size() != imageBytes(heights[part]) || (image[0] | (image[1] << 8)) != mapWidth ||
            (image[2] | (image[3] << 8)) != heights[part]) {
            error = "image " + std::to_string(part + 1) + " is not 600 x " + std::to_string(heights[part]);
            return false;
        }
        for (int r = 0; r < heights[part]; ++r)
            for (int c = 0; c < mapWidth; ++c) {
                std::uint8_t colour = 0;
                for (int plane = 0; plane < 4; ++plane) {
                    const std::size_t at = 4 + static_cast<std::size_t>(r) * 4 * bytesPerPlane +
                                           static_cast<std::size_t>(plane * bytesPerPlane + c / 8);
                    if (image[at] & (0x80 >> (c % 8))) colour |= static_cast<std::uint8_t>(1 << plane);
                }
                out.set(c, firstRow + r, colour);
            }
        firstRow += heights[part];
    }
    rect = decoded;
    raster = std::move(out);
    return true;
}

MapPicture pictureOfRaster(const Raster& raster) {
    MapPicture picture;
    picture.upperImage.bytes = planarImage(raster, 0, upperImageHeight);
    picture.lowerImage.bytes = planarImage(raster, upperImageHeight, lowerImageHeight);
    return picture;
}

}  // namespace map
