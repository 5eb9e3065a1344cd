// Grid squares both ways: any text to a position (errors raised as the
// program's handler would see them) and any position to a grid square and
// back, which must land in the same square.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "geodesy/Constants.h"
#include "geodesy/GridSquare.h"
#include "tests/fuzz/targets/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input in(data, size);
    geodesy::GridSquareCodes codes;
    int errors = 0;
    const geodesy::RaiseError raise = [&errors](int) { ++errors; };

    std::string typed = in.text(12);
    (void)geodesy::gridSquareToGeo(typed, codes, raise);

    const float latitude = in.anyFloat();
    const float longitude = in.anyFloat();
    const std::string square = geodesy::geoToGridSquare(latitude, longitude);
    if (square.size() != 6) std::abort();
    // Inside the grid's own range the square converts back to a point of that square.
    if (std::isfinite(latitude) && std::isfinite(longitude) && latitude > -89.9f && latitude < 89.9f &&
        longitude > -179.9f && longitude < 179.9f) {
        std::string again = square;
        const geodesy::GeoPoint back = geodesy::gridSquareToGeo(again, codes, raise);
        const std::string same = geodesy::geoToGridSquare(static_cast<float>(back.latitude * geodesy::radToDeg),
                                                          static_cast<float>(back.longitude * geodesy::radToDeg));
        if (same.substr(0, 4) != square.substr(0, 4)) std::abort();
    }
    return 0;
}
