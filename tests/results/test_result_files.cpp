// What is drawn leaves the program as GeoJSON, KML and CSV, read back by
// independent readers: GDAL's ogrinfo and Python's csv module. Every F2 mark
// on the screen is in every file, at its pixel's position.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>

#include "../support/IndependentField.h"
#include "../support/Golden.h"
#include "../support/PngFile.h"
#include "../support/ProgramRun.h"
#include "../support/ReadBack.h"
#include "../support/ScriptRun.h"
#include "display/StoredPng.h"
#include "features/ResultExport.h"
#include "formats/ExportFormats.h"
#include "formats/ResultFiles.h"

using testsupport::csvRecords;
using testsupport::csvRows;
using testsupport::ogrFeatures;
using testsupport::OgrFeature;
using testsupport::RunResult;
using testsupport::runScript;

namespace {

const std::filesystem::path& dataDir = testsupport::bundledDataDir();
const std::string binary = QUORVANE_BINARY;

struct CommandOutput {
    int status = -1;
    std::string out;
};

CommandOutput run(const std::string& command) {
    CommandOutput result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

struct Position {
    double longitude = 0, latitude = 0;
};

// The F2 marks on the screen: map pixels that the run coloured 4 or 1 and
// a run that only switched to typed entry did not.
std::set<std::pair<int, int>> screenMarks(const RunResult& run, const RunResult& bare) {
    std::set<std::pair<int, int>> marks;
    for (const auto& [x, y, colour] : testsupport::changes(run, bare))
        if (colour == 4 || colour == 1) marks.insert({x, y});
    return marks;
}

// The pixel a position lies in, by the map frame (to the pixel's size: the
// position is within half a pixel of the pixel's centre).
bool inPixel(const map::MapFrame& frame, const Position& at, std::pair<int, int> pixel) {
    const double px = frame.viewLeft + (at.longitude - frame.leftLongitude) * (frame.viewRight - frame.viewLeft) /
                                           (frame.rightLongitude - frame.leftLongitude);
    const double py = frame.viewTop + (frame.topLatitude - at.latitude) * (frame.viewBottom - frame.viewTop) /
                                          (frame.topLatitude - frame.bottomLatitude);
    return std::abs(px - pixel.first) <= 0.5 + 1e-6 && std::abs(py - pixel.second) <= 0.5 + 1e-6;
}

// Every reader's mark lies in a pixel of a mark's colour, and every pixel
// the search coloured holds one (two marks can share a pixel).
void expectSameMarks(const std::string& reader, const RunResult& run, const std::vector<Position>& read,
                     const std::set<std::pair<int, int>>& onScreen) {
    SCOPED_TRACE(reader);
    const map::MapFrame& frame = run.state.mapFrame;
    ASSERT_EQ(read.size(), run.state.results.marks.size());
    std::set<std::pair<int, int>> covered;
    for (const Position& at : read) {
        const double px = frame.viewLeft + (at.longitude - frame.leftLongitude) * (frame.viewRight - frame.viewLeft) /
                                               (frame.rightLongitude - frame.leftLongitude);
        const double py = frame.viewTop + (frame.topLatitude - at.latitude) * (frame.viewBottom - frame.viewTop) /
                                              (frame.topLatitude - frame.bottomLatitude);
        const std::pair<int, int> pixel{static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))};
        const int colour = run.pixel(pixel.first, pixel.second);
        EXPECT_TRUE((colour == 4 || colour == 1) && inPixel(frame, at, pixel))
            << "mark at " << at.longitude << ", " << at.latitude << " is on no marked pixel";
        covered.insert(pixel);
    }
    for (const auto& pixel : onScreen) EXPECT_TRUE(covered.count(pixel)) << pixel.first << ", " << pixel.second;
}

// The position of a point geometry as ogrinfo writes it: "POINT (x y)" or "POINT Z (x y z)".
Position pointOf(const std::string& geometry) {
    std::smatch match;
    const std::regex point(R"(^POINT (?:Z )?\(([-0-9.e]+) ([-0-9.e]+).*\)$)");
    EXPECT_TRUE(std::regex_match(geometry, match, point)) << geometry;
    if (match.empty()) return {};
    return Position{std::stod(match[1]), std::stod(match[2])};
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}


// How the stations see a mark or a scatterer: the six fields every format
// gives them, in this order, after the fields it had before.
constexpr std::array<const char*, 6> sightNames = {"bearing1_deg",   "elevation1_deg", "distance1_km",
                                                   "bearing2_deg",   "elevation2_deg", "distance2_km"};
using Sights = std::array<double, 6>;

Sights sightsOf(const std::map<std::string, std::string>& fields) {
    Sights sights{};
    for (std::size_t i = 0; i < sightNames.size(); ++i) {
        const auto field = fields.find(sightNames[i]);
        EXPECT_NE(field, fields.end()) << sightNames[i];
        if (field != fields.end()) sights[i] = std::stod(field->second);
    }
    return sights;
}

// The text form gives degrees to 4 decimals, the files to 6.
constexpr double textRounding = 0.00005 + 1e-9;

// The marks of the text form: a line "mark LAT LON ... NAME VALUE ..." each,
// the sights read by their names.
struct TextMark {
    Position at;
    Sights sights{};
};
std::vector<TextMark> textMarks(const std::string& text) {
    std::vector<TextMark> marks;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("mark ", 0) != 0) continue;
        std::istringstream words(line.substr(5));
        std::map<std::string, std::string> fields;
        TextMark mark;
        words >> mark.at.latitude >> mark.at.longitude;
        for (std::string name, value; words >> name;) {
            if (name == "close" || name == "within") continue;
            if (name == "pixel") {
                words >> value >> value;
                continue;
            }
            words >> value;
            fields[name] = value;
        }
        mark.sights = sightsOf(fields);
        marks.push_back(mark);
    }
    return marks;
}

