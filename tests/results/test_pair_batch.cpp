// `quorvane fai --pairs FILE`: each pair of the file gives what `quorvane fai
// GRID1 GRID2` gives for it, under the pair's key, in every output form; a
// bad line is named and counted, and the other lines are still computed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/ProgramRun.h"
#include "../support/Scratch.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRun;
using testsupport::shellQuoted;

// Pairs with marks (written both ways), with no solution on the bundled
// map, and one whose second station lies off the map.
const std::vector<std::string> pairs = {"FN31PR EM79UT", "fn31pr em79ut", "IO91 JO62", "EN61 FN20", "EM79UT DM79"};

std::string standardOutput(const fs::path& dir, const std::string& arguments, int* status = nullptr) {
    ProgramRun run;
    run.dir = dir;
    run.arguments = arguments;
    run.capture = ProgramRun::Capture::Output;
    const testsupport::ProcessOutcome outcome = testsupport::runProgram(run);
    if (status != nullptr) *status = outcome.status;
    return outcome.output;
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string pairsFileText() {
    std::string text;
    for (const std::string& pair : pairs) text += pair + "\n";
    return text;
}

struct Form {
    const char* format;
    // The batch's output expected from the single runs' outputs.
    std::string (*expected)(const std::vector<std::string>& singles);
};

std::string expectedText(const std::vector<std::string>& singles) {
    std::string text;
    for (std::size_t i = 0; i < pairs.size(); ++i) text += "pair " + pairs[i] + "\n" + singles[i];
    return text;
}

// One header with a first column "pair"; each row after its key.
std::string expectedCsv(const std::vector<std::string>& singles) {
    std::string text = "pair," + testsupport::linesOf(singles[0]).at(0) + "\n";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::vector<std::string> lines = testsupport::linesOf(singles[i]);
        for (std::size_t k = 1; k < lines.size(); ++k) text += pairs[i] + "," + lines[k] + "\n";
    }
    return text;
}

// One collection; every feature line of the singles with the pair first
// among its properties.
std::string expectedGeoJson(const std::vector<std::string>& singles) {
    std::vector<std::string> features;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        for (std::string line : testsupport::linesOf(singles[i])) {
            if (line.rfind("    {\"type\": \"Feature\"", 0) != 0) continue;
            if (line.back() == ',') line.pop_back();
            const std::string properties = "\"properties\": {";
            line.insert(line.find(properties) + properties.size(), "\"pair\": \"" + pairs[i] + "\", ");
            features.push_back(line);
        }
    }
    std::string text = "{\"type\": \"FeatureCollection\",\n  \"features\": [";
    for (std::size_t k = 0; k < features.size(); ++k) text += (k ? ",\n" : "\n") + features[k];
    return text + (features.empty() ? "]}\n" : "\n  ]}\n");
}

// Each single's description and folders inside a folder named by the pair.
std::string expectedKmlFolders(const std::vector<std::string>& singles) {
    std::string text;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        std::string description, folders;
        for (const std::string& line : testsupport::linesOf(singles[i])) {
            if (line.rfind("<description>", 0) == 0) description = line + "\n";
            else if (line.rfind("<Folder>", 0) == 0 || (!folders.empty() && line != "</Document>" && line != "</kml>"))
                folders += line + "\n";
        }
        text += "<Folder><name>" + pairs[i] + "</name>\n" + description + folders + "</Folder>\n";
    }
    return text;
}

std::string expectedKml(const std::vector<std::string>& singles) { return expectedKmlFolders(singles); }

// The KML batch: its folders part (after the styles) is compared.
std::string kmlFoldersOf(const std::string& batch) {
    const std::size_t lastStyle = batch.rfind("</Style>\n");
    const std::size_t end = batch.rfind("</Document>");
    if (lastStyle == std::string::npos || end == std::string::npos) return batch;
    return batch.substr(lastStyle + 9, end - lastStyle - 9);
}

