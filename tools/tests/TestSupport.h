// Helpers shared by the generator tests.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/AtomicFile.h"
#include "dipgen/Wmm.h"
#include "mapgen/Geometry.h"
#include "mapgen/TopoJson.h"

namespace mapgen {
inline void PrintTo(const LonLat& p, std::ostream* os) { *os << "(" << p.lon << ", " << p.lat << ")"; }
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace mapgen

namespace toolstest {

// The model read from the committed coefficient file (WMM2025, NOAA/NCEI, public domain).
inline const dipgen::WmmModel& wmm2025() {
    static const dipgen::WmmModel model = [] {
        std::string text, error;
        dipgen::WmmModel m;
        EXPECT_TRUE(toolio::readTextFile(QUORVANE_SOURCE_DIR "/tools/dipgen/wmm-2025.json", text, error)) << error;
        EXPECT_TRUE(dipgen::parseWmmJson(text, m, error)) << error;
        return m;
    }();
    return model;
}

struct IndependentRow {
    double latitude, longitude, altitudeKm, epoch, inclinationDeg;
};

// tools/dipgen/independent-inclinations.csv: WMM2025 inclinations computed by
// the npm package magvar (made by tools/dipgen/make-comparison-table.js).
inline std::vector<IndependentRow> independentRows() {
    std::string text, error;
    EXPECT_TRUE(toolio::readTextFile(QUORVANE_SOURCE_DIR "/tools/dipgen/independent-inclinations.csv", text, error))
        << error;
    std::vector<IndependentRow> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#' || line[0] == 'l') continue;  // comments, the column names
        IndependentRow r{};
        char comma = 0;
        std::istringstream fields(line);
        fields >> r.latitude >> comma >> r.longitude >> comma >> r.altitudeKm >> comma >> r.epoch >> comma >>
            r.inclinationDeg;
        EXPECT_FALSE(fields.fail()) << line;
        rows.push_back(r);
    }
    return rows;
}

// Runs a command through the shell; returns its exit status.
inline int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace toolstest
