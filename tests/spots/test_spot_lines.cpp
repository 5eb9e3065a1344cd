// Cluster and Reverse Beacon Network lines as operators see them during
// openings: each read into its band, squares, class and beam heading. The
// lines are written in the forms the nodes print; the distances behind the
// guessed classes were checked with an independent double-precision
// haversine on the squares' centres (radius 6365 km): the margin to the
// rule's limits is at least 60 km in every guessed case.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "spots/Band.h"
#include "spots/Classify.h"
#include "spots/SpotLine.h"

namespace {

using spots::LineVerdict;

struct Case {
    const char* line;
    LineVerdict verdict;
    const char* band = "";
    const char* spotterSquare = "";
    const char* dxSquare = "";
    const char* cls = "-";  // className after classify: a guess ends in '?'
    int headingDeg = -1;    // -1: none given
    int minuteOfDay = -1;
    const char* mode = "";
    std::optional<int> kIndex = std::nullopt;
};

const Case cases[] = {
    // Aurora: the words, the reports with 'a', the headings in three forms.
    {"DX de SM2CEW:    144300.0  OH8K         KP15<>KP24 AU 55a qtf20          1834Z", LineVerdict::Spot, "2m", "KP15", "KP24", "AU", 20, 18 * 60 + 34},
    {"DX de OH1XT(KP10):  144050.0  SM5EPO       AU 59A qtf 350                  2015Z", LineVerdict::Spot, "2m", "KP10", "", "AU", 350, 20 * 60 + 15},
    {"DX de LA8AK:      50110.0  GM4JR        JP99>IO77 au 5a                  2103Z", LineVerdict::Spot, "6m", "JP99", "IO77", "AU", -1, 21 * 60 + 3},
    {"DX de LY2BAW:    144303.0  OH5IY        KO24>KP30 aurora qtf 10 deg      1920Z", LineVerdict::Spot, "2m", "KO24", "KP30", "AU", 10, 19 * 60 + 20},
    {"DX de ES6RQ:      50130.0  OH9NDD       KO37<>KP36 AU 57a 20deg          2005Z", LineVerdict::Spot, "6m", "KO37", "KP36", "AU", 20, 20 * 60 + 5},
    {"DX de SM7GVF:    144125.0  G4DEZ        JO65<>IO83 CW 55A beaming nw     1917Z", LineVerdict::Spot, "2m", "JO65", "IO83", "AU", -1, 19 * 60 + 17, "CW"},
    {"DX de SP9TTG:    144300.0  UR5WCA       JO90<>KO20 AU qtf315             2145Z", LineVerdict::Spot, "2m", "JO90", "KO20", "AU", 315, 21 * 60 + 45},
    {"DX de OH2BNH/P:  144300.0  SM3/DL1XYZ   KP30<>JP82 au 59a                2230Z", LineVerdict::Spot, "2m", "KP30", "JP82", "AU", -1, 22 * 60 + 30},
    {"DX de SM6FHZ:    144050.0  LA9DL        JO57<>JP50 CW aurora 51a qtf 10  2001Z", LineVerdict::Spot, "2m", "JO57", "JP50", "AU", 10, 20 * 60 + 1, "CW"},
    {"DX de OH1MN:     144050.0  SM5BSZ       KP20<>JO89 au 55a 20\xC2\xB0        1900Z", LineVerdict::Spot, "2m", "KP20", "JO89", "AU", 20, 19 * 60},
    {"DX de OZ1FTU:     70160.0  GM3WOJ       JO46<AU>IO77 55a AUR             2244Z", LineVerdict::Spot, "4m", "JO46", "IO77", "AU", -1, 22 * 60 + 44},
    // FAI.
    {"DX de DL8EBW:    144360.0  OK1DFC       JO50<FAI>JN79 qtf150 sk          1942Z", LineVerdict::Spot, "2m", "JO50", "JN79", "FAI", 150, 19 * 60 + 42},
    {"DX de 9A3ZZ:     144050.0  OK2PWY       JN85<>JN89 FAI qtf 70            1958Z", LineVerdict::Spot, "2m", "JN85", "JN89", "FAI", 70, 19 * 60 + 58},
    {"DX de I4XCC:      50150.0  YU1EV        JN54>KN04 FAI qtf 100deg         2105Z", LineVerdict::Spot, "6m", "JN54", "KN04", "FAI", 100, 21 * 60 + 5},
    {"DX de HA8V:      144390.0  9A1CCY       KN07-JN86 fai ssb 57             2110Z", LineVerdict::Spot, "2m", "KN07", "JN86", "FAI", -1, 21 * 60 + 10, "SSB"},
    // Es.
    {"DX de G4FRE:      50125.0  EA7KW        IO91<ES>IM76 599                 1211Z", LineVerdict::Spot, "6m", "IO91", "IM76", "Es", -1, 12 * 60 + 11},
    {"DX de OZ1FF:      70200.0  GM4FVM       JO65-IO85 Es big sigs            1305Z", LineVerdict::Spot, "4m", "JO65", "IO85", "Es", -1, 13 * 60 + 5},
    {"DX de PA0EHG:    144300.0  G4SWX        ES JO22 - IO92                   1702Z", LineVerdict::Spot, "2m", "JO22", "IO92", "Es", -1, 17 * 60 + 2},
    {"DX de F6KHM:     144300.0  EA6VQ        JN18<>JM19 Es qrb 1050km         1455Z", LineVerdict::Spot, "2m", "JN18", "JM19", "Es", -1, 14 * 60 + 55},
    {"DX de IK2GSO:     50110.0  9H1TX        JN45<>JM75 E-skip                1300Z", LineVerdict::Spot, "6m", "JN45", "JM75", "Es", -1, 13 * 60},
    {"DX de N0JK:       50260  W7GJ           EM28<>DN27 Es                    2150Z", LineVerdict::Spot, "6m", "EM28", "DN27", "Es", -1, 21 * 60 + 50},
    // Tropo, meteor scatter, EME.
    {"DX de SP2MKI:    144050.0  SM0KAK       JO93<>JO99 TR 529 qtf330         2211Z", LineVerdict::Spot, "2m", "JO93", "JO99", "TR", 330, 22 * 60 + 11},
    {"DX de OE3JPC:    432200.0  DL7QY        JN88<>JO62 TR 59 qtf330          1845Z", LineVerdict::Spot, "70cm", "JN88", "JO62", "TR", 330, 18 * 60 + 45},
    {"DX de HA5KDQ:   1296200.0  OK1KIR       JN97<>JO60 TR                    1920Z", LineVerdict::Spot, "23cm", "JN97", "JO60", "TR", -1, 19 * 60 + 20},
    {"DX de G4LOH:     432300.0  F6APE        IO70<>IN78 tropo duct            0900Z", LineVerdict::Spot, "70cm", "IO70", "IN78", "TR", -1, 9 * 60},
    {"DX de DF2ZC:     144300.0  OZ2OE        JO31LP<>JO55WM TR                1955Z", LineVerdict::Spot, "2m", "JO31LP", "JO55WM", "TR", -1, 19 * 60 + 55},
    {"DX de DF2ZC:     144300.0  OZ2OE        JO31LP12-JO55 TR                 1956Z", LineVerdict::Spot, "2m", "JO31LP", "JO55", "TR", -1, 19 * 60 + 56},
    {"DX de DK3WG:     144370.0  EA4CQE       JO30<MS>IN80 MSK144 +2           0503Z", LineVerdict::Spot, "2m", "JO30", "IN80", "MS", -1, 5 * 60 + 3, "MSK144"},
    {"DX de OK1TEH:     50110.0  GM4WJA       JO60<>IO86 MS                    2351Z", LineVerdict::Spot, "6m", "JO60", "IO86", "MS", -1, 23 * 60 + 51},
    {"DX de K1JT:      144120.0  OH2PO        FN20<>KP20 EME JT65B             0400Z", LineVerdict::Spot, "2m", "FN20", "KP20", "other", -1, 4 * 60, "JT65B"},
    // Without words: the distance rule (6 m and 2 m only).
    {"DX de I5WBE:     144174.0  9A2AE        JN53<>JN75 FT8 -12dB             0812Z", LineVerdict::Spot, "2m", "JN53", "JN75", "TR?", -1, 8 * 60 + 12, "FT8"},
    {"DX de EA3XU:      50313.0  OH6MW        JN11<>KP22 FT8                   1420Z", LineVerdict::Spot, "6m", "JN11", "KP22", "other?", -1, 14 * 60 + 20, "FT8"},
    {"DX de OH1ZAA:     50110.0  ES1CW        KP20<>KO29 tnx es 73             1510Z", LineVerdict::Spot, "6m", "KP20", "KO29", "TR?", -1, 15 * 60 + 10},
    {"DX de EI3KD:      50150.0  VE1SKY       IO51<>FN74 F2?                   1533Z", LineVerdict::Spot, "6m", "IO51", "FN74", "other?", -1, 15 * 60 + 33},
    {"DX de G0JCC:      50150.0  EA4LU        IO91<>IN80 CW                    1133Z", LineVerdict::Spot, "6m", "IO91", "IN80", "Es?", -1, 11 * 60 + 33, "CW"},
    {"DX de IW1AYD:    144300.0  G4FUF        JN35<>IO91 SSB 59                1002Z", LineVerdict::Spot, "2m", "JN35", "IO91", "other?", -1, 10 * 60 + 2, "SSB"},
    {"DX de G3WOS:     144174.0  EA4LU        IO91<>JM19 FT8                   1231Z", LineVerdict::Spot, "2m", "IO91", "JM19", "Es?", -1, 12 * 60 + 31, "FT8"},
    {"DX de OH3XF:     144174.0  UA1ZJV       KP11<>KP68 FT8 -21               1830Z", LineVerdict::Spot, "2m", "KP11", "KP68", "other?", -1, 18 * 60 + 30, "FT8"},
    {"DX de OH3XF:     144174.0  UA1ZJV       KP11<>KP68 FT8 -21               1831Z", LineVerdict::Spot, "2m", "KP11", "KP68", "AU?", -1, 18 * 60 + 31, "FT8", 6},
    {"DX de OH3XF:     144174.0  UA1ZJV       KP11<>KP68 FT8 -21               1832Z", LineVerdict::Spot, "2m", "KP11", "KP68", "other?", -1, 18 * 60 + 32, "FT8", 4},
    {"DX de G3WOS:      70154.0  EI8KN        IO91<>IO51 ft8                   1930Z", LineVerdict::Spot, "4m", "IO91", "IO51", "-", -1, 19 * 60 + 30, "FT8"},
    // The Reverse Beacon Network and FT8 skimmers: the node's square after the time.
    {"DX de DK8NE-#:    50098.0  LA7SIX       CW    12 dB  22 WPM  BEACON      1815Z", LineVerdict::Spot, "6m", "", "", "-", -1, 18 * 60 + 15, "CW"},
    {"DX de SV1CDN-#:   50313.0  OH2BC        FT8  -15 dB  KP20  CQ            1430Z", LineVerdict::Spot, "6m", "", "KP20", "-", -1, 14 * 60 + 30, "FT8"},
    {"DX de OH2AXH:     50313.0  SM2CEW       FT8 -10dB                        1705Z KP20", LineVerdict::Spot, "6m", "KP20", "", "-", -1, 17 * 60 + 5, "FT8"},
    {"DX de OH2AXH:    144174.0  SM2CEW       KP15 FT8                         1705Z (KP20)", LineVerdict::Spot, "2m", "KP20", "KP15", "TR?", -1, 17 * 60 + 5, "FT8"},
    // Odd ones.
    {"dx de g4abc: 50110.0 ea8xx il18 es 1500z", LineVerdict::Spot, "6m", "", "IL18", "-", -1, 15 * 60},
    {"DX de PA3FXB:     50313.0  G4ABC        RR73 IO91 FT8                    1201Z", LineVerdict::Spot, "6m", "", "IO91", "-", -1, 12 * 60 + 1, "FT8"},
    {"DX de G4ABC:      50110.0  EA8XX        IO91 <> IL18 Es\r\n", LineVerdict::Spot, "6m", "IO91", "IL18", "Es"},
    {"DX de G4ABC:      50110.0  EA8XX        qtf 400 ES                       1500Z", LineVerdict::Spot, "6m", "", "", "Es", -1, 15 * 60},
    // Not read, or not on the bands followed.
    {"DX de W3LPL:      14025.0  JA1XYZ       CW 599                           2359Z", LineVerdict::OutOfBand},
    {"DX de G4ABC:     100100.0  EA8XX        IO91<>IL18                       1500Z", LineVerdict::OutOfBand},
    {"WWV de W0MU <18>:   SFI=71, A=5, K=3, No Storms -> No Storms", LineVerdict::NotSpot},
    {"G4ABC de GB7MBC 14-Dec-2026 1834Z dxspider >", LineVerdict::NotSpot},
    {"DX de G4ABC:  EA8XX  IO91<>IL18 Es  1834Z", LineVerdict::NotSpot},
    {"DX de G4ABC:  50110.0.1  EA8XX  Es  1834Z", LineVerdict::NotSpot},
    {"DX de G4ABC 50110.0 EA8XX Es 1834Z", LineVerdict::NotSpot},
    {"DX de G4ABC:  50110.0", LineVerdict::NotSpot},
    {"DX de \x01\x02\x03:  50110.0 EA8XX Es 1834Z", LineVerdict::NotSpot},
    {"   \t  ", LineVerdict::Blank},
};

TEST(SpotLines, EachLineIsReadIntoItsBandSquaresClassAndHeading) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        spots::LineResult result = spots::readSpotLine(c.line);
        ASSERT_EQ(result.verdict, c.verdict);
        if (c.verdict != LineVerdict::Spot) continue;
        spots::Spot& spot = result.spot;
        spots::classify(spot, c.kIndex);
        EXPECT_STREQ(spots::bandName(spot.band), c.band);
        EXPECT_EQ(spot.spotterSquare, c.spotterSquare);
        EXPECT_EQ(spot.dxSquare, c.dxSquare);
        EXPECT_EQ(spots::className(spot), c.cls);
        EXPECT_EQ(spot.headingDeg ? static_cast<int>(*spot.headingDeg) : -1, c.headingDeg);
        EXPECT_EQ(spot.minuteOfDay, c.minuteOfDay);
        EXPECT_EQ(spot.mode, c.mode);
    }
}