// Bearing (degrees, 0..360) and ground distance (km) from `from` to each
// point by PROJ's geod on a sphere of the program's radius, 6365 km.
std::vector<std::pair<double, double>> geodInverse(const std::filesystem::path& dir, const Position& from,
                                                  const std::vector<Position>& to) {
    {
        std::ofstream in(dir / "geod.in");
        in.precision(10);
        for (const Position& at : to) in << from.latitude << ' ' << from.longitude << ' ' << at.latitude << ' ' << at.longitude << '\n';
    }
    const CommandOutput out = run("geod +a=6365000 +b=6365000 -I +units=km -f %.8f -F %.6f <" + quoted(dir / "geod.in") + " 2>&1");
    EXPECT_EQ(out.status, 0) << out.out;
    std::vector<std::pair<double, double>> results;
    std::istringstream lines(out.out);
    double azimuth = 0, back = 0, km = 0;
    while (lines >> azimuth >> back >> km) results.emplace_back(azimuth < 0 ? azimuth + 360 : azimuth, km);
    EXPECT_EQ(results.size(), to.size()) << out.out.substr(0, 200);
    return results;
}

class ResultFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(run("ogrinfo --version >/dev/null 2>&1").status, 0) << "ogrinfo (gdal-bin) is needed";
        bare = new RunResult(runScript("key k\n", dataDir));
    }
    static void TearDownTestSuite() { delete bare; }
    static RunResult* bare;

    std::filesystem::path dir = testsupport::makeTempDir("results");
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A run without a mouse (typed grid squares) in `dir` with the bundled data files beside it.
    RunResult runHere(const std::string& body, kernel::FieldRequest field = testsupport::fixedField(), const std::string& mapName = {}) {
        for (const char* name : {"map.esp", "magdipv2.dat", "europe.esp", "australia.esp"})
            std::filesystem::copy_file(dataDir / name, dir / name, std::filesystem::copy_options::skip_existing);
        testsupport::RunOptions options;
        options.mouse = false;
        options.field = field;
        options.mapName = mapName;
        return runScript(body, dir, options);
    }
};
RunResult* ResultFiles::bare = nullptr;

const std::string f2 = "key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n";

TEST_F(ResultFiles, EveryF2MarkIsInTheGeoJsonTheKmlAndTheCsvAtItsPixel) {
    const RunResult result = runHere(f2 + "export out.geojson\nexport out.kml\nexport out.csv\n");
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.state.exportFailure, "");
    const auto onScreen = screenMarks(result, *bare);
    ASSERT_GT(onScreen.size(), 40u);
    const map::MapFrame& frame = result.state.mapFrame;

    // GeoJSON: the two stations and one point a mark.
    std::vector<Position> geojsonMarks;
    int stations = 0;
    for (const OgrFeature& feature : ogrFeatures(dir / "out.geojson")) {
        if (feature.fields.at("kind") == "station") {
            ++stations;
            EXPECT_EQ(feature.geometry.rfind("POINT", 0), 0u);
        }
        if (feature.fields.at("kind") != "fai_mark") continue;
        geojsonMarks.push_back(pointOf(feature.geometry));
        const double deviation = std::stod(feature.fields.at("deviation_sum_deg"));
        EXPECT_LT(deviation, 0.75);
        EXPECT_EQ(feature.fields.at("class"), deviation < 0.25 ? "within 0.25 deg" : "within 0.75 deg");
        EXPECT_EQ(feature.fields.at("height_km"), "110");
        EXPECT_EQ(feature.fields.count("aspect_loss_db_estimate"), 0u) << "an estimate of the exact model only";
    }
    EXPECT_EQ(stations, 2);
    expectSameMarks("GeoJSON", result, geojsonMarks, onScreen);

    // KML: a folder (layer) a kind.
    std::vector<Position> kmlMarks;
    std::map<std::string, int> kmlLayers;
    for (const OgrFeature& feature : ogrFeatures(dir / "out.kml")) {
        ++kmlLayers[feature.layer];
        if (feature.layer == "FAI marks") kmlMarks.push_back(pointOf(feature.geometry));
    }
    EXPECT_EQ(kmlLayers["stations"], 2);
    expectSameMarks("KML", result, kmlMarks, onScreen);

    // CSV: a row a station or mark, the pixel as drawn.
    std::vector<Position> csvMarks;
    for (const auto& row : csvRecords(dir / "out.csv")) {
        if (row.at("kind") != "fai_mark") continue;
        const Position at{std::stod(row.at("longitude_deg")), std::stod(row.at("latitude_deg"))};
        csvMarks.push_back(at);
        EXPECT_TRUE(inPixel(frame, at, {std::stoi(row.at("pixel_x")), std::stoi(row.at("pixel_y"))}));
        EXPECT_EQ(row.at("field_model"), "dip table");
    }
    expectSameMarks("CSV", result, csvMarks, onScreen);
}

TEST_F(ResultFiles, GdalSeesTheGeometryTypesAndCounts) {
    // F1's loci are lines; F4's isocline points are points; K is kept.
    const RunResult result = runHere("key F1\ntype EN61\nenter\nexport loci.geojson\nexport loci.kml\nkey F5\n"
                                     "key F4\ntype 5\nenter\ntype FN31PR\nenter\nexport au.csv\n");
    ASSERT_EQ(result.status, 0);
    // 13 loci traced (90 degrees and six pairs); those with a line on the map
    // (two points or more in a branch) are features.
    for (const auto& locus : result.state.results.loci) EXPECT_EQ(locus.kind, "au partner") << "F5 cleared F1's";
    const RunResult loci = runHere("key F1\ntype EN61\nenter\n");
    ASSERT_EQ(loci.state.results.loci.size(), 13u);
    int lines = 0;
    for (const auto& locus : loci.state.results.loci) {
        bool line = false;
        for (const auto& branch : locus.branches) line = line || branch.size() >= 2;
        lines += line;
    }
    ASSERT_GT(lines, 10);
    const std::string count = "Feature Count: " + std::to_string(lines) + "\n";
    const CommandOutput summary = run("ogrinfo -ro -so -al " + quoted(dir / "loci.geojson"));
    EXPECT_NE(summary.out.find("Geometry: Multi Line String"), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find(count), std::string::npos) << summary.out;
    for (const OgrFeature& feature : ogrFeatures(dir / "loci.geojson")) {
        EXPECT_EQ(feature.fields.at("kind"), "isoflection_locus");
        EXPECT_EQ(feature.geometry.rfind("MULTILINESTRING", 0), 0u) << feature.geometry.substr(0, 40);
    }
    const CommandOutput kml = run("ogrinfo -ro -so -al " + quoted(dir / "loci.kml"));
    EXPECT_NE(kml.out.find("Layer name: loci"), std::string::npos) << kml.out;
    EXPECT_NE(kml.out.find(count), std::string::npos) << kml.out;
    for (const OgrFeature& feature : ogrFeatures(dir / "loci.kml"))
        EXPECT_EQ(feature.geometry.rfind("MULTILINESTRING", 0), 0u) << feature.geometry.substr(0, 40);

    // After F5, only F4 is in the record.
    int isoclinePoints = 0, stations = 0;
    for (const auto& row : csvRecords(dir / "au.csv")) {
        EXPECT_NE(row.at("kind"), "isoflection_locus");
        EXPECT_EQ(row.at("k_index"), "5");
        isoclinePoints += row.at("kind") == "isocline_point";
        stations += row.at("kind") == "station";
    }
    EXPECT_GT(isoclinePoints, 0);
    EXPECT_EQ(stations, 1);
}

