// A report that a signal was heard: a DX-cluster or Reverse Beacon Network
// line, a PSK Reporter reception, or a contact of the operator's log. Plain
// data; the readers fill it, classify() (spots/Classify.h) sets its class.
#pragma once

#include <optional>
#include <string>

namespace spots {

// The amateur bands the program follows. Hf stands for everything below
// 6 m: such spots are dropped unless asked for.
enum class Band { Hf, SixMetres, FourMetres, TwoMetres, OnePointTwoFive, SeventyCm, TwentyThreeCm, Microwave };

// How the signal travelled.
enum class Propagation { Unknown, Aurora, Fai, Es, Tropo, MeteorScatter, Other };

// Where the class came from: the report's own words (or the log's
// PROP_MODE), or the distance-and-K-index rule for a spot without words.
enum class ClassBasis { None, Words, Guessed };

struct Spot {
    std::string spotter;        // the call of who heard (or the log's own call)
    std::string dx;             // the call that was heard (or worked)
    double frequencyKhz = 0;    // as given; 0 when a log gives only the band
    Band band = Band::Hf;
    std::string spotterSquare;  // 4 or 6 characters, upper case; empty when not known
    std::string dxSquare;
    std::string mode;           // "CW", "FT8", ... upper case; empty when not said
    std::string comment;        // the comment as given (printable ASCII only)
    Propagation said = Propagation::Unknown;  // what the words say (before classify)
    Propagation propagation = Propagation::Unknown;
    ClassBasis basis = ClassBasis::None;
    std::optional<float> headingDeg;  // the beam heading given in the report, degrees from true north
    int minuteOfDay = -1;       // UTC, 0..1439; -1 when not given
    std::string date;           // "YYYYMMDD" where the source gives one (a log), else empty
};

// Distance and course between the two squares of a spot.
struct SpotPath {
    float distanceKm = 0;
    float bearingDeg = 0;  // from the first point, degrees clockwise from true north, 0..360
};

}  // namespace spots
