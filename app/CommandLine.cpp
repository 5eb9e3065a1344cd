#include "app/CommandLine.h"

#include <cctype>
#include <cstdlib>

#include "base/Files.h"
#include "kernel/Alerts.h"
#include "scatter/FieldModel.h"

namespace app {

namespace {

bool takeField(Options& options, const std::string& text, std::string& error) {
    return takeFieldModel(options.field, text, error);
}

bool takeEpoch(Options& options, const std::string& text, std::string& error) {
    return takeFieldEpoch(options.field, text, error);
}

bool takeShade(Options& options, const std::string&, std::string&) {
    options.field.lossShading = true;
    return true;
}

bool takeClockStep(Options& options, const std::string& text, std::string& error) {
    char* end = nullptr;
    const double step = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(step >= 0 && step < 86400)) {
        error = "--clock-step needs a number of seconds";
        return false;
    }
    options.clockStep = static_cast<float>(step);
    return true;
}

bool takeScale(Options& options, const std::string& mode, std::string& error) {
    if (mode == "integer") options.scale = ScaleChoice::Integer;
    else if (mode == "sharp") options.scale = ScaleChoice::Sharp;
    else error = "--scale needs sharp or integer";
    return error.empty();
}

bool takeRotator(Options& options, const std::string& text, std::string& error) {
    if (!rotator::parseRequest(text, options.rotatorRequest, error)) return false;
    options.rotatorGiven = true;
    return true;
}

bool takeRotatorOffset(Options& options, const std::string& text, std::string& error) {
    const std::optional<float> offset = parseRotatorOffset(text);
    if (!offset) {
        error = "--rotator-offset takes degrees from -360 to 360";
        return false;
    }
    options.rotatorOffset = *offset;
    options.rotatorOffsetGiven = true;
    return true;
}

bool takeDownloadTime(Options& options, const std::string& text, std::string& error) {
    char* end = nullptr;
    const long seconds = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || seconds < 1 || seconds > 600) {
        error = "--download-time takes whole seconds from 1 to 600";
        return false;
    }
    options.downloadSeconds = seconds;
    return true;
}

bool takeAlertKm(Options& options, const std::string& text, std::string& error) {
    float km = 0;
    if (!kernel::parseAlertKm(text, km, error)) {
        error = "--" + error;
        return false;
    }
    options.alertKm = km;
    return true;
}

bool takeAlertKp(Options& options, const std::string& text, std::string& error) {
    float level = 0;
    if (!kernel::parseAlertKp(text, level, error)) {
        error = "--" + error;
        return false;
    }
    options.alertKp = level;
    return true;
}

bool takeSpotAge(Options& options, const std::string& text, std::string& error) {
    char* end = nullptr;
    const long minutes = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || minutes < 1 || minutes > kernel::longestSpotAgeMinutes) {
        error = "--spot-age takes whole minutes from 1 to " + std::to_string(kernel::longestSpotAgeMinutes);
        return false;
    }
    options.spotAgeMinutes = static_cast<int>(minutes);
    return true;
}

bool takeNow(Options& options, const std::string& text, std::string& error) {
    options.now = spaceweather::parseTimeTag(text);
    if (!options.now)
        error = "--now takes a UTC time such as 2026-05-27T21:00, not \"" + base::printableExcerpt(text) + "\"";
    return options.now.has_value();
}

bool takeAt(Options& options, const std::string& text, std::string& error) {
    options.at = spaceweather::parseTimeTag(text);
    if (!options.at)
        error = "--at takes a UTC time such as 2026-05-28T03:00, not \"" + base::printableExcerpt(text) + "\"";
    return options.at.has_value();
}

// An option that only keeps its text (checked later, or a name).
template <std::string Options::*Member>
bool keep(Options& options, const std::string& text, std::string&) {
    options.*Member = text;
    return true;
}

// An option without a value that sets a flag.
template <bool Options::*Member>
bool set(Options& options, const std::string&, std::string&) {
    options.*Member = true;
    return true;
}

