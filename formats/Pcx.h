// The PCX writer: a screen rectangle read back row by row into the planar
// row buffer of getImage and written as a 16-colour, 4-plane, run-length
// encoded PCX file.
//
// File layout: a 128-byte header (with the 16-colour palette in it), then one
// encoded row per pixel row of the rectangle, top to bottom, each row being
// the four plane strips of the row buffer (plane 0 to 3) one after the other.
// Nothing follows the last row.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/Screen.h"

namespace formats {

constexpr int pcxHeaderBytes = 128;
constexpr std::uint8_t pcxManufacturer = 10;
constexpr std::uint8_t pcxVersion = 5;
constexpr std::uint8_t pcxRunLengthEncoding = 1;
constexpr std::uint8_t pcxBitsPerPixelPerPlane = 1;
constexpr std::uint16_t pcxResolutionDpi = 75;  // horizontal and vertical alike
constexpr std::uint8_t pcxPlaneCount = 4;
// The palette interpretation word; 9, not the usual 1 (colour) or 2 (grey).
constexpr std::uint16_t pcxPaletteInfo = 9;
// The longest run one count byte can hold: 0xC0 | 63 = 0xFF.
constexpr int pcxMaxRun = 63;
// A byte whose two top bits are both set would read as a count byte.
constexpr std::uint8_t pcxCountMarker = 0xC0;
// The row buffer's header: a 16-bit width and a 16-bit height.
constexpr int rowBufferHeaderBytes = 4;

// The 128-byte header for the screen rectangle (x1, y1)-(x2, y2), inclusive
// pixel corners: bytes per plane per row ((x2 - x1 + 1) + 7) / 8.
std::array<std::uint8_t, pcxHeaderBytes> pcxHeader(int x1, int y1, int x2, int y2);

// The size of the row buffer of one pixel row x1..x2 in 16-bit words: the
// header plus four plane strips (162 for a row of 640 pixels).
int rowBufferWords(int x1, int x2);

// Appends one run to `out`: nothing for count 0; a lone byte whose top two
// bits are not both set stands for itself; anything else is the count byte
// 0xC0 | count followed by the byte. count is 0..63.
void emitRun(std::uint8_t byte, int count, std::vector<std::uint8_t>& out);

// Appends the encoding of the bytes that follow the row buffer's 4-byte
// header (wordCount * 2 - 4 bytes: all four plane strips, in memory order).
// A run goes on from the end of one plane strip into the next but never
// beyond the row. A buffer shorter than wordCount says is encoded as far as
// it goes.
void encodePcxRow(std::span<const std::uint8_t> rowBuffer, int wordCount, std::vector<std::uint8_t>& out);

// Creates or replaces the file baseName + ".PCX" (baseName is used as given,
// a path if it holds one) by the output-file policy of base/Files.h (a
// link is written through, a device or FIFO in place, never replaced),
// writes the header and, for each pixel row y from
// y1 to y2, the encoded getImage (x1, y, x2, y); closes the file. Returns 0
// when the whole file was written and closed, else the error condition
// number of the failing create, write or close (base::errorNumberFromErrno).
// On a failure the file is closed and keeps what was written before it.
int writePcx(const display::Screen& screen, const std::string& baseName, int x1, int y1, int x2, int y2);

// The picture base name as the export writes it. The name may come from typed
// text, so every character other than an ASCII letter, digit or '-' (path
// separators, dots, blanks, control and non-ASCII bytes, '_' itself) becomes
// '_': a picture can then only ever be written into the current directory.
// Grid-square names such as "FN31EM79", "FN31PRau", "F-A" and "tulven" pass
// unchanged.
std::string safePictureBaseName(std::string_view baseName);

}  // namespace formats