const Form forms[] = {
    {"text", expectedText},
    {"csv", expectedCsv},
    {"geojson", expectedGeoJson},
    {"kml", expectedKml},
};

TEST(PairBatch, EachPairGivesWhatItsSingleRunGivesInEveryForm) {
    const fs::path dir = testsupport::makeBundledDataDir("pair-batch");
    writeFile(dir / "pairs.txt", pairsFileText());
    for (const Form& form : forms) {
        SCOPED_TRACE(form.format);
        std::vector<std::string> singles;
        for (const std::string& pair : pairs) {
            int status = -1;
            singles.push_back(standardOutput(dir, "fai " + pair + " --height 120 --format " + form.format, &status));
            ASSERT_EQ(status, 0) << pair;
        }
        int status = -1;
        const std::string batch =
            standardOutput(dir, "fai --pairs pairs.txt --height 120 --format " + std::string(form.format), &status);
        EXPECT_EQ(status, 0);
        if (std::string(form.format) == "kml") {
            EXPECT_EQ(kmlFoldersOf(batch), form.expected(singles));
        } else {
            EXPECT_EQ(batch, form.expected(singles));
        }
        // Standard input reads as the file does.
        EXPECT_EQ(standardOutput(dir, "fai --pairs - --height 120 --format " + std::string(form.format) + " <pairs.txt"),
                  batch);
    }
    // The first pair has marks: the comparison compared something.
    EXPECT_NE(standardOutput(dir, "fai --pairs pairs.txt").find("\nmark "), std::string::npos);
}

// A run whose standard output goes to a file named in `arguments`; its
// notices on standard error (a pair framed for itself) stay out of it.
int intoFile(const fs::path& dir, const std::string& arguments) {
    ProgramRun run;
    run.dir = dir;
    run.arguments = arguments;
    run.capture = ProgramRun::Capture::Output;
    return testsupport::runProgram(run).status;
}

// Python's readers take the GeoJSON, the CSV and the KML of a batch, each
// pair with as many features, rows or placemarks as its single run.
TEST(PairBatch, IndependentReadersFindEachPairsFeatures) {
    const fs::path dir = testsupport::makeBundledDataDir("pair-batch-readers");
    writeFile(dir / "pairs.txt", pairsFileText());
    const std::string check = R"PY(
import csv, json, sys, xml.etree.ElementTree as et
from collections import Counter
pairs = [line.strip() for line in open('pairs.txt') if line.strip()]
batch = json.load(open('b.geojson'))
got = Counter(f['properties']['pair'] for f in batch['features'])
rows = Counter(r['pair'] for r in csv.DictReader(open('b.csv', newline='')))
ns = {'k': 'http://www.opengis.net/kml/2.2'}
doc = et.parse('b.kml').getroot().find('k:Document', ns)
marks = {f.find('k:name', ns).text: len(f.findall('.//k:Placemark', ns)) for f in doc.findall('k:Folder', ns)}
for i, pair in enumerate(pairs):
    try:
        single = json.load(open('s%d.geojson' % i))
    except ValueError as e:
        sys.exit('%s: s%d.geojson (%d bytes) is not JSON: %s' % (pair, i, len(open('s%d.geojson' % i).read()), e))
    single_rows = list(csv.DictReader(open('s%d.csv' % i, newline='')))
    single_marks = len(et.parse('s%d.kml' % i).getroot().findall('.//k:Placemark', ns))
    if got[pair] != len(single['features']) or rows[pair] != len(single_rows) or marks.get(pair) != single_marks:
        sys.exit('%s: %d %d %s features, rows, placemarks; single runs %d %d %d' % (
            pair, got[pair], rows[pair], marks.get(pair), len(single['features']), len(single_rows), single_marks))
print('ok', sum(got.values()))
)PY";
    writeFile(dir / "check.py", check);
    for (const char* format : {"geojson", "csv", "kml"}) {
        ASSERT_EQ(intoFile(dir, "fai --pairs pairs.txt --format " + std::string(format) + " >b." + format), 0);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            ASSERT_EQ(intoFile(dir, "fai " + pairs[i] + " --format " + format + " >s" + std::to_string(i) + "." + format), 0);
        }
    }
    const testsupport::ProcessOutcome outcome =
        testsupport::runShellCommand("cd " + shellQuoted(dir.string()) + " && python3 check.py 2>&1");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(outcome.output.rfind("ok ", 0), 0u) << outcome.output;
    EXPECT_NE(outcome.output, "ok 0\n");
}

