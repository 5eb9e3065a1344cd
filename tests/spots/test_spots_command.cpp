// `quorvane spots`: a file of cluster lines and an ADIF log read without a
// screen, in each format, read back by independent readers (Python's csv,
// GDAL's ogrinfo), from a file and from standard input; the lines not read
// counted on standard error; usage errors in one line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ProgramRun.h"
#include "tests/support/Scratch.h"

namespace {

using testsupport::ProgramRun;
using testsupport::shellQuoted;

// Fixture folder as an absolute path from the source directory the build defines, so the runs find
// the files from whatever temporary folder they start in; each full path is then shell-quoted as
// one word.
const std::string fixtures = std::string(QUORVANE_SOURCE_DIR) + "/tests/spots/fixtures/";

// Runs the program with "spots " put before the arguments, in a new temporary folder, and captures
// standard output unless standard error is asked for; the arguments go through a shell, so
// redirections in them such as "< file", "> file" or ">&-" take effect.
testsupport::ProcessOutcome spotsRun(const std::string& arguments, ProgramRun::Capture capture = ProgramRun::Capture::Output) {
    ProgramRun run;
    run.dir = testsupport::makeTempDir("spots-command");
    run.arguments = "spots " + arguments;
    run.capture = capture;
    return testsupport::runProgram(run);
}

TEST(SpotsCommand, ALogOfClusterLinesIsWrittenAsATable) {
    // --from JO62 adds the last two columns, distance and bearing from that square to the heard
    // station's square; where the dx square is unknown (SM5EPO, LA7SIX) both show a dash, as km
    // and brg do when either square is missing.
    const testsupport::ProcessOutcome run = spotsRun(shellQuoted(fixtures + "opening.txt") + " --from JO62");
    // The captured output goes with a failure, so the log shows why the program stopped.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output,
              "time   band   spotter      square  dx           square  class   km     brg  qtf  mode    kHz        km-JO62 brg-JO62\n"
              "18:34  2m     SM2CEW       KP15    OH8K         KP24    AU      145    139  20   -       144300.0   1498   23\n"
              "18:36  2m     OH1XT        KP10    SM5EPO       -       AU      -      -    350  -       144050.0   -      -\n"
              "18:42  2m     DL8EBW       JO50    OK1DFC       JN79    FAI     306    110  150  -       144360.0   361    156\n"
              "18:44  6m     G4FRE        IO91    EA7KW        IM76    Es      1696   192  -    -       50125.0    2265   225\n"
              "18:47  2m     G3WOS        IO91    EA4LU        JM19    Es?     1368   165  -    FT8     144174.0   1634   212\n"
              "18:48  6m     DK8NE-#      -       LA7SIX       -       -       -      -    -    CW      50098.0    -      -\n");
}

// Without --hf one spot is left out and counted apart from the six read; with --hf it is kept (7
// read) and the note about leaving out is gone, while the three unread lines stay counted in both.
TEST(SpotsCommand, TheLinesNotReadAreCountedOnStandardError) {
    const testsupport::ProcessOutcome run = spotsRun(shellQuoted(fixtures + "opening.txt"), ProgramRun::Capture::Errors);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "quorvane: 6 spots read, 3 lines not read, 1 on HF or no band left out (--hf keeps HF)\n");
    const testsupport::ProcessOutcome withHf = spotsRun(shellQuoted(fixtures + "opening.txt") + " --hf", ProgramRun::Capture::Errors);
    EXPECT_EQ(withHf.output, "quorvane: 7 spots read, 3 lines not read\n");
}

TEST(SpotsCommand, StandardInputIsReadLikeAFile) {
    const testsupport::ProcessOutcome fromFile = spotsRun(shellQuoted(fixtures + "contest.adi") + " --format csv");
    // "-" names standard input, which the shell fills from the same ADIF log, so both runs must
    // give the same CSV byte for byte.
    const testsupport::ProcessOutcome fromInput = spotsRun("- --format csv < " + shellQuoted(fixtures + "contest.adi"));
    ASSERT_EQ(fromFile.status, 0);
    ASSERT_EQ(fromInput.status, 0);
    EXPECT_EQ(fromInput.output, fromFile.output);
    // Guards against both runs printing nothing, which would also pass the equality above.
    EXPECT_NE(fromFile.output.find("OK1DFC"), std::string::npos);
}

