// Exported files read back by readers that are not the program: GDAL's
// ogrinfo for GeoJSON and KML, Python's csv module for CSV.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace testsupport {

// ogrinfo's features: each one's layer, attributes and its geometry's text.
struct OgrFeature {
    std::string layer;
    std::map<std::string, std::string> fields;
    std::string geometry;
};

inline std::vector<OgrFeature> ogrFeatures(const std::filesystem::path& file) {
    const ProcessOutcome out = runShellCommand("ogrinfo -ro -al -q " + shellQuoted(file.string()) + " 2>&1");
    EXPECT_EQ(out.status, 0) << out.output;
    std::vector<OgrFeature> features;
    std::istringstream lines(out.output);
    std::string line, layer;
    const std::regex field(R"(^  ([A-Za-z_0-9]+) \([A-Za-z0-9()]+\) = (.*)$)");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (line.rfind("Layer name: ", 0) == 0) {
            layer = line.substr(12);
        } else if (line.rfind("OGRFeature(", 0) == 0) {
            features.push_back(OgrFeature{layer, {}, {}});
        } else if (!features.empty() && std::regex_match(line, match, field)) {
            features.back().fields[match[1]] = match[2];
        } else if (!features.empty() && line.size() > 2 && line.rfind("  ", 0) == 0 && std::isupper(static_cast<unsigned char>(line[2]))) {
            features.back().geometry = line.substr(2);
        }
    }
    return features;
}

// The rows of a CSV file as Python's csv module reads them, the header first.
inline std::vector<std::vector<std::string>> csvRows(const std::filesystem::path& file) {
    const ProcessOutcome out = runShellCommand(
        "python3 -c 'import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline=\"\")): print(\"\\t\".join(r))' " +
        shellQuoted(file.string()) + " 2>&1");
    EXPECT_EQ(out.status, 0) << out.output;
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        rows.push_back(fields);
    }
    return rows;
}

// Rows as maps from the header's names; every row as long as the header.
inline std::vector<std::map<std::string, std::string>> csvRecords(const std::filesystem::path& file) {
    const auto rows = csvRows(file);
    std::vector<std::map<std::string, std::string>> records;
    if (rows.empty()) return records;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].size(), rows[0].size()) << "row " << r;
        std::map<std::string, std::string> record;
        for (std::size_t i = 0; i < rows[0].size() && i < rows[r].size(); ++i) record[rows[0][i]] = rows[r][i];
        records.push_back(record);
    }
    return records;
}

}  // namespace testsupport
