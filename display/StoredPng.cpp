#include "display/StoredPng.h"

#include <algorithm>
#include <array>

#include "display/Screen.h"

namespace display {

namespace {

// The deflate format's longest stored block.
constexpr std::size_t storedBlockMax = 65535;

std::uint32_t crc32(const std::string& bytes, std::size_t from) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t k = from; k < bytes.size(); ++k)
        c = table[(c ^ static_cast<unsigned char>(bytes[k])) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift & 0xFFu));
}

// A chunk: length, type, data, and the CRC of type and data.
void putChunk(std::string& out, const char* type, const std::string& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.append(type, 4);
    out += data;
    putBigEndian(out, crc32(out, start));
}

}  // namespace

std::string storedPng(int width, int height, const std::vector<std::uint8_t>& pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return {};
    std::string out("\x89PNG\r\n\x1a\n", 8);

    std::string header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x03\x00\x00\x00", 5);  // 8 bits, palette, deflate, no filter choice, not interlaced
    putChunk(out, "IHDR", header);

    std::string colours;
    for (const Rgb& c : palette) {
        colours.push_back(static_cast<char>(c.red));
        colours.push_back(static_cast<char>(c.green));
        colours.push_back(static_cast<char>(c.blue));
    }
    putChunk(out, "PLTE", colours);

    // The rows, each after filter byte 0, in a zlib stream of stored blocks.
    std::string raw;
    raw.reserve(pixels.size() + static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
        raw.append(row, row + width);
    }
    std::string zlib("\x78\x01", 2);
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        const std::size_t size = std::min(storedBlockMax, raw.size() - at);
        const bool last = at + size == raw.size();
        zlib.push_back(last ? '\x01' : '\x00');
        zlib.push_back(static_cast<char>(size & 0xFFu));
        zlib.push_back(static_cast<char>(size >> 8));
        zlib.push_back(static_cast<char>(~size & 0xFFu));
        zlib.push_back(static_cast<char>(~size >> 8 & 0xFFu));
        zlib.append(raw, at, size);
        at += size;
        if (last) break;
    }
    std::uint32_t a = 1, b = 0;
    for (const char ch : raw) {
        a = (a + static_cast<unsigned char>(ch)) % 65521u;
        b = (b + a) % 65521u;
    }
    putBigEndian(zlib, b << 16 | a);
    putChunk(out, "IDAT", zlib);
    putChunk(out, "IEND", {});
    return out;
}

}  // namespace display