TEST(SpotLines, CallsFrequencyAndCommentAreKept) {
    const spots::LineResult result =
        spots::readSpotLine("DX de OH2BNH/P:  144300.0  sm3/dl1xyz   KP30<>JP82 au 59a                2230Z");
    ASSERT_EQ(result.verdict, LineVerdict::Spot);
    EXPECT_EQ(result.spot.spotter, "OH2BNH/P");
    EXPECT_EQ(result.spot.dx, "SM3/DL1XYZ");
    EXPECT_DOUBLE_EQ(result.spot.frequencyKhz, 144300.0);
    EXPECT_EQ(result.spot.comment, "KP30<>JP82 au 59a");
}

TEST(SpotLines, HfIsKeptWhenAskedFor) {
    const spots::LineResult result = spots::readSpotLine("DX de W3LPL:  14025.0  JA1XYZ  CW 599  2359Z", true);
    ASSERT_EQ(result.verdict, LineVerdict::Spot);
    EXPECT_EQ(result.spot.band, spots::Band::Hf);
}

TEST(SpotLines, ALineLongerThanTheBoundIsNotRead) {
    std::string line = "DX de G4ABC:  50110.0  EA8XX  IO91<>IL18 Es ";
    const std::string tail = " 1834Z";
    line.append(spots::maxLineBytes - line.size() - tail.size(), 'x');
    EXPECT_EQ(spots::readSpotLine(line + tail).verdict, LineVerdict::Spot);
    EXPECT_EQ(spots::readSpotLine(line + "x" + tail).verdict, LineVerdict::NotSpot);
}

