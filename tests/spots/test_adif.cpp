// ADIF logs, .adi and .adx: a log of aurora, FAI, Es, meteor-scatter and
// tropo contacts read by the program and by a reader of its own in Python
// (tests/spots/read_adif.py) to the same fields; and logs that are broken in
// the ways real files are, each record skipped and counted, the good ones
// kept.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "spots/Band.h"
#include "spots/Classify.h"
#include "spots/SpotLog.h"
#include "tests/support/ProgramRun.h"

namespace {

const std::string fixtures = std::string(QUORVANE_SOURCE_DIR) + "/tests/spots/fixtures/";

std::string minuteText(int minute) {
    if (minute < 0) return "";
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d%02d", minute / 60, minute % 60);
    return buffer;
}

// The program's reading in the Python reader's columns (PROP_MODE as the class).
std::vector<std::string> programRow(const spots::Spot& spot) {
    return {spot.dx,
            spot.dxSquare,
            spot.spotterSquare,
            spots::bandName(spot.band),
            spots::propagationName(spot.propagation),
            spot.date,
            minuteText(spot.minuteOfDay),
            spot.headingDeg ? std::to_string(static_cast<int>(*spot.headingDeg)) : "",
            spot.mode};
}

std::vector<std::vector<std::string>> pythonRows(const std::string& file) {
    const testsupport::ProcessOutcome run = testsupport::runShellCommand(
        "python3 " + testsupport::shellQuoted(std::string(QUORVANE_SOURCE_DIR) + "/tests/spots/read_adif.py") + " " +
        testsupport::shellQuoted(file));
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> row;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) row.push_back(line.substr(start, tab - start));
        row.push_back(line.substr(start));
        rows.push_back(row);
    }
    return rows;
}

// ADIF's PROP_MODE as the program's class.
const std::map<std::string, std::string> classOfPropMode = {{"AUR", "AU"}, {"AUE", "AU"}, {"FAI", "FAI"},
                                                            {"ES", "Es"},   {"TR", "TR"},  {"MS", "MS"}};