// --field exact --epoch `epoch`.
kernel::FieldRequest exactField(double epoch) {
    kernel::FieldRequest exact;
    exact.kindGiven = true;
    exact.kind = scatter::FieldModelKind::Exact;
    exact.epochGiven = true;
    exact.epoch = epoch;
    return exact;
}

TEST_F(ResultFiles, ExactMarksCarryTheirAspectLossEstimate) {
    const kernel::FieldRequest exact = exactField(2026.0);
    const RunResult result = runHere(f2 + "export exact.csv\n", exact);
    ASSERT_EQ(result.status, 0);
    int marks = 0;
    for (const auto& row : csvRecords(dir / "exact.csv")) {
        if (row.at("kind") != "fai_mark") continue;
        ++marks;
        const double deviation = std::stod(row.at("deviation_sum_deg"));
        // README's curve: 11 dB a degree of aspect angle (half the sum) up to
        // 2 degrees; every mark lies within 0.75 degree of the sum.
        EXPECT_NEAR(std::stod(row.at("aspect_loss_db_estimate")), 11.0 * deviation / 2.0, 0.006);
        // The deviation belongs to the exported position: the independent
        // model agrees there.
        const std::optional<double> independent = testsupport::independentDeviation(
            std::stod(row.at("latitude_deg")), std::stod(row.at("longitude_deg")), result.state.stations[0],
            result.state.stations[1]);
        ASSERT_TRUE(independent);
        EXPECT_NEAR(std::fabs(*independent), deviation, 0.05) << row.at("latitude_deg") << ", " << row.at("longitude_deg");
        EXPECT_EQ(row.at("field_model"), "WMM2025");
        EXPECT_EQ(row.at("field_epoch_year"), "2026.00");
    }
    EXPECT_GT(marks, 0);
}