// --azimuthal's grid square: 4 or 6 characters, the third and fourth digits
// (so that a map's name after it stays the map's).
bool looksLikeGridSquare(const std::string& text) {
    return (text.size() == 4 || text.size() == 6) && std::isdigit(static_cast<unsigned char>(text[2])) &&
           std::isdigit(static_cast<unsigned char>(text[3]));
}

bool takeAzimuthal(Options& options, const std::string& text, std::string&) {
    options.azimuthal = true;
    options.azimuthalCentre = text;
    return true;
}

const OptionSpec table[] = {
    {"--script", "FILE", "run without a window, input from the script FILE", keep<&Options::script>},
    {"--no-mouse", nullptr, "headless: start without a mouse (keyboard mode)", set<&Options::noMouse>},
    {"--exit-text", "FILE", "save the 25 text rows of the last screen to FILE", keep<&Options::exitText>},
    {"--exit-screenshot", "FILE", "save the last screen as a PNG picture", keep<&Options::exitScreenshot>},
    {"--clock-step", "SECONDS", "headless: advance the clock by SECONDS at every reading", takeClockStep, false},
    {"--field", "MODEL",
     "field model: exact (or wmm, WMM2025 anywhere on Earth)\n"
     "or table (the dip table); default table on maps it covers",
     takeField},
    {"--shade", nullptr, "F2 shades the expected echo loss (exact model), as G does", takeShade},
    {"--epoch", "YEAR", "epoch of the exact model, 2025.0 to 2030.0 (default today)", takeEpoch},
    {"--scale", "MODE",
     "window: sharp (sharp bilinear to any size, the default)\n"
     "or integer (whole factors only, nearest 4:3)",
     takeScale, false},
    {"--rotator", "MODEL[,PORT]",
     "turn the antenna through Hamlib: MODEL as rotctl -l lists\n"
     "(2 = a rotctld, default localhost:4533; 1 = the dummy),\n"
     "PORT a serial device or HOST:PORT",
     takeRotator},
    {"--rotator-offset", "DEG", "added to every bearing sent to the rotator (e.g. 180)", takeRotatorOffset},
    {"--kp", "URL|FILE",
     "K-index source (SWPC or GFZ feeds); shown on row 1 and\n"
     "offered by F4; a download is cached (see below)",
     keep<&Options::kpSource>},
    {"--aurora", "URL|FILE", "SWPC OVATION aurora nowcast; A shows the oval on the map", keep<&Options::auroraSource>},
    {"--kp-forecast", "URL|FILE",
     "NOAA's 3-day K-index forecast (either JSON shape or the\n"
     "text); [ and ] choose a three-hour slot of it",
     keep<&Options::kpForecastSource>},
    {"--at", "TIME",
     "start with the forecast's slot holding TIME (UTC,\n"
     "2026-05-28T03:00) chosen, as ] and [ choose it",
     takeAt},
    {"--cache", "DIR",
     "keep the last good K-index in DIR (a script keeps none\n"
     "without this or --state)",
     keep<&Options::cacheFolder>},
    {"--download-time", "SECONDS", "the whole time a download may take (default 30)", takeDownloadTime},
    {"--now", "TIME",
     "take TIME (UTC, 2026-05-27T21:00) as the present, for\n"
     "repeatable scripts with --kp or --aurora",
     takeNow},
    {"--spots", "FILE|-",
     "cluster or RBN lines (DX de ...) from FILE or standard\n"
     "input; their count by class on row 20",
     keep<&Options::spotFile>},
    {"--adif", "FILE", "the contacts of an ADIF log (.adi or .adx) as spots", keep<&Options::adifFile>},
    {"--cluster", "HOST:PORT",
     "a DX cluster or RBN node over telnet, followed in the\n"
     "background and reconnected when it drops (needs --call)",
     keep<&Options::cluster>},
    {"--call", "CALL", "the call sign the cluster is logged into with", keep<&Options::call>},
    {"--pskreporter", nullptr, "PSK Reporter's reports of the VHF bands over MQTT", set<&Options::pskReporter>},
    {"--pskreporter-broker", "HOST:PORT", "the MQTT broker of --pskreporter (default its own)", keep<&Options::pskBroker>},
    {"--alert-km", "KM",
     "alert (row 20, a beep, a desktop notice) for an AU or FAI\n"
     "spot within KM of your location (default 1000)",
     takeAlertKm},
    {"--alert-kp", "K", "alert when the K-index reaches K or falls below it again", takeAlertKp},
    {"--spot-age", "MIN", "minutes a spot stays on the spot layer (O) (default 30)", takeSpotAge},
    {"--frame", "N,S,W,E",
     "a map of this frame made from the world atlas (degrees,\n"
     "east positive; W > E crosses 180 degrees)",
     keep<&Options::frame>},
    {"--centre", "GRID", "a map around this grid square made from the atlas", keep<&Options::centre>, true,
     "--center"},
    {"--span", "DEGREES", "with --centre: the frame's width, 2 to 360 (default 40)", keep<&Options::span>},
    {"--region", "NAME", "a named region made from the atlas (also as MAP)", keep<&Options::region>},
    {"--azimuthal", "[GRID]",
     "start in the azimuthal view about GRID (default your\n"
     "location, F7); V switches between it and the map",
     takeAzimuthal, true, nullptr, looksLikeGridSquare},
    {"--radius", "KM", "with --azimuthal: the view's radius, 500 to 20000 km (default 5000)",
     keep<&Options::radius>},
    {"--in-pictures", nullptr,
     "work in the Pictures folder (home when none) and name\n"
     "saved pictures by their full path (the menu entry's way)",
     set<&Options::inPictures>},
    {"--fresh", nullptr, "start without the remembered settings (see below)", set<&Options::fresh>},
    {"--state", nullptr, "script: read and write the remembered settings too", set<&Options::useState>},
    {"--help", nullptr, "show this help and end", set<&Options::help>},
    {"--version", nullptr, "show the version and end", set<&Options::version>},
};