TEST(AdifLogs, TheProgramAndAnIndependentReaderAgreeOnEveryField) {
    for (const char* name : {"contest.adi", "contest.adx"}) {
        SCOPED_TRACE(name);
        const std::string file = fixtures + name;
        const spots::SpotLog log = spots::readSpotSource(testsupport::readText(file), {});
        std::vector<std::vector<std::string>> expected;
        for (std::vector<std::string> row : pythonRows(file)) {
            if (row.size() != 9u) {
                ADD_FAILURE() << "a row of the Python reader without 9 columns";
                continue;
            }
            if (row[3] == "20m") continue;  // HF: not followed unless asked
            const auto known = classOfPropMode.find(row[4]);
            row[4] = known == classOfPropMode.end() ? "Es" : known->second;  // W7GJ: "double hop Es" in the comment
            expected.push_back(row);
        }
        ASSERT_EQ(expected.size(), 9u);
        ASSERT_EQ(log.spots.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(programRow(log.spots[k]), expected[k]) << "record " << k;
        EXPECT_EQ(log.outOfBand, 1);
        EXPECT_EQ(log.notRead, 0);
        // The classes come from PROP_MODE, not guessed; the comment's words where it is missing.
        for (const spots::Spot& spot : log.spots) EXPECT_EQ(spot.basis, spots::ClassBasis::Words) << spot.dx;
    }
}

struct BadLog {
    const char* what;
    std::string bytes;
    std::vector<std::string> calls;  // the calls read, in order
    long notRead;
};

std::string good(const std::string& call) { return "<CALL:" + std::to_string(call.size()) + ">" + call + " <BAND:2>6m <PROP_MODE:2>ES <EOR>\n"; }

TEST(AdifLogs, BrokenRecordsAreSkippedAndCountedAndTheGoodOnesKept) {
    const std::string header = "log\n<EOH>\n";
    const BadLog logs[] = {
        {"a length running over the record's end", header + good("G4ABC") + "<CALL:40>EA8XX <BAND:2>6m <EOR>\n" + good("F5XYZ"), {"G4ABC", "F5XYZ"}, 1},
        {"a length running past the end of the file", header + good("G4ABC") + "<CALL:999>EA8XX <BAND:2>6m", {"G4ABC"}, 1},
        {"no <EOR> after the last record", header + good("G4ABC") + "<CALL:5>EA8XX <BAND:2>6m\n", {"G4ABC"}, 1},
        {"a huge comment", header + good("G4ABC") + "<CALL:5>EA8XX <BAND:2>6m <COMMENT:300000>" + std::string(300000, 'x') + "<EOR>\n" + good("F5XYZ"), {"G4ABC", "F5XYZ"}, 1},
        {"a huge field the program does not use", header + "<CALL:5>EA8XX <BAND:2>6m <APP_X_BLOB:300000>" + std::string(300000, '<') + "<EOR>\n", {"EA8XX"}, 0},
        {"unknown fields", header + "<CALL:5>EA8XX <MY_OWN_FIELD:3>abc <BAND:2>6m <X:0> <EOR>\n", {"EA8XX"}, 0},
        {"a bad date", header + "<CALL:5>EA8XX <BAND:2>6m <QSO_DATE:8>20261332 <EOR>\n" + good("F5XYZ"), {"F5XYZ"}, 1},
        {"a date of another form", header + "<CALL:5>EA8XX <BAND:2>6m <QSO_DATE:10>2026-03-18 <EOR>\n", {}, 1},
        {"29 February of a common year", header + "<CALL:5>EA8XX <BAND:2>6m <QSO_DATE:8>20260229 <EOR>\n", {}, 1},
        {"a bad time", header + "<CALL:5>EA8XX <BAND:2>6m <TIME_ON:4>2460 <EOR>\n", {}, 1},
        {"no call", header + "<BAND:2>6m <EOR>\n" + good("F5XYZ"), {"F5XYZ"}, 1},
        {"no band and no frequency", header + "<CALL:5>EA8XX <EOR>\n", {}, 1},
        {"a band of no name", header + "<CALL:5>EA8XX <BAND:3>7cm <EOR>\n", {}, 1},
        {"a length that is not a number", header + "<CALL:x>EA8XX <BAND:2>6m <EOR>\n" + good("F5XYZ"), {"F5XYZ"}, 1},
        {"a square that is none (the contact kept)", header + "<CALL:5>EA8XX <GRIDSQUARE:4>ZZ99 <BAND:2>6m <EOR>\n", {"EA8XX"}, 0},
        {"no header", good("G4ABC"), {"G4ABC"}, 0},
        {"an ADX record that does not end", "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>G4ABC</CALL><BAND>6m</BAND></RECORD><RECORD><CALL>EA8XX</CALL>", {"G4ABC"}, 1},
        {"an ADX field that does not end", "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>G4ABC<BAND>6m</BAND></RECORD><RECORD><CALL>EA8XX</CALL><BAND>2m</BAND></RECORD></RECORDS></ADX>", {"EA8XX"}, 1},
        {"an ADX entity of no name", "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD><CALL>G4&bogus;</CALL><BAND>6m</BAND></RECORD></RECORDS></ADX>", {}, 1},
    };
    for (const BadLog& log : logs) {
        SCOPED_TRACE(log.what);
        const spots::SpotLog read = spots::readSpotSource(log.bytes, {});
        std::vector<std::string> calls;
        for (const spots::Spot& spot : read.spots) calls.push_back(spot.dx);
        EXPECT_EQ(calls, log.calls);
        EXPECT_EQ(read.notRead, log.notRead);
    }
}

TEST(SpotSources, SpotLinesAreCountedAsReadNotReadAndOutOfBand) {
    const std::string text =
        "Hello G4ABC, this is GB7MBC\n"
        "\n"
        "DX de SM2CEW:    144300.0  OH8K         KP15<>KP24 AU 55a qtf20          1834Z\n"
        "DX de W3LPL:      14025.0  JA1XYZ       CW 599                           2359Z\n"
        "WWV de W0MU <18>:   SFI=71, A=5, K=3\r\n" +
        std::string(100000, 'y') + "\n" +
        "DX de G4FRE:      50125.0  EA7KW        IO91<ES>IM76 599                 1211Z";  // no newline at the end
    const spots::SpotLog log = spots::readSpotSource(text, {});
    ASSERT_EQ(log.spots.size(), 2u);
    EXPECT_EQ(log.spots[0].dx, "OH8K");
    EXPECT_EQ(log.spots[1].dx, "EA7KW");
    EXPECT_EQ(log.notRead, 3);
    EXPECT_EQ(log.outOfBand, 1);
}

TEST(SpotSources, BinaryAndZerosAreNotSpots) {
    std::string noise;
    for (int k = 0; k < 200000; ++k) noise += static_cast<char>((k * 7919 + 13) % 256);
    for (const std::string& bytes : {std::string(1 << 20, '\0'), noise}) {
        const spots::SpotLog log = spots::readSpotSource(bytes, {});
        EXPECT_TRUE(log.spots.empty());
        EXPECT_GE(log.notRead, 1);
    }
}

}  // namespace
