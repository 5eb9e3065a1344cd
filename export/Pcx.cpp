#include "export/Pcx.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "shell/ErrorHandler.h"

namespace exporting {

namespace {

constexpr int paletteOffset = 16;
constexpr int planeCountOffset = 65;

void putWord(std::array<std::uint8_t, pcxHeaderBytes>& header, int offset, int value) {
    const auto word = static_cast<std::uint16_t>(value);
    header[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(word & 0xFF);
    header[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>(word >> 8);
}

int bytesPerPlane(int x1, int x2) { return platform::imageBytesPerPlane(x2 - x1 + 1); }

// The file is closed however the export ends; a failed export leaves what
// was written on disk.
struct OutputFile {
    int fd = -1;
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        if (fd >= 0) ::close(fd);
    }
    // Closes now and reports the close's own failure (0 when none).
    int close() {
        const int result = ::close(fd);
        fd = -1;
        return result == 0 ? 0 : errno;
    }
};

// Writes all bytes; returns 0 or the errno of the failing write.
int writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write that takes nothing will take nothing more: the medium is full.
        if (written == 0) return ENOSPC;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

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
    for (std::size_t colour = 0; colour < platform::palette.size(); ++colour) {
        const platform::Rgb& rgb = platform::palette[colour];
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

int writePcx(const platform::Screen& screen, const std::string& baseName, int x1, int y1, int x2, int y2) {
    const std::string fileName = baseName + ".PCX";
    OutputFile file;
    // Follows links on purpose: the name is the user's to point where they like.
    file.fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file.fd < 0) return shell::errorNumberFromErrno(errno);

    const auto header = pcxHeader(x1, y1, x2, y2);
    if (const int error = writeAll(file.fd, header.data(), header.size())) return shell::errorNumberFromErrno(error);

    const int words = rowBufferWords(x1, x2);
    std::vector<std::uint8_t> encoded;
    encoded.reserve(static_cast<std::size_t>(words) * 4);  // the worst case: every byte a pair
    for (int y = y1; y <= y2; ++y) {
        // One row's buffer at a time, encoded as it is read.
        const platform::Image row = platform::getImage(screen, x1, y, x2, y);
        encoded.clear();
        encodePcxRow(row.bytes, words, encoded);
        if (const int error = writeAll(file.fd, encoded.data(), encoded.size())) {
            return shell::errorNumberFromErrno(error);
        }
    }
    if (const int error = file.close()) return shell::errorNumberFromErrno(error);
    return 0;
}

std::string safePictureBaseName(std::string_view baseName) {
    std::string name(baseName);
    for (char& ch : name) {
        if (!keptInName(ch)) ch = '_';
    }
    return name;
}

}  // namespace exporting