TEST_F(ResultFiles, BadNamesAndNothingDrawnWriteNoFile) {
    std::filesystem::create_directory(dir / "folder.csv");
    struct Case {
        const char* script;
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"export early.csv\n", "early.csv", "nothing drawn"},
        {"key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\nkey F5\nexport cleared.kml\n", "cleared.kml", "nothing drawn"},
        {"key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\nexport out.txt\n", "out.txt", "unknown format"},
        {"key F2\ntype FN31PR\nenter\ntype EM79UT\nenter\nexport folder.csv\n", "folder.csv", "not saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult result = runHere(c.script);
        EXPECT_NE(result.state.exportFailure.find(c.message), std::string::npos) << result.state.exportFailure;
        EXPECT_NE(result.row(20).find(c.message), std::string::npos) << result.row(20);
        if (std::string(c.file) != "folder.csv") {
            EXPECT_FALSE(std::filesystem::exists(dir / c.file));
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.csv"));
}

// The exports go by the file policy of every file written: a link is
// followed and stays a link, a device is written in place (/dev/null takes
// the bytes, /dev/full is a full disk: nothing saved, status 3).
TEST_F(ResultFiles, ExportsFollowLinksAndWriteDevicesInPlace) {
    for (const char* name : {"map.esp", "magdipv2.dat"}) std::filesystem::copy_file(dataDir / name, dir / name);
    std::filesystem::create_directory(dir / "elsewhere");
    struct Case {
        const char* file;
        int status;
        const char* written;  // the file that must hold the export, if any
    };
    const Case cases[] = {
        {"link.csv", 0, "elsewhere/target.csv"}, {"link.png", 0, "elsewhere/target.png"},
        {"/dev/null", 0, nullptr},               {"/dev/full", 3, nullptr},
    };
    std::filesystem::create_symlink("elsewhere/target.csv", dir / "link.csv");
    std::filesystem::create_symlink("elsewhere/target.png", dir / "link.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = c.file;
        std::string name = file;
        if (file.rfind("/dev/", 0) == 0) {
            // A device has no extension: the script names it by a link with one.
            name = "device.geojson";
            std::filesystem::remove(dir / name);
            std::filesystem::create_symlink(file, dir / name);
        }
        std::ofstream(dir / "s.qvs") << f2 << "export " << name << "\n";
        const testsupport::ProcessOutcome outcome = testsupport::runProgramIn(dir, "--no-mouse --script s.qvs", 60);
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        if (c.status != 0) {
            EXPECT_NE(outcome.output.find("not saved"), std::string::npos) << outcome.output;
        }
        if (c.written != nullptr) {
            EXPECT_TRUE(std::filesystem::is_symlink(dir / file));
            EXPECT_GT(std::filesystem::file_size(dir / c.written), 100u);
        }
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

TEST_F(ResultFiles, TheMenuKeyEWritesUnderThePictureName) {
    const RunResult result = runHere(f2 + "key E\nkey G\nkey e\nkey c\nkey E\nkey x\nkey Escape\n");
    ASSERT_EQ(result.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "FN31EM79.geojson"));
    EXPECT_TRUE(std::filesystem::exists(dir / "FN31EM79.csv"));
    const std::string csv = readFile(dir / "FN31EM79.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'),
              static_cast<long>(2 + 1 + result.state.results.marks.size()));
}

// E and Ctrl+S name their files after what is drawn, as F6 names its
// pictures (F1, which F6 leaves at F-A, by its scatterer's square), and
// never replace an earlier export: the next one of the same name takes the
// next number. Either counts as saving the drawing.
TEST_F(ResultFiles, ExportsByKeyAreNamedByWhatIsDrawnAndReplaceNothing) {
    struct Case {
        const char* what;
        std::string drawing;
        std::string name;
    };
    const Case cases[] = {
        {"F1", "key F1\ntype EN61\nenter\n", "EN61MMloci"},
        {"F2", f2, "FN31EM79"},
        {"F3", "key F3\ntype FN31PR\nenter\n", "FN31PRau"},
        {"F4", "key F4\ntype 5\nenter\ntype FN31PR\nenter\n", "FN31PRauK5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writeFile(dir / (c.name + ".csv"), std::vector<std::uint8_t>{'k', 'e', 'p', 't'});
        const RunResult result = runHere(c.drawing + "key E\nkey C\nkey E\nkey C\nkey E\nkey G\nkey Ctrl+S\n");
        ASSERT_EQ(result.status, 0);
        EXPECT_EQ(result.state.exportFailure, "");
        EXPECT_EQ(readFile(dir / (c.name + ".csv")), "kept") << "an earlier file is never replaced";
        for (const std::string& file : {c.name + "-2.csv", c.name + "-3.csv", c.name + ".geojson", c.name + ".png"})
            EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
        EXPECT_EQ(readFile(dir / (c.name + "-2.csv")), readFile(dir / (c.name + "-3.csv")));
        EXPECT_EQ(result.row(20).rfind("Exported " + c.name + ".png", 0), 0u) << result.row(20);
        EXPECT_FALSE(result.state.drawnSinceSaved) << "Q asks nothing after an export";
    }
}

// Every row of the export table is written by its key after E and by
// "export FILE" with each of its extensions: the bytes of its encoder (the
// captioned picture, which has none, the same each way). The prompt, E's
// help line and the message for an unknown extension name the table's rows.
TEST_F(ResultFiles, EveryExportFormatIsWrittenByItsKeyAndItsExtensions) {
    ::setenv("SOURCE_DATE_EPOCH", "1797163200", 1);
    std::string script = f2 + "key E\ntext prompt.txt\nkey Escape\n";
    for (const formats::ExportFormat& format : formats::exportFormats()) {
        script += std::string("key E\nkey ") + format.key + "\nexport by-name." + format.extension + "\n";
        if (format.otherExtension != nullptr) script += std::string("export other.") + format.otherExtension + "\n";
    }
    const RunResult result = runHere(script + "export out.txt\n");
    ::unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(result.state.exportFailure, "out.txt: unknown format (use .geojson, .kml, .csv or .png)");
    EXPECT_NE(readFile(dir / "prompt.txt").find("Export as G: GeoJSON  K: KML  C: CSV  P: PNG picture  (Esc: cancel)"),
              std::string::npos)
        << readFile(dir / "prompt.txt");
    EXPECT_STREQ(features::exportHelpLine(), "export: GeoJSON, KML, CSV, PNG");
    for (const formats::ExportFormat& format : formats::exportFormats()) {
        SCOPED_TRACE(format.extension);
        const std::string byKey = readFile(dir / (std::string("FN31EM79.") + format.extension));
        ASSERT_FALSE(byKey.empty());
        EXPECT_EQ(readFile(dir / (std::string("by-name.") + format.extension)), byKey);
        if (format.otherExtension != nullptr) {
            EXPECT_EQ(readFile(dir / (std::string("other.") + format.otherExtension)), byKey);
        }
        if (format.encode != nullptr) {
            EXPECT_EQ(byKey, format.encode(result.state.results));
        } else {
            EXPECT_EQ(byKey.substr(0, 8), "\x89PNG\r\n\x1a\n");
        }
    }
}

// E with nothing drawn says so and asks for no format: the letter typed next
// is a menu key again, and no lost file is counted (the run ends with 0).
TEST_F(ResultFiles, TheMenuKeyEWithNothingDrawnOnlySaysSo) {
    const RunResult result = runHere("key E\ntext rows.txt\nkey G\n");
    EXPECT_EQ(result.state.exportFailure, "");
    EXPECT_NE(readFile(dir / "rows.txt").find("nothing drawn to export"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".geojson") << entry.path();
}

// Ctrl+S at the menu writes the captioned picture as E then P does, under
// the picture's name, and says so on row 20; during a typed entry it is no
// character; with nothing drawn it only says so.
TEST_F(ResultFiles, CtrlSSavesTheCaptionedPictureAsEThenP) {
    ::setenv("SOURCE_DATE_EPOCH", "1797163200", 1);
    const RunResult byMenu = runHere(f2 + "key E\nkey P\n");
    std::filesystem::rename(dir / "FN31EM79.png", dir / "by-menu.png");
    // Ctrl+S typed in the middle of the second grid square changes nothing there.
    const RunResult result = runHere("key F2\ntype FN31PR\nenter\ntype EM79\nkey Ctrl+S\ntype UT\nenter\n"
                                     "key ctrl+s\ntext rows.txt\n");
    ::unsetenv("SOURCE_DATE_EPOCH");
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.state.exportFailure, "");
    EXPECT_EQ(result.state.results.marks.size(), byMenu.state.results.marks.size());
    ASSERT_TRUE(std::filesystem::exists(dir / "FN31EM79.png"));
    EXPECT_EQ(readFile(dir / "FN31EM79.png"), readFile(dir / "by-menu.png"));
    EXPECT_NE(readFile(dir / "rows.txt").find("Exported FN31EM79.png"), std::string::npos);
    EXPECT_EQ(result.row(20).rfind("Exported FN31EM79.png", 0), 0u) << result.row(20);

    std::filesystem::remove(dir / "FN31EM79.png");
    const RunResult nothing = runHere("key Ctrl+S\ntext nothing.txt\nkey F2\ntype FN31PR\nenter\ntype EM79UT\nenter\n"
                                      "key F5\nkey Ctrl+S\n");
    EXPECT_EQ(nothing.status, 0) << "no file named, none lost";
    EXPECT_EQ(nothing.state.exportFailure, "");
    EXPECT_NE(readFile(dir / "nothing.txt").find("nothing drawn to export"), std::string::npos);
    EXPECT_NE(nothing.row(20).find("nothing drawn to export"), std::string::npos) << nothing.row(20);
    EXPECT_FALSE(std::filesystem::exists(dir / "FN31EM79.png"));
}

// A scatterer clicked after F2's search is kept with the lines printed for it.
TEST_F(ResultFiles, ClickedScatterersCarryTheirPrintedLines) {
    const RunResult marks = runHere(f2);
    ASSERT_FALSE(marks.state.results.marks.empty());
    const formats::ResultMark& mark = marks.state.results.marks.front();
    for (const char* name : {"map.esp", "magdipv2.dat"})
        std::filesystem::copy_file(dataDir / name, dir / name, std::filesystem::copy_options::skip_existing);
    const std::string click = "click " + std::to_string(mark.pixelX) + " " + std::to_string(mark.pixelY) + "\n";
    const RunResult result = runScript("key k\n" + f2 + click +
                                           "text rows.txt\nrclick 10 10\nexport clicked.geojson\nexport clicked.csv\n"
                                           "export clicked.kml\n",
                                       dir);
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.state.results.scatterers.size(), 1u);
    const formats::ResultScatterer& scatterer = result.state.results.scatterers.front();
    EXPECT_TRUE(scatterer.reflects);
    ASSERT_EQ(scatterer.lines.size(), 2u);
    EXPECT_NE(scatterer.lines[0].find("FN31PR bearing to scatterer:"), std::string::npos) << scatterer.lines[0];
    EXPECT_NE(readFile(dir / "rows.txt").find(scatterer.lines[1].substr(0, 32)), std::string::npos);
    int read = 0;
    Sights fromGeoJson{};
    for (const OgrFeature& feature : ogrFeatures(dir / "clicked.geojson")) {
        if (feature.fields.at("kind") != "scatterer") continue;
        ++read;
        EXPECT_EQ(feature.fields.at("reflects"), "1");
        EXPECT_NE(feature.fields.at("lines").find("EM79UT bearing to scatterer:"), std::string::npos);
        fromGeoJson = sightsOf(feature.fields);
    }
    EXPECT_EQ(read, 1);

    // The bearing, elevation and distance printed for each station, as
    // numbers: the printed whole degrees and km are these rounded.
    const std::regex printed(R"(bearing to scatterer: *([0-9]+)\D+El\. = *(-?[0-9]+)\D+@ *([0-9]+) km)");
    for (std::size_t s = 0; s < 2; ++s) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(scatterer.lines[s], match, printed)) << scatterer.lines[s];
        for (std::size_t k = 0; k < 3; ++k) {
            const double value = fromGeoJson[3 * s + k];
            const double shown = std::stod(match[k + 1]);
            const double off = k == 0 ? std::remainder(value - shown, 360.0) : value - shown;
            EXPECT_LE(std::abs(off), 0.505) << sightNames[3 * s + k] << " " << value << " printed as " << shown;
        }
    }
    std::vector<Sights> fromCsv, fromKml;
    for (const auto& row : csvRecords(dir / "clicked.csv"))
        if (row.at("kind") == "scatterer") fromCsv.push_back(sightsOf(row));
    for (const OgrFeature& feature : ogrFeatures(dir / "clicked.kml"))
        if (feature.layer == "scatterers") fromKml.push_back(sightsOf(feature.fields));
    EXPECT_EQ(fromCsv, std::vector<Sights>{fromGeoJson});
    EXPECT_EQ(fromKml, std::vector<Sights>{fromGeoJson});
}

using testsupport::readPng;
using testsupport::RgbPicture;

// The captioned picture: the map stretched to 4:3, the caption and the
// legend; compared with a golden picture (the time fixed by SOURCE_DATE_EPOCH).
TEST_F(ResultFiles, TheCaptionedPictureShowsTheMapAt4To3WithCaptionAndLegend) {
    ::setenv("SOURCE_DATE_EPOCH", "1797163200", 1);  // 2026-12-13 12:00 UTC
    const RunResult result = runHere(f2 + "export fai.png\n");
    ::unsetenv("SOURCE_DATE_EPOCH");
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.state.exportFailure, "");
    const RgbPicture picture = readPng(dir / "fai.png");
    ASSERT_EQ(picture.width, 640u);
    const map::MapFrame& frame = result.state.mapFrame;
    const unsigned mapHeight = static_cast<unsigned>(std::lround((frame.viewBottom - frame.viewTop + 1) * 480.0 / 350.0));
    ASSERT_GT(picture.height, mapHeight + 40);
    // Every screen row of the map is shown 480/350 times as high.
    for (unsigned y = 0; y < mapHeight; y += 7) {
        const int source = frame.viewTop + static_cast<int>(y * 350 / 480);
        for (unsigned x = 0; x < 640; x += 5) {
            const display::Rgb colour = display::palette[result.pixel(static_cast<int>(x), source)];
            const unsigned char* at = &picture.rgb[(y * 640 + x) * 3];
            ASSERT_EQ(std::vector<int>({at[0], at[1], at[2]}), std::vector<int>({colour.red, colour.green, colour.blue}))
                << x << ", " << y;
        }
    }
    const auto golden = testsupport::goldenPath("results_f2_fn31pr_em79ut_captioned.png");
    if (testsupport::updatingGoldens()) {
        // Update mode never compares the new picture with itself: it fails.
        FAIL() << testsupport::remakeGoldenFile(dir / "fai.png", "results_f2_fn31pr_em79ut_captioned.png");
    }
    const RgbPicture expected = readPng(golden);
    EXPECT_EQ(expected.width, picture.width);
    EXPECT_EQ(expected.height, picture.height);
    EXPECT_TRUE(expected.rgb == picture.rgb) << "differs from " << golden;
}

