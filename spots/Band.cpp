#include "spots/Band.h"

#include <cctype>
#include <string>

namespace spots {

namespace {

struct BandRow {
    Band band;
    double lowKhz, highKhz;
    const char* name;
};

// The amateur allocations in the three regions together, edges included.
constexpr BandRow bands[] = {
    {Band::Hf, 100.0, 49999.999, "HF"},
    {Band::SixMetres, 50000.0, 54000.0, "6m"},
    {Band::FourMetres, 69900.0, 70500.0, "4m"},
    {Band::TwoMetres, 144000.0, 148000.0, "2m"},
    {Band::OnePointTwoFive, 219000.0, 225000.0, "1.25m"},
    {Band::SeventyCm, 420000.0, 450000.0, "70cm"},
    {Band::TwentyThreeCm, 1240000.0, 1300000.0, "23cm"},
    {Band::Microwave, 2300000.0, 300000000.0, "SHF"},
};

// ADIF's names of the bands above 2.3 GHz, all read as Microwave.
constexpr const char* microwaveNames[] = {"13cm", "9cm", "6cm", "3cm", "1.25cm", "6mm", "4mm", "2.5mm", "2mm", "1mm"};
// ADIF's names of the bands below 6 m.
constexpr const char* hfNames[] = {"2190m", "630m", "560m", "160m", "80m", "60m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "8m", "5m"};

}  // namespace

std::optional<Band> bandOfKhz(double frequencyKhz) {
    for (const BandRow& row : bands) {
        if (frequencyKhz >= row.lowKhz && frequencyKhz <= row.highKhz) return row.band;
    }
    return std::nullopt;
}

const char* bandName(Band band) {
    for (const BandRow& row : bands) {
        if (row.band == band) return row.name;
    }
    return "?";
}

std::optional<Band> bandOfName(std::string_view name) {
    std::string lower;
    for (char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const BandRow& row : bands) {
        if (row.band != Band::Hf && row.band != Band::Microwave && lower == row.name) return row.band;
    }
    for (const char* known : microwaveNames) {
        if (lower == known) return Band::Microwave;
    }
    for (const char* known : hfNames) {
        if (lower == known) return Band::Hf;
    }
    return std::nullopt;
}

}  // namespace spots