// The CSV as Python's csv module reads it: one row a spot, the fields by
// their header names. The courses from KP20 agree within 1 degree with an
// independent double-precision great circle from the squares' centres (the
// program's square point lies 0.4 of a subsquare up, not at its centre).
TEST(SpotsCommand, CsvIsReadBackByPythonsCsvModule) {
    const auto dir = testsupport::makeTempDir("spots-csv");
    ProgramRun run;
    run.dir = dir;
    // The CSV is written by shell redirection into the test's folder, so the Python reader can
    // open it by path.
    run.arguments = "spots " + shellQuoted(fixtures + "contest.adi") + " --format csv --from KP20 > spots.csv";
    run.capture = ProgramRun::Capture::Output;
    ASSERT_EQ(testsupport::runProgram(run).status, 0);
    // The fields are joined with "|", so an empty field shows as two bars side by side and a
    // missing column would stop Python with a KeyError and a nonzero status.
    const testsupport::ProcessOutcome read = testsupport::runShellCommand(
        "python3 -c 'import csv,sys\n"
        "for r in csv.DictReader(open(sys.argv[1], newline=\"\")):\n"
        "    print(\"|\".join([r[\"dx\"], r[\"band\"], r[\"dx_square\"], r[\"class\"], r[\"basis\"], r[\"date\"], r[\"time\"], r[\"heading_deg\"], r[\"comment\"], r[\"home_bearing_deg\"]]))' " +
        shellQuoted((dir / "spots.csv").string()));
    ASSERT_EQ(read.status, 0) << read.output;
    // home_bearing_deg is the course from KP20: KP24 lies in the same column of squares four rows
    // north, so OH8K reads 0 degrees; the comment field keeps its angle brackets as written.
    EXPECT_EQ(read.output,
              "OH8K|2m|KP24|AU|words|20260318|18:34|20||0\n"
              "SM5EPO|2m|JO89WK|AU|words|20260318|19:02|350|big aurora <qsb>|256\n"
              "GM4JR|6m|IO77|AU|words|20260318|21:03|||272\n"
              "OK1DFC|2m|JN79|FAI|words|20260621|19:42|150||212\n"
              "EA7KW|6m|IM76|Es|words|20260612|12:11|||232\n"
              "9H1TX|6m|JM75|Es|words|20260612|13:00|||199\n"
              "EA4CQE|2m|IN80|MS|words|20260812|05:03|||233\n"
              "DL7QY|70cm|JO62QM|TR|words|20240229|18:45|330||224\n"
              "W7GJ|6m|DN27|Es|words|20260620|21:50||double hop Es|332\n");
}

// GeoJSON and KML as GDAL reads them: a line from the spotter's square to the
// heard station's for each spot with both, the attributes by name.
TEST(SpotsCommand, GeoJsonAndKmlAreReadBackByOgrinfo) {
    // Skips rather than fails where GDAL's ogrinfo is not installed.
    if (testsupport::runShellCommand("command -v ogrinfo >/dev/null").status != 0)
        GTEST_SKIP() << "needs ogrinfo (gdal-bin)";
    const auto dir = testsupport::makeTempDir("spots-geojson");
    // Both formats are written into one folder under different names and checked alike;
    // SCOPED_TRACE labels any failure with the format.
    for (const char* format : {"geojson", "kml"}) {
        SCOPED_TRACE(format);
        const std::string file = std::string("spots.") + format;
        ProgramRun run;
        run.dir = dir;
        run.arguments = "spots " + shellQuoted(fixtures + "opening.txt") + " --format " + format + " > " + file;
        run.capture = ProgramRun::Capture::Output;
        ASSERT_EQ(testsupport::runProgram(run).status, 0);
        const testsupport::ProcessOutcome info =
            testsupport::runShellCommand("ogrinfo -ro -al " + shellQuoted((dir / file).string()) + " 2>&1");
        ASSERT_EQ(info.status, 0) << info.output;
        // Six features, the same count as the rows of the text table from this fixture with the
        // default options.
        EXPECT_NE(info.output.find("Feature Count: 6"), std::string::npos) << info.output;
        // KP15's longitude is 20 for K, plus 2 for the digit 1, plus 1 to the middle of the
        // 2-degree square: 23.0.
        EXPECT_NE(info.output.find("LINESTRING (23.0"), std::string::npos) << info.output;  // KP15 to KP24
        // "= value" is how ogrinfo -al prints an attribute, so these show the class and the
        // callsign arrive as named fields.
        EXPECT_NE(info.output.find("= FAI"), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("= OK1DFC"), std::string::npos) << info.output;
    }
}

// Each case runs alone; the status tells usage errors (2) from a file that cannot be read (1).
TEST(SpotsCommand, BadUsageEndsInOneLineWithStatusTwo) {
    struct Case {
        const char* arguments;
        int status;
        const char* firstLine;
    };
    const std::string file = shellQuoted(fixtures + "opening.txt");
    const Case cases[] = {
        {"", 2, "quorvane: spots needs a file of spot lines or an ADIF log (- for standard input)"},
        {"FILE --format pdf", 2, "quorvane: --format takes text, csv, geojson or kml, not \"pdf\""},
        {"FILE --from XX99", 2, "quorvane: \"XX99\" is not a grid square"},
        {"FILE --k 12", 2, "quorvane: --k takes a K-index of 0 to 9, not \"12\""},
        {"FILE --colour", 2, "quorvane: unknown option --colour"},
        {"FILE FILE", 2, "quorvane: only one file of spots can be given"},
        {"FILE --epoch 2026.5", 2, "quorvane: --epoch is for --placed"},
        {"FILE --placed --epoch 1990", 2, "quorvane: --epoch 1990 lies outside the span of the field model WMM2025, 2025.0 to 2030.0"},
        {"no-such-file.txt", 1, "quorvane: no-such-file.txt: no such file"},
        {". ", 1, "quorvane: . is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string arguments = c.arguments;
        // Replaces every FILE in the arguments with the quoted fixture path, so "FILE FILE" gives
        // the same file twice.
        for (std::size_t at; (at = arguments.find("FILE")) != std::string::npos;) arguments.replace(at, 4, file);
        const testsupport::ProcessOutcome run = spotsRun(arguments, ProgramRun::Capture::Errors);
        EXPECT_EQ(run.status, c.status);
        // Compares the text before the first newline only; with no newline, find gives npos and
        // the whole output is compared.
        EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.firstLine);
    }
}

