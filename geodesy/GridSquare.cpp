#include "geodesy/GridSquare.h"

#include <cmath>
#include <cstddef>

#include "geodesy/Constants.h"

namespace geodesy {

namespace {

// The latitude offset inside a subsquare: 64.6 held as a single
// (64.5999984741211), which puts the point 0.4 of the subsquare's height above
// its southern edge instead of at its centre.
constexpr float latitudeSubsquareOrigin = 64.6f;
// The longitude offset inside a subsquare: its centre (exact in any precision).
constexpr double longitudeSubsquareOrigin = 64.5;

constexpr int errorIllegalFunctionCall = 5;

// The character codes of the fields of a locator.
constexpr float codeOfA = 65.0f;     // "A": first field and subsquare letter
constexpr float codeOfZero = 48.0f;  // "0": first square digit
constexpr float codeOfZ = 90.0f;     // "Z": codes above it are folded down by 32
constexpr float caseDistance = 32.0f;

// The character with the given code. The arithmetic of geoToGridSquare gives
// codes outside 0..255 only for positions far off the globe; such a code wraps
// modulo 256 like a byte, and a code that is not a number at all (a NaN
// position) gives "?". This keeps the conversion total without clamping the
// letters that real positions produce (90 degrees still gives "S").
char characterOfCode(double code) {
    if (!std::isfinite(code)) {
        return '?';
    }
    const double wrapped = code - 256.0 * std::floor(code / 256.0);  // 0..255
    return static_cast<char>(static_cast<unsigned char>(static_cast<int>(wrapped)));
}

bool letterUpTo(char ch, char last) {
    const char upper = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    return upper >= 'A' && upper <= last;
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The characters of a locator of 2, 4 or 6 characters (its length checked by
// the caller): field, square, subsquare.
bool locatorCharacters(std::string_view text) {
    if (!letterUpTo(text[0], 'R') || !letterUpTo(text[1], 'R')) return false;
    if (text.size() >= 4 && (!isDigit(text[2]) || !isDigit(text[3]))) return false;
    if (text.size() == 6 && (!letterUpTo(text[4], 'X') || !letterUpTo(text[5], 'X'))) return false;
    return true;
}

}  // namespace

bool isGridSquare(std::string_view text) {
    return (text.size() == 4 || text.size() == 6) && locatorCharacters(text);
}

bool isGridFieldOrSquare(std::string_view text) {
    return (text.size() == 2 || text.size() == 4 || text.size() == 6) && locatorCharacters(text);
}

GeoPoint gridSquareToGeo(std::string& text, GridSquareCodes& codes, const RaiseError& raiseError) {
    // A 4-character entry is completed in place: the caller sees "FN31MM".
    if (text.size() == 4) {
        text += "MM";
    }

    // Each position present overwrites its code; a missing one is an illegal
    // function call, reported once, after which the conversion goes on with
    // the code the previous conversion left there.
    for (std::size_t k = 0; k < codes.codes.size(); ++k) {
        if (k < text.size()) {
            codes.codes[k] = static_cast<float>(static_cast<unsigned char>(text[k]));
        } else if (raiseError) {
            raiseError(errorIllegalFunctionCall);
        }
    }

    // Lower case is folded in the letter positions only (1, 2, 5, 6); a digit
    // position keeps its code whatever it holds.
    for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{5}}) {
        if (codes.codes[k] > codeOfZ) {
            codes.codes[k] = codes.codes[k] - caseDistance;
        }
    }

    const double c1 = codes.codes[0];
    const double c2 = codes.codes[1];
    const double c3 = codes.codes[2];
    const double c4 = codes.codes[3];
    const double c5 = codes.codes[4];
    const double c6 = codes.codes[5];

    const float longitudeDeg = static_cast<float>(
        -(180.0 - (c1 - codeOfA) * 20.0 - (c3 - codeOfZero) * 2.0 - (c5 - longitudeSubsquareOrigin) / 12.0));
    const float longitude = static_cast<float>(static_cast<double>(longitudeDeg) * degToRad);

    const float latitudeDeg = static_cast<float>((c2 - codeOfA) * 10.0 - 90.0 + (c4 - codeOfZero) +
                                                 (c6 - static_cast<double>(latitudeSubsquareOrigin)) / 24.0);
    const float latitude = static_cast<float>(static_cast<double>(latitudeDeg) * degToRad);

    return GeoPoint{latitude, longitude};
}

std::string geoToGridSquare(float latitudeDeg, float longitudeDeg) {
    // Fields: 20 degrees of longitude and 10 of latitude, counted from 180 W
    // and 90 S.
    float a = static_cast<float>(static_cast<double>(longitudeDeg) / 20.0 + 9.0);
    float b = static_cast<float>(static_cast<double>(latitudeDeg) / 10.0 + 9.0);
    float wholeA = std::floor(a);
    float wholeB = std::floor(b);

    std::string square(6, ' ');
    square[0] = characterOfCode(static_cast<double>(wholeA) + codeOfA);
    square[1] = characterOfCode(static_cast<double>(wholeB) + codeOfA);

    // Squares: tenths of a field.
    a = static_cast<float>((static_cast<double>(a) - wholeA) * 10.0);
    b = static_cast<float>((static_cast<double>(b) - wholeB) * 10.0);
    wholeA = std::floor(a);
    wholeB = std::floor(b);
    square[2] = characterOfCode(static_cast<double>(wholeA) + codeOfZero);
    square[3] = characterOfCode(static_cast<double>(wholeB) + codeOfZero);

    // Subsquares: 24ths of a square.
    square[4] = characterOfCode(std::floor((static_cast<double>(a) - wholeA) * 24.0) + codeOfA);
    square[5] = characterOfCode(std::floor((static_cast<double>(b) - wholeB) * 24.0) + codeOfA);
    return square;
}

}  // namespace geodesy
