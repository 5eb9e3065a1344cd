// Maidenhead grid squares: the typed-text conversion with its completion,
// folding and missing-position rules, the reverse conversion, and a round trip
// over the whole globe.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "geodesy/Constants.h"
#include "geodesy/GridSquare.h"

namespace {

using geodesy::geoToGridSquare;
using geodesy::GridSquareCodes;
using geodesy::gridSquareToGeo;

// Radians back to degrees as callers do it: the double 57.29577951, stored
// as a single.
float toDegrees(float radians) {
    return static_cast<float>(static_cast<double>(radians) * geodesy::radToDeg);
}

struct Converted {
    std::string text;  // the text after the call (completed in place)
    float latitudeDeg = 0;
    float longitudeDeg = 0;
    std::vector<int> errors;
};

Converted convert(const std::string& typed, GridSquareCodes& codes) {
    Converted result;
    result.text = typed;
    const geodesy::GeoPoint p =
        gridSquareToGeo(result.text, codes, [&](int error) { result.errors.push_back(error); });
    result.latitudeDeg = toDegrees(p.latitude);
    result.longitudeDeg = toDegrees(p.longitude);
    return result;
}

Converted convertFresh(const std::string& typed) {
    GridSquareCodes codes;
    return convert(typed, codes);
}

// Values quoted to three decimals are checked to half a unit of that decimal.
constexpr float quotedToThreeDecimals = 0.0005f;

TEST(GridSquareToGeo, WorkedExamples) {
    struct Case {
        const char* typed;
        const char* completed;
        float latitudeDeg;
        float longitudeDeg;
    };
    // Worked examples of the grid-square conversion (degrees after the
    // conversion back with 57.29577951).
    const Case cases[] = {
        {"FN31MM", "FN31MM", 41.517f, -72.958f},
        {"FN31", "FN31MM", 41.517f, -72.958f},
        {"JO62QM", "JO62QM", 52.517f, 13.375f},
        {"IO91WM", "IO91WM", 51.517f, -0.125f},
        {"QF56OC", "QF56OC", -33.900f, 151.208f},
        {"AA00AA", "AA00AA", -89.983f, -179.958f},
        {"RR99XX", "RR99XX", 89.975f, 179.958f},
        // A digit in a letter position is not folded (49 < 90): far off the map.
        {"1N31PR", "1N31PR", 41.725f, -492.708f},
        // Characters after the sixth are ignored.
        {"FN31PRXY", "FN31PRXY", 41.725f, -72.708f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const Converted r = convertFresh(c.typed);
        EXPECT_EQ(r.text, c.completed);
        EXPECT_NEAR(r.latitudeDeg, c.latitudeDeg, quotedToThreeDecimals);
        EXPECT_NEAR(r.longitudeDeg, c.longitudeDeg, quotedToThreeDecimals);
        EXPECT_TRUE(r.errors.empty());
    }
}

TEST(GridSquareToGeo, SinglePrecisionStepsGiveTheQuotedDigits) {
    // FN31PR in either case: 41.724998, -72.708336 after the single-precision
    // steps (a double evaluation without the stored steps gives 41.725,
    // -72.708333). The text itself is not upper-cased.
    for (const char* typed : {"FN31PR", "fn31pr", "Fn31pR"}) {
        SCOPED_TRACE(typed);
        const Converted r = convertFresh(typed);
        EXPECT_EQ(r.text, typed);
        EXPECT_FLOAT_EQ(r.latitudeDeg, 41.724998f);
        EXPECT_FLOAT_EQ(r.longitudeDeg, -72.708336f);
        EXPECT_EQ(geoToGridSquare(r.latitudeDeg, r.longitudeDeg), "FN31PR");
    }
}

TEST(GridSquareToGeo, LatitudeSitsAtFourTenthsOfTheSubsquare) {
    // 64.6 held as a single: 0.4 of the 2.5' subsquare above its southern
    // edge, while the longitude is at the subsquare's centre.
    GridSquareCodes codes;
    std::string text = "JJ00AA";
    const geodesy::GeoPoint p = gridSquareToGeo(text, codes, nullptr);
    const double latitudeDeg = static_cast<double>(p.latitude) / geodesy::degToRad;
    const double longitudeDeg = static_cast<double>(p.longitude) / geodesy::degToRad;
    EXPECT_NEAR(latitudeDeg, 0.4 / 24.0, 1e-6);  // above 0 N, the field's corner
    EXPECT_NEAR(longitudeDeg, 0.5 / 12.0, 1e-6);           // east of 0 E
    // The single 64.6 (64.5999984741211), not the double 64.6.
    EXPECT_FLOAT_EQ(p.latitude, static_cast<float>(static_cast<double>(static_cast<float>(
                                                       (65.0 - static_cast<double>(64.6f)) / 24.0)) *
                                                   geodesy::degToRad));
}

TEST(GridSquareToGeo, FoldsLowerCaseOnlyInLetterPositions) {
    // "a" in a digit position keeps its code 97: 64 codes (x 2 degrees) more
    // than "A" there would give, instead of being folded onto "A".
    const Converted lower = convertFresh("FNa1PR");
    const Converted upper = convertFresh("FNA1PR");
    EXPECT_NEAR(lower.longitudeDeg - upper.longitudeDeg, 64.0f, 1e-3f);
    const Converted lowerLat = convertFresh("FN3aPR");
    const Converted upperLat = convertFresh("FN3APR");
    EXPECT_NEAR(lowerLat.latitudeDeg - upperLat.latitudeDeg, 32.0f, 1e-3f);

    // Letter positions fold any code above "Z", not only letters: "`" (96)
    // becomes "@" (64), which is not folded itself.
    const Converted grave = convertFresh("`N31PR");
    const Converted at = convertFresh("@N31PR");
    EXPECT_EQ(grave.longitudeDeg, at.longitudeDeg);
    // "Z" (90) itself is not folded: 25 fields (500 degrees) east of "A".
    EXPECT_NEAR(convertFresh("ZN31PR").longitudeDeg - convertFresh("AN31PR").longitudeDeg, 500.0f, 1e-3f);
    // "[" (91) is above "Z": it is folded onto ";" (59).
    EXPECT_EQ(convertFresh("[N31PR").longitudeDeg, convertFresh(";N31PR").longitudeDeg);
}

TEST(GridSquareToGeo, CodesTableHoldsTheFoldedCodes) {
    GridSquareCodes codes;
    std::string text = "fn31pr";
    gridSquareToGeo(text, codes, nullptr);
    const std::array<float, 6> expected = {'F', 'N', '3', '1', 'P', 'R'};
    EXPECT_EQ(codes.codes, expected);
}

TEST(GridSquareToGeo, MissingPositionsRaiseErrorFiveAndKeepThePreviousCodes) {
    struct Case {
        const char* previous;  // the conversion before, "" for none
        const char* typed;
        const char* sameAs;    // the full text whose result is expected
        std::size_t errors;
    };
    const Case cases[] = {
        // One missing position: one report; position 6 comes from before.
        {"IO91WM", "FN31P", "FN31PM", 1},
        {"FN31PR", "FN31P", "FN31PR", 1},
        // The codes left before were folded: "r" was stored as "R".
        {"fn31pr", "JO62Q", "JO62QR", 1},
        {"IO91WM", "J", "JO91WM", 5},
        {"IO91WM", "JO6", "JO61WM", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.previous) + " then " + c.typed);
        GridSquareCodes codes;
        if (*c.previous != '\0') {
            convert(c.previous, codes);
        }
        const Converted r = convert(c.typed, codes);
        EXPECT_EQ(r.text, c.typed);  // only a 4-character text is completed
        EXPECT_EQ(r.errors, std::vector<int>(c.errors, 5));
        const Converted full = convertFresh(c.sameAs);
        EXPECT_EQ(r.latitudeDeg, full.latitudeDeg);
        EXPECT_EQ(r.longitudeDeg, full.longitudeDeg);
    }
}

TEST(GridSquareToGeo, MissingPositionBeforeAnyConversionReadsZero) {
    // The table starts as zeros: C6 = 0 gives (0 - 64.6) / 24 degrees.
    GridSquareCodes codes;
    const Converted r = convert("FN31P", codes);
    ASSERT_EQ(r.errors, std::vector<int>{5});
    const double expectedDeg = (78.0 - 65.0) * 10.0 - 90.0 + 1.0 + (0.0 - static_cast<double>(64.6f)) / 24.0;
    EXPECT_NEAR(r.latitudeDeg, expectedDeg, 1e-4);
    EXPECT_EQ(codes.codes[5], 0.0f);
}

TEST(GridSquareToGeo, MissingPositionsWithoutAnErrorHandlerStillConvert) {
    GridSquareCodes codes;
    std::string text = "FN3";
    const geodesy::GeoPoint p = gridSquareToGeo(text, codes, nullptr);
    EXPECT_TRUE(std::isfinite(p.latitude));
    EXPECT_TRUE(std::isfinite(p.longitude));
}

TEST(GeoToGridSquare, WorkedExamples) {
    struct Case {
        float latitudeDeg;
        float longitudeDeg;
        const char* square;
    };
    const Case cases[] = {
        {-33.9f, 151.2f, "QF56OC"},
        // No clamping: 90 N gives field letter "S", one past "R".
        {90.0f, -180.0f, "AS00AA"},
        {-90.0f, 179.999f, "RA90XA"},
        {41.724998f, -72.708336f, "FN31PR"},
        {0.0f, 0.0f, "JJ00AA"},
        // 180 E is the first field past "R" as well.
        {0.0f, 180.0f, "SJ00AA"},
        // Just south and west of 0, 0: floor rounds towards minus infinity.
        {-0.01f, -0.01f, "II99XX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square);
        EXPECT_EQ(geoToGridSquare(c.latitudeDeg, c.longitudeDeg), c.square);
    }
}

// Off the globe the conversion stays total: six characters, the letter codes
// wrapped like a byte, "?" for a coordinate that is not a number; on the edge
// 90 N gives the letter S. Worked by hand: at 1e6 degrees the field codes are
// 65 + 1e6 / 20 + 9 = 50074 = 154 (mod 256) and 65 + 1e6 / 10 + 9 = 100074
// = 234; at -1e6 they are -49926 = 250 and -99926 = 170 (mod 256); the
// squares and subsquares are the whole fields' 0 and A.
TEST(GeoToGridSquare, PositionsFarOffTheGlobe) {
    struct Case {
        float latitudeDeg, longitudeDeg;
        std::string square;
    };
    const Case cases[] = {
        {90.0f, 0.0f, "JS00AA"},
        {1e6f, 1e6f, "\x9A\xEA" "00AA"},
        {-1e6f, -1e6f, "\xFA\xAA" "00AA"},
        {INFINITY, INFINITY, "??????"},
        {-INFINITY, 0.0f, "J?0?A?"},  // the longitude's characters stand
        {NAN, NAN, "??????"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitudeDeg << ", " << c.longitudeDeg);
        EXPECT_EQ(geoToGridSquare(c.latitudeDeg, c.longitudeDeg), c.square);
    }
}

// The south-west corner of a subsquare named by a 6-character upper-case text.
void subsquareCorner(const std::string& s, double& southDeg, double& westDeg) {
    westDeg = (s[0] - 'A') * 20.0 - 180.0 + (s[2] - '0') * 2.0 + (s[4] - 'A') / 12.0;
    southDeg = (s[1] - 'A') * 10.0 - 90.0 + (s[3] - '0') * 1.0 + (s[5] - 'A') / 24.0;
}

TEST(GridSquareRoundTrip, PointsOverTheGlobeStayInTheirSubsquare) {
    // Points on a grid over the whole globe, each placed between 0.2 and 0.8
    // of its subsquare (away from the edges, where single precision may tip
    // either way): square, then position, lands in the same subsquare, and
    // that position names the same square again.
    constexpr double subsquareWidth = 1.0 / 12.0;
    constexpr double subsquareHeight = 1.0 / 24.0;
    for (int lonStep = 0; lonStep < 360 * 12; lonStep += 37) {
        for (int latStep = 0; latStep < 180 * 24; latStep += 29) {
            const double fraction = 0.2 + 0.6 * ((lonStep + latStep) % 7) / 6.0;
            const auto lon = static_cast<float>(-180.0 + (lonStep + fraction) * subsquareWidth);
            const auto lat = static_cast<float>(-90.0 + (latStep + 1.0 - fraction) * subsquareHeight);
            const std::string square = geoToGridSquare(lat, lon);

            double south = 0;
            double west = 0;
            subsquareCorner(square, south, west);
            ASSERT_LE(west, lon) << square;
            ASSERT_LT(lon, west + subsquareWidth) << square;
            ASSERT_LE(south, lat) << square;
            ASSERT_LT(lat, south + subsquareHeight) << square;

            GridSquareCodes codes;
            std::string text = square;
            const geodesy::GeoPoint p = gridSquareToGeo(text, codes, nullptr);
            const float backLat = toDegrees(p.latitude);
            const float backLon = toDegrees(p.longitude);
            ASSERT_GT(backLon, west) << square;
            ASSERT_LT(backLon, west + subsquareWidth) << square;
            ASSERT_GT(backLat, south) << square;
            ASSERT_LT(backLat, south + subsquareHeight) << square;
            ASSERT_EQ(geoToGridSquare(backLat, backLon), square);
        }
    }
}

// Which texts are grid squares, and which a field or a grid square: the
// corners of the accepted ranges in either case, one character past each, and
// the lengths around the accepted ones.
TEST(GridSquareCheck, AcceptsTheRangesOfEachPositionAndNothingElse) {
    struct Case {
        const char* text;
        bool square;         // isGridSquare
        bool fieldOrSquare;  // isGridFieldOrSquare
    };
    const Case cases[] = {
        {"AA00", true, true},      {"RR99", true, true},      {"AA00AA", true, true},  {"RR99XX", true, true},
        {"fn31", true, true},      {"io91wm", true, true},    {"Fn31Pr", true, true},  {"FN", false, true},
        {"rr", false, true},       {"SA00", false, false},    {"AS00", false, false},  {"sa", false, false},
        {"FN3A", false, false},    {"F031", false, false},    {"FN31YA", false, false}, {"FN31AY", false, false},
        {"FN31py", false, false},  {"FN31P1", false, false},  {"@N31", false, false},  {"FN/1", false, false},
        {"", false, false},        {"F", false, false},       {"FN3", false, false},   {"FN31P", false, false},
        {"FN31PR0", false, false}, {"FN31PRAA", false, false}, {" FN31", false, false}, {"FN31 ", false, false},
        {"FN31  ", false, false},  {"FN ", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geodesy::isGridSquare(c.text), c.square) << '"' << c.text << '"';
        EXPECT_EQ(geodesy::isGridFieldOrSquare(c.text), c.fieldOrSquare) << '"' << c.text << '"';
    }
    // Bytes past ASCII are no letters, whatever a locale makes of them.
    EXPECT_FALSE(geodesy::isGridSquare("FN31\xE9\xC9"));
    EXPECT_FALSE(geodesy::isGridFieldOrSquare("\xC6\xCE"));
}

}  // namespace
