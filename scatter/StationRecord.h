// One station as the FAI path analysis keeps it.
#pragma once

#include <string>

namespace scatter {

struct StationRecord {
    float latitude = 0;   // degrees, north positive (map form)
    float longitude = 0;  // degrees, east positive
    // Exactly 6 characters, padded with blanks: a 4-character entry is stored
    // as its 4 characters and 2 blanks, a cancelled mouse entry as 6 blanks.
    std::string gridSquare = std::string(6, ' ');
};

}  // namespace scatter