// The browser build's PNG (no compression library there): stored deflate
// blocks, read back by libpng with every pixel in its palette colour, from
// one block to many (the captioned picture is some 300 kB of pixels).
TEST_F(ResultFiles, TheStoredPngOfTheBrowserBuildReadsBackPixelForPixel) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{1, 1}, {7, 3}, {255, 257}, {640, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.width) * c.height);
        for (std::size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<std::uint8_t>((k * 7 + k / 13) % 16);
        const std::string bytes = display::storedPng(c.width, c.height, pixels);
        std::ofstream(dir / "stored.png", std::ios::binary) << bytes;
        const RgbPicture picture = readPng(dir / "stored.png");
        ASSERT_EQ(picture.width, static_cast<unsigned>(c.width));
        ASSERT_EQ(picture.height, static_cast<unsigned>(c.height));
        for (std::size_t k = 0; k < pixels.size(); ++k) {
            const display::Rgb colour = display::palette[pixels[k]];
            ASSERT_EQ(std::vector<int>({picture.rgb[3 * k], picture.rgb[3 * k + 1], picture.rgb[3 * k + 2]}),
                      std::vector<int>({colour.red, colour.green, colour.blue}))
                << "pixel " << k;
        }
    }
    EXPECT_EQ(display::storedPng(2, 2, std::vector<std::uint8_t>(3)), "") << "size and pixels disagree";
    EXPECT_EQ(display::storedPng(0, 5, {}), "");
}

