// The command line of the program with a screen (a window, or a script run
// headless): one table of its options, read by the parser, by `--help` and
// checked against the manual page and README (tests/app).
#pragma once

#include <optional>
#include <span>
#include <string>

#include "kernel/Program.h"
#include "rotator/Rotator.h"
#include "spaceweather/Time.h"

namespace app {

enum class ScaleChoice { Sharp, Integer };

// What the command line asked for.
struct Options {
    std::string script;
    bool noMouse = false;
    std::string exitText;
    std::string exitScreenshot;
    float clockStep = 0;
    ScaleChoice scale = ScaleChoice::Sharp;  // the window's scaling (--scale)
    std::string mapName;
    bool help = false;
    bool version = false;
    bool inPictures = false;
    kernel::FieldRequest field;
    bool rotatorGiven = false;
    rotator::Request rotatorRequest;  // --rotator MODEL[,PORT]
    float rotatorOffset = 0;          // --rotator-offset DEGREES
    bool rotatorOffsetGiven = false;
    // A map made from the world atlas: --frame, --centre [--span], --region.
    std::string frame, centre, span, region;
    bool badValue = false;  // a bad value: one line, no usage
    std::string kpSource;      // --kp URL|FILE
    std::string auroraSource;  // --aurora URL|FILE
    std::string kpForecastSource;  // --kp-forecast URL|FILE
    std::optional<spaceweather::UnixSeconds> at;  // --at TIME
    std::optional<spaceweather::UnixSeconds> now;  // --now TIME
    long downloadSeconds = 30;                     // --download-time SECONDS
    bool fresh = false;      // --fresh: start without the remembered settings
    bool useState = false;   // --state: a script run reads and writes them too
    std::string cacheFolder;  // --cache DIR: where the last good K-index is kept
    std::string spotFile;     // --spots FILE|-: cluster lines
    std::string adifFile;     // --adif FILE: an ADIF log
    std::string cluster;      // --cluster HOST:PORT
    std::string call;         // --call CALL: the cluster's login
    bool pskReporter = false; // --pskreporter
    std::string pskBroker;    // --pskreporter-broker HOST:PORT
    std::optional<float> alertKm;  // --alert-km KM: the distance of a spot's alert
    std::optional<float> alertKp;  // --alert-kp K: the K-index level of an alert
    int spotAgeMinutes = kernel::defaultSpotAgeMinutes;  // --spot-age MIN: the spot layer's window
    // --azimuthal [GRID] [--radius KM]: start in the azimuthal view, about
    // GRID or the user's remembered location.
    bool azimuthal = false;
    std::string azimuthalCentre, radius;
};

// One option of the command line.
struct OptionSpec {
    const char* name = "";              // "--script"
    const char* valueName = nullptr;    // "FILE"; none when it takes no value
    // Its text in --help; each '\n' starts a line of its own under the first.
    const char* help = "";
    // Takes the value (empty for an option without one) into `options`;
    // false with `error` set when the value is not one it takes.
    bool (*take)(Options& options, const std::string& value, std::string& error) = nullptr;
    // A refused value is said in one line; otherwise the usage follows it.
    bool refusalAlone = true;
    const char* alias = nullptr;  // another spelling it is also known by
    // The value may be left out (valueName then reads "[NAME]"): the next
    // argument is taken for it when it looks like one (looksLikeValue).
    bool (*looksLikeValue)(const std::string& argument) = nullptr;
};

// In the order of --help.
std::span<const OptionSpec> programOptions();

// Reads argv[1..] into `options`; false with `error` set (options.badValue
// says whether the usage should follow it).
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

// --field and --epoch into `field` (also the command-line mode's); false
// with `error` set for a value they do not take.
bool takeFieldModel(kernel::FieldRequest& field, const std::string& text, std::string& error);
bool takeFieldEpoch(kernel::FieldRequest& field, const std::string& text, std::string& error);

// --rotator-offset's degrees, -360 to 360 (also the settings file's).
std::optional<float> parseRotatorOffset(const std::string& text);

}  // namespace app
