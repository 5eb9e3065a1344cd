// dipgen: writes the magnetic dip table "magdipv2.dat" from the World
// Magnetic Model coefficients. See tools/README.md.
#include <cstdio>
#include <string>
#include <vector>

#include "common/AtomicFile.h"
#include "dipgen/DipGrid.h"
#include "dipgen/Wmm.h"

namespace {

const char* const usage =
    "usage: dipgen --coefficients WMM.json --output magdipv2.dat [--epoch YEAR] [--altitude KM]\n"
    "       dipgen --coefficients WMM.json --point LATITUDE LONGITUDE [--epoch YEAR] [--altitude KM]\n"
    "\n"
    "Evaluates the World Magnetic Model (coefficients as JSON: main_field_coeff_g/h,\n"
    "secular_var_coeff_g/h, n_max, epoch) and writes the dip table: 56 rows from\n"
    "10 N to 65 N of 81 values from 55 W to 135 W, each the inclination in 1/300\n"
    "degree, rounded to nearest, as a signed 16-bit little-endian integer.\n"
    "Positions are geodetic (WGS-84); the altitude is above the ellipsoid.\n"
    "\n"
    "  --epoch YEAR      decimal year, within the model's five years (default 2026.0)\n"
    "  --altitude KM     height of the scattering layer, -1 to 850 km (default 110)\n"
    "  --point LAT LON   print the field at one point (degrees, east positive) instead\n";

// Returns 1 so that callers can end main with `return fail(...)`.
int fail(const std::string& message) {
    std::fprintf(stderr, "dipgen: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0], the program name, is left out.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string coefficientPath, outputPath;
    dipgen::DipGridOptions options;
    bool pointWanted = false;
    double pointLatitude = 0, pointLongitude = 0;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        // value() takes the next argument and moves k past it, so the loop never reads it again as
        // an option; with no argument left, it returns false and k is unchanged.
        auto value = [&](std::string& out) {
            if (k + 1 >= args.size()) return false;
            out = args[++k];
            return true;
        };
        std::string text;
        // Help ends the run at once with status 0, and arguments after it are not read.
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == "--coefficients") {
            if (!value(coefficientPath)) return fail("--coefficients needs a file name");
        } else if (a == "--output" || a == "-o") {
            if (!value(outputPath)) return fail("--output needs a file name");
        } else if (a == "--epoch") {
            if (!value(text) || !toolio::parseDouble(text, options.epoch))
                return fail("--epoch needs a decimal year such as 2026.0");
        } else if (a == "--altitude") {
            if (!value(text) || !toolio::parseDouble(text, options.heightKm))
                return fail("--altitude needs a height in km such as 110");
        } else if (a == "--point") {
            std::string lat, lon;
            // value() does not look at the text, so a negative longitude such as -71.3 is taken as
            // a value, not as an option.
            if (!value(lat) || !value(lon) || !toolio::parseDouble(lat, pointLatitude) ||
                !toolio::parseDouble(lon, pointLongitude))
                return fail("--point needs a latitude and a longitude in degrees");
            // The poles themselves are refused; longitude may be given either as -180..180 or as
            // 0..360.
            if (pointLatitude <= -90 || pointLatitude >= 90 || pointLongitude < -180 || pointLongitude > 360)
                return fail("--point: latitude must lie strictly between -90 and 90, longitude within -180..360");
            pointWanted = true;
        } else {
            std::fputs(usage, stderr);
            return fail("unknown argument \"" + a + "\"");
        }
    }
    // The required options are checked only after the loop, so options may come in any order.
    if (coefficientPath.empty()) return fail("no --coefficients file given (try --help)");
    // --point alone needs no output; with both, the point is printed and the table written.
    if (outputPath.empty() && !pointWanted) return fail("no --output file given (try --help)");

    std::string error, text;
    dipgen::WmmModel model;
    // The order matters: checkOptions needs the model's validity years, so the file is read and
    // parsed first.
    if (!toolio::readTextFile(coefficientPath, text, error)) return fail(error);
    if (!dipgen::parseWmmJson(text, model, error)) return fail(coefficientPath + ": " + error);
    const std::string problem = dipgen::checkOptions(model, options);
    if (!problem.empty()) return fail(problem);

    if (pointWanted) {
        // Unlike the table, --point takes longitude east positive, and it is passed on unchanged.
        const auto f = dipgen::evaluateField(model, pointLatitude, pointLongitude, options.heightKm, options.epoch);
        std::printf("X %.1f Y %.1f Z %.1f H %.1f F %.1f I %.4f D %.4f\n", f.north, f.east, f.down, f.horizontal,
                    f.total, f.inclinationDeg, f.declinationDeg);
        if (outputPath.empty()) return 0;
    }

    // 56 x 81 = 4536 values, 9072 bytes.
    const auto bytes = dipgen::encodeDipGrid(dipgen::computeDipGrid(model, options));
    // If writing fails, an existing table at outputPath stays as it was.
    if (!toolio::writeFileAtomically(outputPath, bytes, error)) return fail(error);
    return 0;
}
