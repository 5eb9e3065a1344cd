// Frequencies and band names.
#pragma once

#include <optional>
#include <string_view>

#include "spots/Spot.h"

namespace spots {

// The band of a frequency in kHz: 100 kHz up to 6 m's lower edge is Hf;
// 50-54 MHz 6 m, 69.9-70.5 MHz 4 m, 144-148 MHz 2 m, 219-225 MHz 1.25 m,
// 420-450 MHz 70 cm, 1240-1300 MHz 23 cm, 2.3 GHz to 300 GHz Microwave.
// Nothing for a frequency in none of them (an FM broadcast, a typing error).
std::optional<Band> bandOfKhz(double frequencyKhz);

// "6m", "4m", "2m", "1.25m", "70cm", "23cm", "SHF", "HF".
const char* bandName(Band band);

// A log's band name (ADIF BAND, either case): "6m", "4M", "2m", "70cm", ...;
// the HF bands ("20m", "160m") give Hf; nothing for a name it does not know.
std::optional<Band> bandOfName(std::string_view name);

}  // namespace spots
