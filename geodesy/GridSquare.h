// Maidenhead grid squares at the 6-character level (fields 20 x 10 degrees,
// squares 2 x 1 degrees, subsquares 1/12 x 1/24 degree).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "geodesy/GeoPoint.h"

namespace geodesy {

// The character codes of the last conversion. A position missing from a
// short text keeps the code of the previous conversion (zero at first); the
// table lives for the whole run (it is part of the program state).
struct GridSquareCodes {
    std::array<float, 6> codes{};
};

// Called with an error number (5: the code of a missing character was read).
// The error recovery reports it and the conversion goes on.
using RaiseError = std::function<void(int)>;

// Typed grid square -> radian form (latitude north, longitude EAST, radians).
// A text of exactly 4 characters is completed in place with "MM". Nothing is
// validated: any text is converted by the same arithmetic; each missing
// position of a 1-3 or 5 character text raises error 5 once.
GeoPoint gridSquareToGeo(std::string& text, GridSquareCodes& codes, const RaiseError& raiseError);

// Whether a text is a grid square: 4 or 6 characters, the field letters A
// to R, the square digits 0 to 9, the subsquare letters A to X, letters in
// either case (FN31, io91wm). Blanks and other lengths are refused.
bool isGridSquare(std::string_view text);
// The same, and a field alone (2 letters, "FN") as well: what names a place
// to centre a frame on, where a field is a sensible size.
bool isGridFieldOrSquare(std::string_view text);

// Map form (degrees) -> the 6-character upper-case grid square. No clamping:
// 90 degrees of latitude gives the field letter "S".
std::string geoToGridSquare(float latitudeDeg, float longitudeDeg);

}  // namespace geodesy
