// Quorvane: the map program for VHF ionospheric scatter (FAI and AU).
//
//   quorvane [MAP]                       in a window, on MAP.esp (default map.esp)
//   quorvane --script FILE [MAP]         headless, input from a script
// The options are one table, app/CommandLine.cpp.
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/Compute.h"
#include "app/SpotsCommand.h"
#include "app/Help.h"
#include "app/MapChoice.h"
#include "app/PageSpots.h"
#include "base/Files.h"
#include "base/Folders.h"
#include "base/StandardDescriptors.h"
#include "display/Png.h"
#include "platform/headless/ScriptPlatform.h"
#ifdef __EMSCRIPTEN__
#include "app/PageTables.h"
#include "platform/web/WebPlatform.h"
#else
#include "platform/sdl/SdlPlatform.h"
#endif
#include "kernel/DataFiles.h"
#include "kernel/Program.h"
#include "app/StartUp.h"
#include "app/StandardDescriptorsFirst.h"
#include "rotator/Rotator.h"
#include "app/SkyFeed.h"
#include "app/SpotFeed.h"
#include "app/SavedState.h"
#include "map/Frames.h"
#include "map/MapFile.h"

namespace {

constexpr int exitUsage = 2;
constexpr int exitOutputLost = 3;
constexpr const char* demoScript = "demo.qvs";
constexpr const char* demoPicture = "quorvane-demo.png";
// Under the two lines of a data-file message (rows 21 and 22).
constexpr int closeHintRow = 23;

#ifndef QUORVANE_VERSION
#define QUORVANE_VERSION "unknown"
#endif
const char* const usage = app::usageLine;

using app::Options;
using app::ScaleChoice;

// Turns --frame, --centre, --span, --region and a region's name into the
// map request (app/MapChoice.h).
bool resolveMap(Options& options, kernel::MapRequest& request, std::string& error) {
    app::MapChoice choice{options.mapName, options.frame, options.centre, options.span, options.region};
    const bool resolved = app::resolveMapChoice(choice, request, error);
    options.mapName = choice.mapName;
    return resolved;
}

// Saves the last screen, whatever ended the run. False when something could not be written.
bool saveExitScreen(const display::Screen& screen, const Options& options) {
    bool ok = true;
    std::string error;
    if (!options.exitText.empty() && !display::writeScreenText(screen, options.exitText, error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        ok = false;
    }
    if (!options.exitScreenshot.empty() && !display::writeScreenPng(screen, options.exitScreenshot, error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        ok = false;
    }
    return ok;
}

void setRotator(kernel::Program& program, const Options& options) {
    program.rotator.configured = options.rotatorGiven;
    program.rotator.request = options.rotatorRequest;
    program.rotator.azimuthOffset = options.rotatorOffset;
}

// The window's rotator: the command line's, else the settings file's; a bad
// setting is warned about in one line and left out.
void setRotator(kernel::Program& program, Options options, const spaceweather::SkySettings& settings) {
    if (!options.rotatorGiven && !settings.rotator.empty()) {
        std::string error;
        if (rotator::parseRequest(settings.rotator, options.rotatorRequest, error)) {
            options.rotatorGiven = true;
        } else {
            std::fprintf(stderr, "quorvane: settings file: %s; no rotator\n", error.c_str());
        }
    }
    if (!options.rotatorOffsetGiven && !settings.rotatorOffset.empty()) {
        if (const std::optional<float> offset = app::parseRotatorOffset(settings.rotatorOffset)) {
            options.rotatorOffset = *offset;
        } else {
            std::fprintf(stderr, "quorvane: settings file: rotator-offset takes degrees from -360 to 360\n");
        }
    }
    setRotator(program, options);
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The sources of the run: a script run takes only its command line's, a
// window also the settings file's (the command line wins). The cache of the
// last good K-index: --cache's folder, else the user's, which a script run
// (`readSettings` false) takes only with --state: a script shows the same
// screens every time and leaves the user's cache alone.
app::SkyOptions skyOptions(const Options& options, bool readSettings) {
    app::SkyOptions sky;
    if (readSettings) {
        std::vector<std::string> warnings;
        sky.settings = app::readSettingsFile(app::settingsFilePath(base::environmentOfThisProcess()), warnings);
        for (const std::string& warning : warnings) std::fprintf(stderr, "quorvane: %s\n", warning.c_str());
    }
    if (!options.kpSource.empty()) sky.settings.kpSource = options.kpSource;
    if (!options.auroraSource.empty()) sky.settings.auroraSource = options.auroraSource;
    if (!options.kpForecastSource.empty()) sky.settings.kpForecastSource = options.kpForecastSource;
    sky.now = options.now;
    sky.at = options.at;
    sky.downloadSeconds = options.downloadSeconds;
    if (!options.cacheFolder.empty())
        sky.cacheFolder = options.cacheFolder;
    else if (readSettings || options.useState)
        sky.cacheFolder = app::cacheFolderPath(environmentValue("XDG_CACHE_HOME"), environmentValue("HOME"));
    return sky;
}

// The alerts of the run: the command line's, a window's also the settings
// file's (the command line wins; a bad value there is said and skipped).
kernel::AlertSettings alertSettings(const Options& options, const spaceweather::SkySettings* settings) {
    kernel::AlertSettings alerts;
    if (settings != nullptr) {
        std::string error;
        float value = 0;
        if (!settings->alertKm.empty()) {
            if (kernel::parseAlertKm(settings->alertKm, value, error)) alerts.distanceKm = value;
            else std::fprintf(stderr, "quorvane: settings file: %s\n", error.c_str());
        }
        if (!settings->alertKp.empty()) {
            if (kernel::parseAlertKp(settings->alertKp, value, error)) alerts.kpLevel = value;
            else std::fprintf(stderr, "quorvane: settings file: %s\n", error.c_str());
        }
    }
    if (options.alertKm) alerts.distanceKm = *options.alertKm;
    if (options.alertKp) alerts.kpLevel = *options.alertKp;
    return alerts;
}

// The remembered settings of a run (app/SavedState.h): a window's always, a
// script's only with --state; --fresh starts without them but still keeps
// the settings of its end.
struct Remembering {
    bool on = false;
    std::string path;
    std::optional<base::SavedSettings> loaded;  // what the file held; none with --fresh
    app::MapChoice map;                         // the map of this run, as it is to be remembered
    bool mapFromState = false;
};

Remembering startRemembering(const Options& options, bool scriptRun) {
    Remembering remembering;
#ifdef __EMSCRIPTEN__
    // The page keeps no files from one visit to the next.
    if (!scriptRun) return remembering;
#endif
    remembering.on = !scriptRun || options.useState;
    if (!remembering.on) return remembering;
    remembering.path = app::stateFilePath(environmentValue("XDG_STATE_HOME"), environmentValue("HOME"));
    if (options.fresh) return remembering;
    std::string warning;
    remembering.loaded = app::readStateFile(remembering.path, warning);
    if (!warning.empty()) std::fprintf(stderr, "quorvane: %s\n", warning.c_str());
    return remembering;
}

bool mapNamed(const Options& options) {
    return !options.mapName.empty() || !options.frame.empty() || !options.centre.empty() || !options.span.empty() ||
           !options.region.empty();
}

// The map of the command line as it is to be remembered: a path made absolute.
app::MapChoice choiceToRemember(const Options& options) {
    app::MapChoice choice{options.mapName, options.frame, options.centre, options.span, options.region};
    if (choice.mapName.find('/') != std::string::npos) {
        std::error_code absoluteError;
        const std::filesystem::path path = std::filesystem::absolute(choice.mapName, absoluteError);
        if (!absoluteError) choice.mapName = path.string();
    }
    return choice;
}

// Without a map on the command line, the remembered one, when it can be
// shown; else one line and the default map.
void takeRememberedMap(Remembering& remembering, Options& options, kernel::MapRequest& request) {
    if (!remembering.loaded || mapNamed(options)) return;
    const base::SavedSettings& saved = *remembering.loaded;
    app::MapChoice choice{saved.map, saved.frame, saved.centre, saved.span, saved.region};
    if (choice.mapName.empty() && choice.frame.empty() && choice.centre.empty() && choice.region.empty()) return;
    const app::MapChoice asSaved = choice;
    kernel::MapRequest remembered;
    std::string error;
    bool usable = true;
    // A map file's name: found, or a region's name (never one with a folder).
    if (choice.frame.empty() && choice.centre.empty() && choice.region.empty() &&
        kernel::findDataFile(base::dataFolders(base::environmentOfThisProcess()),
                             map::mapFileNameFor(choice.mapName)).empty() &&
        (choice.mapName.find('/') != std::string::npos || map::findRegion(choice.mapName) == nullptr)) {
        usable = false;
        error = map::mapFileNameFor(choice.mapName) + " is not found";
    }
    if (usable) usable = app::resolveMapChoice(choice, remembered, error);
    if (!usable) {
        std::fprintf(stderr, "quorvane: the remembered map cannot be shown (%s); the default map instead\n",
                     base::printableExcerpt(error, 200).c_str());
        return;
    }
    options.mapName = choice.mapName;
    remembered.azimuthal = request.azimuthal;
    request = remembered;
    remembering.map = asSaved;
    remembering.mapFromState = true;
}

// Keeps the settings of the run's end (a normal end only: a run that a
// data file ended keeps what it had, without a remembered map that failed).
void keepSettings(const Remembering& remembering, const kernel::Program& program, int status,
                  const platform::Platform* window) {
    // Without a home (neither HOME nor XDG_STATE_HOME) there is nowhere to keep them.
    if (!remembering.on || remembering.path.empty()) return;
    base::SavedSettings settings = remembering.loaded.value_or(base::SavedSettings{});
    if (status != 0) {
        if (!remembering.mapFromState) return;
        settings.map.clear();
        settings.frame.clear();
        settings.centre.clear();
        settings.span.clear();
        settings.region.clear();
    } else {
        settings = app::settingsToRemember(program, settings);
        settings.map = remembering.map.mapName;
        settings.frame = remembering.map.frame;
        settings.centre = remembering.map.centre;
        settings.span = remembering.map.span;
        settings.region = remembering.map.region;
        const std::optional<platform::WindowSize> size = window ? window->windowedSize() : std::nullopt;
        if (size) {
            settings.windowWidth = size->width;
            settings.windowHeight = size->height;
        }
    }
    std::string error;
    if (!app::writeStateFile(remembering.path, settings, error)) std::fprintf(stderr, "quorvane: %s\n", error.c_str());
}

int runHeadless(const Options& options, const kernel::MapRequest& mapRequest, Remembering remembering = {}) {
    const platform::ScriptParseResult parsed = platform::loadScript(options.script);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "quorvane: %s\n", parsed.error.c_str());
        return exitUsage;
    }
    platform::ScriptOptions scriptOptions;
    scriptOptions.mousePresent = !options.noMouse;
    scriptOptions.clockStepSeconds = options.clockStep;
    platform::ScriptPlatform io(parsed.commands, scriptOptions);
    io.mapArgument = options.mapName;
    io.dataFolders = base::dataFolders(base::environmentOfThisProcess());
    io.fullPicturePaths = options.inPictures;
    kernel::Program program(io, options.field);
    setRotator(program, options);
    program.mapRequest = mapRequest;
    program.remembered = remembering.loaded;
    program.alerts.settings = alertSettings(options, nullptr);
    // Read before the first script command is taken: the same screens every run.
    app::startSky(program, skyOptions(options, false), true);
    const app::SpotSources sources = app::spotSourcesOf(options, nullptr);
    std::string spotError;
    if (!app::checkSpotSources(sources, spotError)) {
        std::fprintf(stderr, "quorvane: %s\n", spotError.c_str());
        return exitUsage;
    }
    const std::unique_ptr<app::SpotFeed> spotFeed = app::startSpots(program, sources, true);
    program.spotLayer.ageMinutes = options.spotAgeMinutes;
    // A script places the spots as it goes: the same screens every run.
    program.spotLayer.waitForPlacing = true;
    int status = app::runProgram(program);
    keepSettings(remembering, program, status, nullptr);
    // Without a window the message of a missing or invalid data file is
    // also said where a script's user sees it.
    if (!program.state.dataFileMessage.empty())
        std::fprintf(stderr, "quorvane: %s\n", base::printableExcerpt(program.state.dataFileMessage, 200).c_str());
    for (const std::string& failure : io.writeFailures()) std::fprintf(stderr, "quorvane: %s\n", failure.c_str());
    // A picture F6 could not save counts as a lost output, unless a later F6 saved one.
    const std::string& pictureFailure = program.state.pictureSaveFailure;
    if (!pictureFailure.empty()) std::fprintf(stderr, "quorvane: %s\n", pictureFailure.c_str());
    // So does an export that wrote nothing, unless a later export succeeded.
    const std::string& exportFailure = program.state.exportFailure;
    if (!exportFailure.empty()) std::fprintf(stderr, "quorvane: %s\n", exportFailure.c_str());
    // And a map savemap did not save (a name refused, a file it would replace).
    const std::string& mapFailure = program.state.mapSaveFailure;
    if (!mapFailure.empty()) std::fprintf(stderr, "quorvane: %s\n", mapFailure.c_str());
    if (!saveExitScreen(io.screen, options) || !io.writeFailures().empty() || !pictureFailure.empty() ||
        !exportFailure.empty() || !mapFailure.empty()) {
        if (status == 0) status = exitOutputLost;
    }
    return status;
}

// The menu entry starts the program in the Pictures folder; pictures land
// there. A script named on the command line is still read from where it was
// named.
void workInPictures(Options& options) {
    if (!options.script.empty()) {
        // A current folder that was deleted has no absolute name: the
        // script is then read by the name given.
        std::error_code absoluteError;
        const std::filesystem::path script = std::filesystem::absolute(options.script, absoluteError);
        if (!absoluteError) options.script = script.string();
    }
    const std::string folder = base::picturesFolder(base::environmentOfThisProcess());
    std::error_code changeError;
    if (!folder.empty()) std::filesystem::current_path(folder, changeError);
    if (changeError) std::fprintf(stderr, "quorvane: cannot work in %s\n", base::printableExcerpt(folder, 200).c_str());
}

// The window (the page in the browser), at the remembered size; none with
// the reason in `whyNot`.
std::unique_ptr<platform::Platform> openFrontEnd(const Options& options, const Remembering& remembering,
                                                 std::string& whyNot) {
#ifdef __EMSCRIPTEN__
    (void)options;
    (void)remembering;
    return platform::web::openPage(whyNot, app::exportFileExtensions());
#else
    const platform::sdl::ScaleMode scale = options.scale == ScaleChoice::Integer
                                               ? platform::sdl::ScaleMode::Integer
                                               : platform::sdl::ScaleMode::SharpBilinear;
    const base::SavedSettings& saved = remembering.loaded ? *remembering.loaded : base::SavedSettings{};
    return platform::sdl::openWindow(whyNot, scale, saved.windowWidth.value_or(0), saved.windowHeight.value_or(0));
#endif
}

// Without a window: the bundled demo script headless, naming the picture it
// wrote. The demo remembers nothing.
int runDemoInstead(Options options, const kernel::MapRequest& mapRequest, const std::string& whyNot) {
    std::fprintf(stderr, "quorvane: %s; running the demo script %s headless instead.\n", whyNot.c_str(), demoScript);
    options.script = kernel::findDataFile(base::dataFolders(base::environmentOfThisProcess()), demoScript);
    if (options.script.empty()) options.script = demoScript;  // reported as a script that cannot be read
    const int status = runHeadless(options, mapRequest);
    if (status == 0) {
        std::error_code absoluteError;
        const std::filesystem::path picture = std::filesystem::absolute(demoPicture, absoluteError);
        std::fprintf(stderr, "quorvane: demo picture written to %s\n",
                     base::printableExcerpt(absoluteError ? std::string(demoPicture) : picture.string(), 200).c_str());
    }
    return status;
}

// A missing or invalid data file ended a window run: the terminal that
// started it gets the same lines, uncut, and the window would close before
// the message could be read, so it stays until a key, a click or closing.
void holdDataFileMessage(platform::Platform& window, const kernel::ProgramState& state) {
    if (!state.dataFileReport.empty()) {
        for (const std::string& line : state.dataFileReport)
            std::fprintf(stderr, "quorvane: %s\n", base::printableExcerpt(line, 2000).c_str());
    } else if (!state.dataFileMessage.empty()) {
        std::fprintf(stderr, "quorvane: %s\n", base::printableExcerpt(state.dataFileMessage, 200).c_str());
    }
    // Below the last line of the message (the searched folders may reach
    // row 23), never over it.
    int hintRow = closeHintRow;
    for (int row = display::textRows; row >= 1; --row) {
        if (display::textRow(window.screen, row).find_first_not_of(' ') != std::string::npos) {
            hintRow = std::max(closeHintRow, std::min(row + 1, display::textRows));
            break;
        }
    }
    display::setTextPosition(window.screen, hintRow, 1);
    display::setTextColor(window.screen, display::textColour, display::backgroundColour);
    display::printText(window.screen, "Press any key to close.");
    for (;;) {
        window.pump();
        const platform::InputQueue& input = window.input;
        if (!input.keys.empty() || !input.functionKeys.empty() || input.quitRequested) break;
        if (window.mouseState().left || window.mouseState().right) break;
        if (!window.waitForInput()) break;
    }
}

int runWindow(platform::Platform& window, Options& options, kernel::MapRequest& mapRequest, Remembering& remembering) {
    takeRememberedMap(remembering, options, mapRequest);
    window.mapArgument = options.mapName;
    window.dataFolders = base::dataFolders(base::environmentOfThisProcess());
    window.fullPicturePaths = options.inPictures;
    window.asksBeforeQuit = true;
    window.asksBeforeReplacing = true;
    kernel::Program program(window, options.field);
    program.remembered = remembering.loaded;
    const app::SkyOptions sky = skyOptions(options, true);
    setRotator(program, options, sky.settings);
    program.alerts.settings = alertSettings(options, &sky.settings);
    program.mapRequest = mapRequest;
    // Downloads run in the background; the window never waits for them.
    const std::unique_ptr<app::SkyFeed> feed = app::startSky(program, sky, false);
    const app::SpotSources sources = app::spotSourcesOf(options, &sky.settings);
    std::string spotError;
    std::unique_ptr<app::SpotFeed> spotFeed;
    if (app::checkSpotSources(sources, spotError)) spotFeed = app::startSpots(program, sources, false);
    else std::fprintf(stderr, "quorvane: %s; no spots\n", spotError.c_str());
#ifdef __EMSCRIPTEN__
    // Spots pasted into the page, or a log given to it, go to this program.
    app::acceptPageSpots(&program);
#endif
    program.spotLayer.ageMinutes = options.spotAgeMinutes;
    const int status = app::runProgram(program);
#ifdef __EMSCRIPTEN__
    app::acceptPageSpots(nullptr);
#endif
    keepSettings(remembering, program, status, &window);
    if (status != 0) holdDataFileMessage(window, program.state);
    return saveExitScreen(window.screen, options) || status != 0 ? status : exitOutputLost;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit (ulimit -f) a write fails with EFBIG, reported
    // like a full disk, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader that leaves early (a FIFO, a pipe) makes a write fail with
    // EPIPE, reported like any failed output, instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
#ifndef __EMSCRIPTEN__
    if (const app::ComputeCommand* command = app::findComputeCommand(argc, argv)) return command->run(argc, argv);
#endif
    Options options;
    std::string error;
    if (!app::parseOptions(argc, argv, options, error)) {
        if (options.badValue) std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        else std::fprintf(stderr, "quorvane: %s\n%s\n", error.c_str(), usage);
        return exitUsage;
    }
    if (options.help) return app::printHelp();
    if (options.version) return app::printVersion(QUORVANE_VERSION);
    if (options.inPictures) workInPictures(options);
    Remembering remembering = startRemembering(options, !options.script.empty());
    remembering.map = choiceToRemember(options);
    kernel::MapRequest mapRequest;
    if (!resolveMap(options, mapRequest, error) ||
        !app::resolveAzimuthal(options.azimuthal, options.azimuthalCentre, options.radius, mapRequest, error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        return exitUsage;
    }
    if (!options.script.empty()) {
        takeRememberedMap(remembering, options, mapRequest);
        return runHeadless(options, mapRequest, remembering);
    }
    std::string whyNot;
    const std::unique_ptr<platform::Platform> window = openFrontEnd(options, remembering, whyNot);
    if (!window) return runDemoInstead(options, mapRequest, whyNot);
    return runWindow(*window, options, mapRequest, remembering);
}