const OptionSpec* optionNamed(const std::string& name) {
    for (const OptionSpec& option : table) {
        if (name == option.name || (option.alias != nullptr && name == option.alias)) return &option;
    }
    return nullptr;
}

}  // namespace

std::span<const OptionSpec> programOptions() { return table; }

bool takeFieldModel(kernel::FieldRequest& field, const std::string& text, std::string& error) {
    if (text == "exact" || text == "wmm") {
        field.kind = scatter::FieldModelKind::Exact;
    } else if (text == "table") {
        field.kind = scatter::FieldModelKind::Table;
    } else {
        error = "--field takes exact (or wmm) or table, not \"" + base::printableExcerpt(text) + "\"";
        return false;
    }
    field.kindGiven = true;
    return true;
}

bool takeFieldEpoch(kernel::FieldRequest& field, const std::string& text, std::string& error) {
    if (!scatter::parseEpoch(text, field.epoch, error)) return false;
    field.epochGiven = true;
    return true;
}

std::optional<float> parseRotatorOffset(const std::string& text) {
    char* end = nullptr;
    const double offset = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(offset >= -360 && offset <= 360)) return std::nullopt;
    return static_cast<float>(offset);
}

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    bool haveMap = false;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        const OptionSpec* option = optionNamed(arg);
        if (option == nullptr) {
            if (arg.size() > 1 && arg[0] == '-') {
                error = "unknown option " + base::printableExcerpt(arg);
                return false;
            }
            if (haveMap) {
                error = "only one map name can be given";
                return false;
            }
            options.mapName = arg;
            haveMap = true;
            continue;
        }
        std::string value;
        if (option->looksLikeValue != nullptr) {
            if (k + 1 < argc && option->looksLikeValue(argv[k + 1])) value = argv[++k];
        } else if (option->valueName != nullptr) {
            if (k + 1 >= argc) {
                error = base::printableExcerpt(arg) + " needs a value";
                return false;
            }
            value = argv[++k];
            // An empty name would count as none given: the run would go on
            // as if the option were not there.
            if (value.empty()) {
                error = base::printableExcerpt(arg) + " needs a value that is not empty";
                return false;
            }
        }
        if (!option->take(options, value, error)) {
            options.badValue = option->refusalAlone;
            return false;
        }
    }
    return true;
}

}  // namespace app
