// A position on the sphere, in single precision. The program uses three forms
// of it; every operation says which one it takes and returns:
//   map form         degrees, latitude north positive, longitude EAST positive
//   radian form      radians, latitude north positive, longitude EAST positive
//   west-radian form radians, latitude north positive, longitude WEST positive
#pragma once

#include "geodesy/Constants.h"

namespace geodesy {

struct GeoPoint {
    float latitude = 0;
    float longitude = 0;
};

// Map form -> radian form, each coordinate stored as a single.
inline GeoPoint radianOf(GeoPoint mapForm) {
    return {static_cast<float>(mapForm.latitude * degToRad), static_cast<float>(mapForm.longitude * degToRad)};
}

// Map form -> west-radian form (longitude negated), each coordinate stored as a single.
inline GeoPoint westRadianOf(GeoPoint mapForm) {
    return {static_cast<float>(mapForm.latitude * degToRad), static_cast<float>(-mapForm.longitude * degToRad)};
}

}  // namespace geodesy