TEST(PairBatch, BadLinesAreNamedAndCountedAndTheOthersComputed) {
    const fs::path dir = testsupport::makeBundledDataDir("pair-batch-bad");
    writeFile(dir / "pairs.txt",
              "# pairs of the study\n"
              "FN31PR EM79UT\n"
              "\n"
              "FN31PR\n"                  // line 4: one square
              "FN31PR EM79UT EN61\n"      // line 5: three
              "FN31PR,ZZ99\n"             // line 6: not a square
              "  fn31pr ,\tem79ut  \r\n"  // line 7: blanks, a comma and CR around a good pair
              + std::string(2000, 'A') + "\n");  // line 8: too long
    ProgramRun run;
    run.dir = dir;
    run.arguments = "fai --pairs pairs.txt";
    run.capture = ProgramRun::Capture::Errors;
    const testsupport::ProcessOutcome errors = testsupport::runProgram(run);
    EXPECT_EQ(errors.status, 2);
    struct Expected {
        int line;
        const char* says;
    };
    const Expected expected[] = {{4, "two grid squares are needed"},
                                 {5, "two grid squares are needed"},
                                 {6, "\"ZZ99\" is not a grid square"},
                                 {8, "a line longer than 1024 bytes"}};
    const std::vector<std::string> lines = testsupport::linesOf(errors.output);
    ASSERT_EQ(lines.size(), 5u) << errors.output;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].line);
        EXPECT_EQ(lines[i].rfind("quorvane: pairs.txt line " + std::to_string(expected[i].line) + ": ", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(expected[i].says), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lines[4], "quorvane: 4 of 6 pairs not computed (bad lines)");

    const std::string out = standardOutput(dir, "fai --pairs pairs.txt");
    const std::string single = standardOutput(dir, "fai FN31PR EM79UT");
    EXPECT_EQ(out, "pair FN31PR EM79UT\n" + single + "pair fn31pr em79ut\n" + standardOutput(dir, "fai fn31pr em79ut"));
}

TEST(PairBatch, RefusedCommandLinesAndEmptyFiles) {
    const fs::path dir = testsupport::makeBundledDataDir("pair-batch-refused");
    writeFile(dir / "empty.txt", "# nothing yet\n\n");
    struct Case {
        const char* arguments;
        int status;
        const char* output;  // standard output expected, or null to skip
    };
    const Case cases[] = {
        {"fai --pairs nosuchfile", 2, ""},
        {"fai --pairs", 2, ""},
        {"fai FN31PR --pairs empty.txt", 2, ""},
        {"loci --pairs empty.txt", 2, ""},
        {"fai --pairs empty.txt", 0, ""},
        {"fai --pairs empty.txt --format geojson", 0, "{\"type\": \"FeatureCollection\",\n  \"features\": []}\n"},
        {"fai --pairs empty.txt --format csv", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        int status = -1;
        const std::string out = standardOutput(dir, c.arguments, &status);
        EXPECT_EQ(status, c.status);
        if (c.output != nullptr) EXPECT_EQ(out, c.output);
    }
    EXPECT_EQ(testsupport::linesOf(standardOutput(dir, "fai --pairs empty.txt --format csv")).size(), 1u);
    // A missing map fails the first pair, and the batch ends there with its status.
    writeFile(dir / "one.txt", "FN31PR EM79UT\nFN31PR EM79UT\n");
    int status = -1;
    standardOutput(dir, "fai --pairs one.txt nosuchmap", &status);
    EXPECT_EQ(status, 1);
}

}  // namespace
