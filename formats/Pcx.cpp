#include "formats/Pcx.h"

#include <algorithm>
#include <cerrno>

#include "base/Files.h"
#include "base/ErrorConditions.h"

namespace formats {

namespace {

constexpr int paletteOffset = 16;
constexpr int planeCountOffset = 65;

void putWord(std::array<std::uint8_t, pcxHeaderBytes>& header, int offset, int value) {
    const auto word = static_cast<std::uint16_t>(value);
    header[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(word & 0xFF);
    header[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>(word >> 8);
}

int bytesPerPlane(int x1, int x2) { return display::imageBytesPerPlane(x2 - x1 + 1); }

bool keptInName(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-';
}

}  // namespace

std::array<std::uint8_t, pcxHeaderBytes> pcxHeader(int x1, int y1, int x2, int y2) {
    std::array<std::uint8_t, pcxHeaderBytes> header{};  // reserved byte and filler stay 0
    header[0] = pcxManufacturer;
    header[1] = pcxVersion;
    header[2] = pcxRunLengthEncoding;
    header[3] = pcxBitsPerPixelPerPlane;
    putWord(header, 4, x1);
    putWord(header, 6, y1);
    putWord(header, 8, x2);
    putWord(header, 10, y2);
    putWord(header, 12, pcxResolutionDpi);
    putWord(header, 14, pcxResolutionDpi);
    for (std::size_t colour = 0; colour < display::palette.size(); ++colour) {
        const display::Rgb& rgb = display::palette[colour];
        header[paletteOffset + 3 * colour] = rgb.red;
        header[paletteOffset + 3 * colour + 1] = rgb.green;
        header[paletteOffset + 3 * colour + 2] = rgb.blue;
    }
    header[planeCountOffset] = pcxPlaneCount;
    putWord(header, 66, bytesPerPlane(x1, x2));
    putWord(header, 68, pcxPaletteInfo);
    return header;
}

int rowBufferWords(int x1, int x2) {
    return (rowBufferHeaderBytes + pcxPlaneCount * bytesPerPlane(x1, x2)) / 2;
}

void emitRun(std::uint8_t byte, int count, std::vector<std::uint8_t>& out) {
    if (count == 0) return;
    if (count == 1 && (byte & pcxCountMarker) != pcxCountMarker) {
        out.push_back(byte);
        return;
    }
    out.push_back(static_cast<std::uint8_t>(pcxCountMarker | count));
    out.push_back(byte);
}

void encodePcxRow(std::span<const std::uint8_t> rowBuffer, int wordCount, std::vector<std::uint8_t>& out) {
    const std::size_t wanted = wordCount * std::size_t{2};
    const std::size_t end = std::min(wanted, rowBuffer.size());
    if (end <= rowBufferHeaderBytes) return;
    std::uint8_t last = rowBuffer[rowBufferHeaderBytes];
    int count = 1;
    // Memory order: plane strips follow each other, so a run may cross from
    // the end of one strip into the next.
    for (std::size_t k = rowBufferHeaderBytes + 1; k < end; ++k) {
        const std::uint8_t b = rowBuffer[k];
        if (b == last) {
            ++count;
            if (count == pcxMaxRun) {
                emitRun(last, pcxMaxRun, out);
                count = 0;  // `last` stays: an equal byte after a full run starts the next one
            }
        } else {
            emitRun(last, count, out);
            last = b;
            count = 1;
        }
    }
    emitRun(last, count, out);  // runs end with the row
}

int writePcx(const display::Screen& screen, const std::string& baseName, int x1, int y1, int x2, int y2) {
    const std::string fileName = baseName + ".PCX";
    // The one output-file policy (base/Files.h): a link is written
    // through, a device in place; a picture cut short keeps what was written.
    const int error = base::writeOutputFile(fileName, base::OnFailure::KeepPartial, [&](int fd) {
        const auto header = pcxHeader(x1, y1, x2, y2);
        if (const int failed = base::writeAll(fd, header.data(), header.size())) return failed;
        const int words = rowBufferWords(x1, x2);
        std::vector<std::uint8_t> encoded;
        encoded.reserve(static_cast<std::size_t>(words) * 4);  // the worst case: every byte a pair
        for (int y = y1; y <= y2; ++y) {
            // One row's buffer at a time, encoded as it is read.
            const display::Image row = display::getImage(screen, x1, y, x2, y);
            encoded.clear();
            encodePcxRow(row.bytes, words, encoded);
            if (const int failed = base::writeAll(fd, encoded.data(), encoded.size())) return failed;
        }
        return 0;
    });
    return error == 0 ? 0 : base::errorNumberFromErrno(error);
}

std::string safePictureBaseName(std::string_view baseName) {
    std::string name(baseName);
    for (char& ch : name) {
        if (!keptInName(ch)) ch = '_';
    }
    return name;
}

}  // namespace formats