// The command line computes what F2 draws on the same frame.
TEST_F(ResultFiles, TheCommandLineGivesTheMarksOfTheScreen) {
    const RunResult screen = runHere(f2 + "export screen.csv\n");
    const CommandOutput cli = run("cd " + quoted(dir) + " && " + binary + " fai FN31PR EM79UT --format csv");
    ASSERT_EQ(cli.status, 0);
    EXPECT_EQ(cli.out, readFile(dir / "screen.csv"));

    const CommandOutput text = run("cd " + quoted(dir) + " && " + binary + " fai fn31pr em79ut --height 120");
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out.rfind("# height 120 km, field model dip table\n", 0), 0u) << text.out.substr(0, 80);

    struct Case {
        const char* arguments;
        int status;
    };
    const Case cases[] = {
        {"fai FN31PR", 2},           {"fai FN31PR ZZ99ZZ", 2},     {"fai FN31PR EM79UT --height 130", 2},
        {"fai FN31PR EM79UT --height 85", 2}, {"fai FN31 EM79 --format pdf", 2}, {"loci EN61 --bogus", 2},
        {"au FN31PR --k 2", 2},      {"fai FN31PR EM79UT nosuchmap", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(run("cd " + quoted(dir) + " && " + binary + " " + c.arguments + " >/dev/null 2>&1").status, c.status);
    }
}

// Every mark carries the bearing, elevation and distance (the slant range
// to the point at the scattering height) from each station, the same in
// the four forms of the command line, read by Python's csv module, GDAL
// and the text's own words; the values are those of a sphere of 6365 km
// as PROJ's geod computes bearing and ground distance, the slant range and
// elevation following from the ground distance by the triangle of the
// Earth's centre, the station and the point at 110 km.
TEST_F(ResultFiles, MarksCarryBearingElevationAndDistanceFromEachStationInEveryForm) {
    ASSERT_EQ(run("command -v geod >/dev/null").status, 0) << "geod (proj-bin) is needed";
    runHere("");  // the data files beside
    for (const char* format : {"csv", "geojson", "kml", "text"}) {
        const CommandOutput out = run("cd " + quoted(dir) + " && " + binary + " fai FN31PR EM79UT --format " + format +
                                      " >out." + format);
        ASSERT_EQ(out.status, 0) << format;
    }
    const auto rows = csvRows(dir / "out.csv");
    ASSERT_FALSE(rows.empty());
    const std::vector<std::string> before = {
        "kind",      "name",      "latitude_deg",  "longitude_deg", "deviation_sum_deg", "class",
        "pixel_x",   "pixel_y",   "aspect_loss_db_estimate", "field_angle_deg", "branch", "height_km",
        "field_model", "field_epoch_year", "k_index", "text"};
    std::vector<std::string> header = before;
    header.insert(header.end(), sightNames.begin(), sightNames.end());
    EXPECT_EQ(rows[0], header) << "the fields that were there first, in their order, then the six";

    std::vector<Position> at, stations;
    std::vector<Sights> fromCsv;
    for (const auto& row : csvRecords(dir / "out.csv")) {
        if (row.at("kind") == "station")
            stations.push_back(Position{std::stod(row.at("longitude_deg")), std::stod(row.at("latitude_deg"))});
        if (row.at("kind") != "fai_mark") {
            for (const char* name : sightNames) EXPECT_EQ(row.at(name), "") << row.at("kind");
            continue;
        }
        at.push_back(Position{std::stod(row.at("longitude_deg")), std::stod(row.at("latitude_deg"))});
        fromCsv.push_back(sightsOf(row));
    }
    ASSERT_GT(fromCsv.size(), 40u);

    std::vector<Sights> fromGeoJson, fromKml;
    for (const OgrFeature& feature : ogrFeatures(dir / "out.geojson"))
        if (feature.fields.at("kind") == "fai_mark") fromGeoJson.push_back(sightsOf(feature.fields));
    for (const OgrFeature& feature : ogrFeatures(dir / "out.kml"))
        if (feature.layer == "FAI marks") fromKml.push_back(sightsOf(feature.fields));
    std::vector<Sights> fromText;
    const std::vector<TextMark> marks = textMarks(readFile(dir / "out.text"));
    for (std::size_t i = 0; i < marks.size(); ++i) {
        fromText.push_back(marks[i].sights);
        if (i < at.size()) EXPECT_NEAR(marks[i].at.longitude, at[i].longitude, textRounding) << "mark " << i;
    }
    EXPECT_EQ(fromGeoJson, fromCsv);
    EXPECT_EQ(fromKml, fromCsv);
    EXPECT_EQ(fromText, fromCsv);

    // geod's great circle on the sphere, and the slant range and elevation
    // that follow from its ground distance. Tolerances: the printed two
    // decimals of a degree and one of a km, over the program's single
    // precision; and for the bearing, the central angle d that the
    // program's bearing takes with pi/2 as 1.57079 (6.3e-6 rad short) from
    // a single-precision cosine: the bearing's cosine carries the relative
    // error of sin d, (6.3e-6 + 6e-8 / sin d) cot d, which is a larger error
    // of the bearing where the bearing is near north or south (at most its
    // square root, where the cosine reaches 1).
    constexpr double earthKm = 6365.0, heightKm = 110.0, degreeTolerance = 0.02, kmTolerance = 0.2;
    constexpr double halfPiShortRad = 1.5707963267948966 - 1.57079, cosineUlp = 6e-8;
    const auto bearingTolerance = [](double bearingDeg, double centralAngle) {
        const double cosineError = 2 * (halfPiShortRad + cosineUlp / std::sin(centralAngle)) / std::tan(centralAngle);
        const double sine = std::abs(std::sin(bearingDeg * M_PI / 180.0));
        const double errorRad = std::min(sine > 0 ? cosineError / sine : 1.0, std::sqrt(2 * cosineError));
        return degreeTolerance + errorRad * 180.0 / M_PI;
    };
    ASSERT_EQ(stations.size(), 2u);
    for (int s = 0; s < 2; ++s) {
        const auto expected = geodInverse(dir, stations[s], at);
        for (std::size_t i = 0; i < expected.size() && i < fromCsv.size(); ++i) {
            SCOPED_TRACE("station " + std::to_string(s + 1) + ", mark " + std::to_string(i));
            const double centralAngle = expected[i].second / earthKm;
            const double top = earthKm + heightKm;
            const double slantKm = std::sqrt(earthKm * earthKm + top * top - 2 * earthKm * top * std::cos(centralAngle));
            const double elevationDeg =
                std::atan2(top * std::cos(centralAngle) - earthKm, top * std::sin(centralAngle)) * 180.0 / M_PI;
            const double bearingOff = std::remainder(fromCsv[i][3 * s] - expected[i].first, 360.0);
            EXPECT_NEAR(bearingOff, 0.0, bearingTolerance(expected[i].first, centralAngle))
                << fromCsv[i][3 * s] << " against " << expected[i].first;
            EXPECT_GE(fromCsv[i][3 * s], 0.0);
            EXPECT_LT(fromCsv[i][3 * s], 360.0);
            EXPECT_NEAR(fromCsv[i][3 * s + 1], elevationDeg, degreeTolerance);
            EXPECT_NEAR(fromCsv[i][3 * s + 2], slantKm, kmTolerance);
        }
    }
}