TEST(SpotLines, ALineWithANulByteIsNotRead) {
    using namespace std::string_literals;
    const std::string line = "DX de G4ABC:  50110.0 EA8XX Es\0 1834Z"s;
    ASSERT_EQ(line[30], '\0');
    EXPECT_EQ(spots::readSpotLine(line).verdict, LineVerdict::NotSpot);
    EXPECT_EQ(spots::readSpotLine(line.substr(0, 30) + line.substr(31)).verdict, LineVerdict::Spot);
}

// The band edges, from the allocations.
TEST(SpotBands, FrequenciesAtTheEdges) {
    struct Edge {
        double khz;
        const char* band;  // "" for none
    };
    const Edge edges[] = {{49999.0, "HF"},   {50000.0, "6m"},     {54000.0, "6m"},       {54000.1, ""},     {69899.9, ""},
                          {69900.0, "4m"},   {70500.0, "4m"},     {143999.9, ""},        {144000.0, "2m"},  {148000.0, "2m"},
                          {222100.0, "1.25m"}, {432100.0, "70cm"}, {1296100.0, "23cm"}, {10368100.0, "SHF"}, {50.0, ""}};
    for (const Edge& edge : edges) {
        SCOPED_TRACE(edge.khz);
        const std::optional<spots::Band> band = spots::bandOfKhz(edge.khz);
        EXPECT_STREQ(band ? spots::bandName(*band) : "", edge.band);
    }
}

}  // namespace