TEST(SpotsCommand, ClosedStandardOutputReadsNothing) {
    // ">&-" closes standard output before the program starts; it must end with status 3, apart
    // from usage (2) and file (1) errors.
    const testsupport::ProcessOutcome run = spotsRun(shellQuoted(fixtures + "opening.txt") + " >&-", ProgramRun::Capture::Output);
    EXPECT_EQ(run.status, 3);
}

}  // namespace

// --placed: each spot as the scatter that carried it. The CSV as Python reads
// it: the AU region's points within the model's tolerance of the reflection
// condition, the FAI marks, the Es midpoint with its MUF, the tropo spot's
// two ends (the values themselves are checked in tests/spotgeo).
// GeoJSON and KML as ogrinfo reads them.
TEST(SpotsCommand, PlacedGeometryIsWrittenAndReadBack) {
    const auto dir = testsupport::makeTempDir("spots-placed");
    ProgramRun run;
    run.dir = dir;
    // --epoch is accepted only with --placed, and 2026.95 lies inside the model's span of 2025.0
    // to 2030.0 that the usage test names.
    run.arguments = "spots " + shellQuoted(fixtures + "placed.txt") + " --placed --epoch 2026.95 --k 7 --format csv > placed.csv";
    run.capture = ProgramRun::Capture::Output;
    ASSERT_EQ(testsupport::runProgram(run).status, 0);
    // Rows are grouped by their "point" column: the aurora rows must be more than five, each with
    // a value within 0.5 and all from one dx; the fai rows must all have class FAI; the "line"
    // rows must be two; and the first es row's value must be above zero.
    const testsupport::ProcessOutcome read = testsupport::runShellCommand(
        "python3 -c 'import csv,sys,math\n"
        "rows=list(csv.DictReader(open(sys.argv[1], newline=\"\")))\n"
        "kinds={}\n"
        "for r in rows: kinds.setdefault(r[\"point\"],[]).append(r)\n"
        "print(\"au\", len(kinds[\"au\"])>5, all(abs(float(r[\"value\"]))<=0.5 for r in kinds[\"au\"]), set(r[\"dx\"] for r in kinds[\"au\"]))\n"
        "print(\"fai\", len(kinds[\"fai\"])>0, set(r[\"class\"] for r in kinds[\"fai\"]))\n"
        "es=kinds[\"es\"][0]\n"
        "print(\"line\", len(kinds[\"line\"]), kinds[\"line\"][0][\"dx\"])\n"
        "print(\"es\", es[\"dx\"], float(es[\"value\"])>0)' " +
        shellQuoted((dir / "placed.csv").string()));
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output,
              "au True True {'G4XYZ'}\n"
              "fai True {'FAI'}\n"
              "line 2 G4TRO\n"
              "es EA7KW True\n");
    // The CSV checks above run before this skip, so they still count where ogrinfo is not
    // installed.
    if (testsupport::runShellCommand("command -v ogrinfo >/dev/null").status != 0) GTEST_SKIP() << "needs ogrinfo (gdal-bin)";
    for (const char* format : {"geojson", "kml"}) {
        SCOPED_TRACE(format);
        const std::string file = std::string("placed.") + format;
        // Reuses the CSV run's folder and capture setting, so only the arguments change.
        run.arguments = "spots " + shellQuoted(fixtures + "placed.txt") + " --placed --epoch 2026.95 --k 7 --format " + format + " > " + file;
        ASSERT_EQ(testsupport::runProgram(run).status, 0);
        const testsupport::ProcessOutcome info =
            testsupport::runShellCommand("ogrinfo -ro -al " + shellQuoted((dir / file).string()) + " 2>&1");
        ASSERT_EQ(info.status, 0) << info.output;
        // Four features, where the CSV held a row for each point; the geometry names below show
        // that points, groups of points and lines are all present.
        EXPECT_NE(info.output.find("Feature Count: 4"), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("MULTIPOINT"), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("POINT ("), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("LINESTRING"), std::string::npos) << info.output;
        // The feature kinds arrive as attributes named "au-region" and "es-midpoint".
        EXPECT_NE(info.output.find("= au-region"), std::string::npos) << info.output;
        EXPECT_NE(info.output.find("= es-midpoint"), std::string::npos) << info.output;
    }
}