// Across 180 degrees the text form gives the longitudes the files give:
// within -180..180, the marks east of 180 as the negative longitudes west
// of it.
TEST_F(ResultFiles, TheTextFormWrapsLongitudesAcross180AsTheFilesDo) {
    runHere("");
    std::filesystem::copy_file(dataDir / "world.atlas", dir / "world.atlas");
    const std::string pair = " fai RF80 RF73 --frame -10,-50,150,-160 --field exact --epoch 2026.5";
    ASSERT_EQ(run("cd " + quoted(dir) + " && " + binary + pair + " --format csv >out.csv").status, 0);
    ASSERT_EQ(run("cd " + quoted(dir) + " && " + binary + pair + " >out.text").status, 0);
    std::vector<Position> fromCsv;
    for (const auto& row : csvRecords(dir / "out.csv"))
        if (row.at("kind") == "fai_mark")
            fromCsv.push_back(Position{std::stod(row.at("longitude_deg")), std::stod(row.at("latitude_deg"))});
    const std::vector<TextMark> marks = textMarks(readFile(dir / "out.text"));
    ASSERT_EQ(marks.size(), fromCsv.size());
    int pastTheSeam = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE("mark " + std::to_string(i));
        EXPECT_GE(marks[i].at.longitude, -180.0);
        EXPECT_LT(marks[i].at.longitude, 180.0);
        EXPECT_NEAR(marks[i].at.longitude, fromCsv[i].longitude, textRounding);
        EXPECT_NEAR(marks[i].at.latitude, fromCsv[i].latitude, textRounding);
        pastTheSeam += marks[i].at.longitude < -170.0;
    }
    EXPECT_GT(pastTheSeam, 0) << "marks east of 180 on this frame";
    for (const std::string& line : {std::string("station 1 RF80 -39.4833 177.0417\n"), std::string("station 2 RF73 -36.4833 175.0417\n")})
        EXPECT_NE(readFile(dir / "out.text").find(line), std::string::npos) << line;
}

// --region takes a bundled map's name (the list its message gives names
// them) and opens that map as MAP does, on the command line and in a
// script run; an unknown name is still refused.
TEST_F(ResultFiles, RegionTakesTheNameOfABundledMap) {
    runHere("");
    const std::string pair = " fai JO62QM IO91WM --format csv";
    const CommandOutput asMap = run("cd " + quoted(dir) + " && " + binary + pair + " europe");
    ASSERT_EQ(asMap.status, 0);
    EXPECT_GT(std::count(asMap.out.begin(), asMap.out.end(), '\n'), 10) << "marks over Europe";
    const CommandOutput asRegion = run("cd " + quoted(dir) + " && " + binary + pair + " --region europe 2>&1");
    EXPECT_EQ(asRegion.status, 0) << asRegion.out;
    EXPECT_EQ(asRegion.out, asMap.out);
    const CommandOutput upper = run("cd " + quoted(dir) + " && " + binary + pair + " --region EUROPE 2>&1");
    EXPECT_EQ(upper.out, asMap.out);

    std::ofstream(dir / "f2.qvs") << "key F2\ntype JO62QM\nenter\ntype IO91WM\nenter\nexport screen.csv\n";
    const CommandOutput script =
        run("cd " + quoted(dir) + " && " + binary + " --script f2.qvs --no-mouse --region europe 2>&1");
    EXPECT_EQ(script.status, 0) << script.out;
    EXPECT_EQ(readFile(dir / "screen.csv"), asMap.out);

    const CommandOutput unknown = run("cd " + quoted(dir) + " && " + binary + pair + " --region atlantis 2>&1");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out.rfind("quorvane: no region \"atlantis\"; bundled maps: ", 0), 0u) << unknown.out;
}

