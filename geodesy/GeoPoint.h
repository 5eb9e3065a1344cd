// A position on the sphere, in single precision. The program uses three forms
// of it; every operation says which one it takes and returns:
//   map form         degrees, latitude north positive, longitude EAST positive
//   radian form      radians, latitude north positive, longitude EAST positive
//   west-radian form radians, latitude north positive, longitude WEST positive
#pragma once

namespace geodesy {

struct GeoPoint {
    float latitude = 0;
    float longitude = 0;
};

}  // namespace geodesy
