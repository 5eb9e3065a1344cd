// Reading PCX files back in the tests: a small strict decoder of our own, and
// ImageMagick's `convert` as an independent second reader.
#pragma once

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "display/Screen.h"

namespace pcxtest {

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline int word(const std::vector<std::uint8_t>& bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

struct DecodedPcx {
    std::string error;  // empty when the file is well-formed
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width = 0, height = 0;
    std::array<display::Rgb, 16> palette{};
    std::vector<std::uint8_t> colours;  // width * height colour numbers, row-major

    int colour(int x, int y) const { return colours[static_cast<std::size_t>(y) * width + x]; }
};

// Decodes a 16-colour, 4-plane PCX strictly: every row must end exactly at
// its 4 x bytesPerLine bytes (no run reaching into the next row) and nothing
// may follow the last row.
inline DecodedPcx decodePcx(const std::vector<std::uint8_t>& file) {
    DecodedPcx pcx;
    if (file.size() < 128) {
        pcx.error = "shorter than the header";
        return pcx;
    }
    if (file[0] != 10 || file[2] != 1 || file[3] != 1 || file[65] != 4) {
        pcx.error = "not a run-length encoded 4-plane PCX";
        return pcx;
    }
    pcx.x1 = word(file, 4);
    pcx.y1 = word(file, 6);
    pcx.x2 = word(file, 8);
    pcx.y2 = word(file, 10);
    pcx.width = pcx.x2 - pcx.x1 + 1;
    pcx.height = pcx.y2 - pcx.y1 + 1;
    const int bytesPerLine = word(file, 66);
    for (int c = 0; c < 16; ++c) pcx.palette[c] = {file[16 + 3 * c], file[17 + 3 * c], file[18 + 3 * c]};
    const std::size_t rowBytes = static_cast<std::size_t>(bytesPerLine) * 4;
    pcx.colours.assign(static_cast<std::size_t>(pcx.width) * pcx.height, 0);
    std::size_t at = 128;
    std::vector<std::uint8_t> row;
    for (int y = 0; y < pcx.height; ++y) {
        row.clear();
        while (row.size() < rowBytes) {
            if (at >= file.size()) {
                pcx.error = "ends inside row " + std::to_string(y);
                return pcx;
            }
            std::uint8_t byte = file[at++];
            std::size_t count = 1;
            if ((byte & 0xC0) == 0xC0) {
                count = byte & 0x3F;
                if (at >= file.size()) {
                    pcx.error = "ends after a count byte";
                    return pcx;
                }
                byte = file[at++];
            }
            if (row.size() + count > rowBytes) {
                pcx.error = "a run reaches past the end of row " + std::to_string(y);
                return pcx;
            }
            row.insert(row.end(), count, byte);
        }
        for (int x = 0; x < pcx.width; ++x) {
            int colour = 0;
            for (int plane = 0; plane < 4; ++plane) {
                const std::uint8_t b = row[static_cast<std::size_t>(plane) * bytesPerLine + x / 8];
                if (b & (0x80 >> (x % 8))) colour |= 1 << plane;
            }
            pcx.colours[static_cast<std::size_t>(y) * pcx.width + x] = static_cast<std::uint8_t>(colour);
        }
    }
    if (at != file.size()) pcx.error = std::to_string(file.size() - at) + " bytes after the last row";
    return pcx;
}

// First difference between a decoded picture and the screen's rectangle
// whose top-left pixel is (left, top); empty when they agree everywhere.
inline std::string compareWithScreen(const DecodedPcx& pcx, const display::Screen& screen, int left, int top) {
    for (int y = 0; y < pcx.height; ++y) {
        for (int x = 0; x < pcx.width; ++x) {
            const int want = screen.pixel(left + x, top + y);
            if (pcx.colour(x, y) != want) {
                std::ostringstream out;
                out << "screen pixel (" << left + x << ", " << top + y << ") is colour " << want << ", the file has "
                    << pcx.colour(x, y);
                return out.str();
            }
        }
    }
    return {};
}

// --- ImageMagick ------------------------------------------------------------

inline bool convertAvailable() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

struct RgbPicture {
    std::string error;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row-major
};

// Lets `convert` turn the PCX into a binary 8-bit PPM and reads that.
inline RgbPicture convertToRgb(const std::filesystem::path& pcx, const std::filesystem::path& ppm) {
    RgbPicture picture;
    const std::string command = "convert '" + pcx.string() + "' -depth 8 'ppm:" + ppm.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
        picture.error = "convert failed: " + command;
        return picture;
    }
    const std::vector<std::uint8_t> bytes = readBytes(ppm);
    // Header: "P6", width, height, maxval, each after white space, then one white-space byte.
    std::size_t at = 0;
    auto token = [&]() {
        while (at < bytes.size() && std::isspace(bytes[at])) ++at;
        std::string text;
        while (at < bytes.size() && !std::isspace(bytes[at])) text += static_cast<char>(bytes[at++]);
        return text;
    };
    if (token() != "P6") {
        picture.error = "not a binary PPM";
        return picture;
    }
    picture.width = std::stoi(token());
    picture.height = std::stoi(token());
    if (token() != "255") {
        picture.error = "not 8 bits a sample";
        return picture;
    }
    ++at;
    picture.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    if (picture.rgb.size() != static_cast<std::size_t>(picture.width) * picture.height * 3)
        picture.error = "pixel data of the wrong size";
    return picture;
}

// First difference between ImageMagick's reading and the palette colours of
// the screen's rectangle at (left, top); empty when they agree everywhere.
inline std::string compareRgbWithScreen(const RgbPicture& picture, const display::Screen& screen, int left, int top) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int colour = screen.pixel(left + x, top + y);
            const display::Rgb want = display::palette[static_cast<std::size_t>(colour)];
            const std::uint8_t* got = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
            if (got[0] != want.red || got[1] != want.green || got[2] != want.blue) {
                std::ostringstream out;
                out << "screen pixel (" << left + x << ", " << top + y << ") of colour " << colour << ": convert read "
                    << int(got[0]) << "," << int(got[1]) << "," << int(got[2]);
                return out.str();
            }
        }
    }
    return {};
}

}  // namespace pcxtest