// `loci` and `au` give what F1, F3 and F4 draw on the screen with the same
// height, field model and K-index, and every row says which they were.
TEST_F(ResultFiles, LociAndAuOnTheCommandLineAreTheScreensF1F3AndF4) {
    const kernel::FieldRequest exact = exactField(2026.5);
    struct Case {
        const char* arguments;
        std::string screenScript;  // F8 three times: 110, 120, 90, 100 km
        kernel::FieldRequest field;
        const char* heightKm;
        const char* fieldModel;
        const char* kIndex;
        std::set<std::string> kinds;
    };
    const Case cases[] = {
        {"loci EN61 --field exact --epoch 2026.5 --height 100",
         "key F8\nkey F8\nkey F8\nkey F1\ntype EN61\nenter\n", exact, "100", "WMM2025", "",
         {"isoflection_locus"}},
        {"au FN31PR", "key F3\ntype FN31PR\nenter\n", testsupport::fixedField(), "110", "dip table", "",
         {"station", "isocline_point", "au_partner_locus"}},
        {"au FN55 --k 5 --height 90", "key F8\nkey F8\nkey F4\ntype 5\nenter\ntype FN55\nenter\n",
         testsupport::fixedField(), "90", "dip table", "5", {"station", "isocline_point", "au_partner_locus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult screen = runHere(c.screenScript + "export screen.csv\n", c.field);
        ASSERT_EQ(screen.status, 0);
        const CommandOutput cli =
            run("cd " + quoted(dir) + " && " + binary + " " + c.arguments + " --format csv >cli.csv");
        ASSERT_EQ(cli.status, 0);
        EXPECT_EQ(readFile(dir / "cli.csv"), readFile(dir / "screen.csv"));
        std::set<std::string> kinds;
        for (const auto& row : csvRecords(dir / "cli.csv")) {
            kinds.insert(row.at("kind"));
            EXPECT_EQ(row.at("height_km"), c.heightKm);
            EXPECT_EQ(row.at("field_model"), c.fieldModel);
            EXPECT_EQ(row.at("k_index"), c.kIndex);
        }
        EXPECT_EQ(kinds, c.kinds);
    }
}

// The command line on a frame made from the world atlas computes what F2
// draws on the screen on that frame: the same marks at the same pixels.
TEST_F(ResultFiles, TheCommandLineOnAFrameGivesTheMarksOfTheScreenThere) {
    std::filesystem::copy_file(dataDir / "world.atlas", dir / "world.atlas");
    for (const char* name : {"map.esp", "magdipv2.dat"}) std::filesystem::copy_file(dataDir / name, dir / name);
    const CommandOutput plain = run("cd " + quoted(dir) + " && " + binary + " fai FN31PR EM79UT --format csv");
    ASSERT_EQ(plain.status, 0);
    struct Case {
        const char* pair;
        const char* map;
    };
    const Case cases[] = {
        {"FN31PR EM79UT", "--frame 55,25,-105,-60"},
        {"FN31PR EM79UT", "--centre FN20 --span 50"},
        {"PM95UQ PM53FO", "--region japan"},
        {"JO62QM IO91WM", "--frame 70,30,-30,40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pair) + " " + c.map);
        const std::string pair = c.pair;
        const std::string script = "key F2\ntype " + pair.substr(0, 6) + "\nenter\ntype " + pair.substr(7) +
                                   "\nenter\nexport screen.csv\n";
        std::ofstream(dir / "f2.qvs") << script;
        std::filesystem::remove(dir / "screen.csv");
        const CommandOutput screen =
            run("cd " + quoted(dir) + " && " + binary + " --script f2.qvs --no-mouse " + c.map + " 2>&1");
        ASSERT_EQ(screen.status, 0) << screen.out;
        const std::string onScreen = readFile(dir / "screen.csv");
        EXPECT_GT(std::count(onScreen.begin(), onScreen.end(), '\n'), 10) << "marks on the frame";
        const CommandOutput cli = run("cd " + quoted(dir) + " && " + binary + " fai " + pair + " " + c.map + " --format csv");
        EXPECT_EQ(cli.status, 0);
        EXPECT_EQ(cli.out, onScreen);
        EXPECT_NE(cli.out, plain.out) << "computed on the frame, not on the default map";
    }

    struct BadCase {
        const char* arguments;
        int status;
    };
    const BadCase bad[] = {
        {"fai FN31PR EM79UT --frame 10,20,0,10", 2},   {"fai FN31PR EM79UT --frame 1,2,3", 2},
        {"fai FN31PR EM79UT --span 30", 2},            {"fai FN31PR EM79UT --centre ZZ99 --span 30", 2},
        {"fai FN31PR EM79UT --region atlantis", 2},    {"fai FN31PR EM79UT --frame 55,25,-105,-60 europe", 2},
        {"loci EN61 --frame 55,25,-105,-60 --region japan", 2}, {"au FN31PR --frame", 2},
    };
    for (const BadCase& c : bad) {
        SCOPED_TRACE(c.arguments);
        const CommandOutput out = run("cd " + quoted(dir) + " && " + binary + " " + c.arguments + " 2>&1");
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.out.rfind("quorvane: ", 0), 0u) << out.out;
    }
}

}  // namespace

// Each key after E (either case) and each extension (any case) names one row
// of the export table; anything else none.
TEST(ExportFormats, KeysAndExtensionsNameOneRowEach) {
    int pictures = 0;
    for (const formats::ExportFormat& format : formats::exportFormats()) {
        SCOPED_TRACE(format.extension);
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(format.key)));
        EXPECT_EQ(formats::exportFormatOfKey(format.key), &format);
        EXPECT_EQ(formats::exportFormatOfKey(lower), &format);
        std::string upper = format.extension;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        for (const std::string& name : {std::string("out.") + format.extension, "a.b/OUT." + upper})
            EXPECT_EQ(formats::exportFormatOf(name), &format) << name;
        if (format.otherExtension != nullptr) {
            EXPECT_EQ(formats::exportFormatOf(std::string("x.") + format.otherExtension), &format);
        }
        EXPECT_NE(std::string(format.mimeType).find('/'), std::string::npos);
        pictures += format.encode == nullptr;
    }
    EXPECT_EQ(pictures, 1) << "one row, the captioned picture, is drawn from the screen";
    for (const char* name : {"out.txt", "geojson", "kml.d/out", "out.", "out.kmlx", ".pcx"})
        EXPECT_EQ(formats::exportFormatOf(name), nullptr) << name;
    for (const char key : {'E', '1', '\x1b', ' '}) EXPECT_EQ(formats::exportFormatOfKey(key), nullptr) << int(key);
}
