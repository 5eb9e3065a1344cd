#include "app/SkyFeed.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "base/Files.h"
#include "fetch/Fetch.h"
#include "spaceweather/KpForecast.h"
#include "ui/SkyView.h"
#include "ui/SpotView.h"

namespace app {

namespace {

constexpr const char* cacheFileName = "kp.cache";
constexpr std::size_t sourceMaxBytes = 8u << 20;

std::string shownSource(const std::string& source) { return base::printableExcerpt(source, 60); }

void writeCache(const SkyOptions& options, const std::string& source, const spaceweather::KpValue& value,
                spaceweather::UnixSeconds fetched, std::vector<std::string>& notices) {
    if (options.cacheFolder.empty()) return;
    std::error_code ignored;
    std::filesystem::create_directories(options.cacheFolder, ignored);
    const std::string text = spaceweather::formatKpCache({source, value, fetched});
    const std::string path = options.cacheFolder + "/" + cacheFileName;
    const int error = base::writeOutputFile(path, base::OnFailure::RemovePartial,
                                            [&](int fd) { return base::writeAll(fd, text.data(), text.size()); });
    if (error != 0) notices.push_back("cannot keep the K-index in " + path + ": " + std::strerror(error));
}

std::mutex feedMutex;
std::condition_variable feedWake;

}  // namespace

std::string settingsFilePath(const base::FolderEnvironment& environment) {
    const std::string folder = base::xdgProgramFolder(environment.xdgConfigHome, environment.home, ".config");
    return folder.empty() ? folder : folder + "/quorvane.conf";
}

std::string cacheFolderPath(const std::string& xdgCacheHome, const std::string& home) {
    return base::xdgProgramFolder(xdgCacheHome, home, ".cache");
}

spaceweather::SkySettings readSettingsFile(const std::string& path, std::vector<std::string>& warnings) {
    if (path.empty()) return {};
    std::vector<std::uint8_t> bytes;
    const base::FileRead read = base::readRegularFile(path, spaceweather::settingsMaxBytes, bytes);
    if (read.status == base::ReadStatus::Missing) return {};
    if (read.status != base::ReadStatus::Read) {
        warnings.push_back(path + " cannot be read; no settings taken from it");
        return {};
    }
    if (read.fileBytes > spaceweather::settingsMaxBytes) {
        // The line the limit cuts is not whole: its value could name another
        // source than the one written, so it is left out with the rest.
        std::size_t whole = bytes.size();
        while (whole > 0 && bytes[whole - 1] != '\n') --whole;
        bytes.resize(whole);
        warnings.push_back(path + " is larger than " + std::to_string(spaceweather::settingsMaxBytes / 1024) +
                           " KiB; only its start is read, up to its last whole line");
    }
    spaceweather::SettingsRead settings =
        spaceweather::parseSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    for (const std::string& warning : settings.warnings) warnings.push_back(path + ": " + warning);
    return settings.settings;
}

SourceBytes readSource(const std::string& source, long downloadSeconds, const std::atomic<bool>* cancel) {
    SourceBytes result;
    switch (spaceweather::sourceKind(source)) {
    case spaceweather::SourceKind::BadUrl:
        result.error = "only http and https addresses are fetched";
        return result;
    case spaceweather::SourceKind::Url: {
        fetch::FetchLimits limits;
        limits.maxBytes = sourceMaxBytes;
        limits.totalSeconds = downloadSeconds;
        if (limits.connectSeconds > downloadSeconds) limits.connectSeconds = downloadSeconds;
        limits.cancel = cancel;
        fetch::FetchResult fetched = fetch::fetchUrl(source, limits);
        result.ok = fetched.ok;
        result.bytes = std::move(fetched.bytes);
        result.error = std::move(fetched.error);
        return result;
    }
    case spaceweather::SourceKind::File: break;
    }
    const base::FileRead read = base::readRegularFile(source, sourceMaxBytes + 1, result.bytes);
    if (read.status == base::ReadStatus::Missing) result.error = "no such file";
    else if (read.status == base::ReadStatus::NotRegular) result.error = "not a regular file";
    else if (read.status == base::ReadStatus::Unreadable) result.error = std::strerror(read.osError);
    else if (result.bytes.size() > sourceMaxBytes) result.error = "larger than 8 MiB";
    else result.ok = true;
    if (!result.ok) result.bytes.clear();
    return result;
}

kernel::SkyReport readSky(const SkyOptions& options, const std::atomic<bool>* cancel) {
    kernel::SkyReport report;
    const spaceweather::UnixSeconds now = options.now ? *options.now : std::time(nullptr);
    const std::string& kpSource = options.settings.kpSource;
    if (!kpSource.empty()) {
        const SourceBytes got = readSource(kpSource, options.downloadSeconds, cancel);
        // A file and a download take the same way from here.
        const spaceweather::KpRead read =
            got.ok ? spaceweather::readKpIndex(got.bytes, now) : spaceweather::KpRead{false, {}, {}, got.error};
        report.kpFailure = read.ok ? std::string() : read.error;
        if (read.ok) {
            report.kp = read.value;
            report.kpFetched = now;
            if (spaceweather::sourceKind(kpSource) == spaceweather::SourceKind::Url)
                writeCache(options, kpSource, read.value, now, report.notices);
        } else {
            report.notices.push_back("K-index from " + shownSource(kpSource) + ": " + read.error +
                                     "; the previous value is kept");
        }
    }
    const std::string& forecastSource = options.settings.kpForecastSource;
    if (!forecastSource.empty()) {
        const SourceBytes got = readSource(forecastSource, options.downloadSeconds, cancel);
        spaceweather::KpForecastRead read;
        if (got.ok) read = spaceweather::readKpForecast(got.bytes, now);
        else read.error = got.error;
        report.forecastFailure = read.ok ? std::string() : read.error;
        if (read.ok) {
            if (read.skipped > 0 || read.gaps > 0 || read.outOfOrder > 0) {
                const auto count = [](std::size_t n, const char* what) {
                    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
                };
                std::string counted;
                if (read.skipped > 0) counted = count(read.skipped, "row") + " skipped (" + read.skippedWhy + ")";
                if (read.outOfOrder > 0)
                    counted += (counted.empty() ? "" : "; ") + count(read.outOfOrder, "row") + " out of order";
                if (read.gaps > 0) counted += (counted.empty() ? "" : "; ") + count(read.gaps, "slot") + " missing";
                report.notices.push_back("K-index forecast from " + shownSource(forecastSource) + ": " + counted);
            }
            report.forecast = std::make_shared<const spaceweather::KpForecast>(std::move(read.forecast));
        } else {
            report.notices.push_back("K-index forecast from " + shownSource(forecastSource) + ": " + read.error +
                                     "; the previous forecast is kept");
        }
    }
    const std::string& auroraSource = options.settings.auroraSource;
    if (!auroraSource.empty()) {
        const SourceBytes got = readSource(auroraSource, options.downloadSeconds, cancel);
        spaceweather::AuroraRead read;
        if (got.ok) read = spaceweather::readAuroraOval(got.bytes, now);
        else read.error = got.error;
        report.auroraFailure = read.ok ? std::string() : read.error;
        if (read.ok) {
            report.aurora = std::make_shared<const spaceweather::AuroraOval>(std::move(read.oval));
        } else {
            report.notices.push_back("aurora oval from " + shownSource(auroraSource) + ": " + read.error +
                                     "; the previous oval is kept");
        }
    }
    return report;
}

std::optional<kernel::SkyReport> cachedSky(const SkyOptions& options) {
    const std::string& source = options.settings.kpSource;
    if (options.cacheFolder.empty() || spaceweather::sourceKind(source) != spaceweather::SourceKind::Url) return {};
    std::vector<std::uint8_t> bytes;
    const base::FileRead read = base::readRegularFile(options.cacheFolder + "/" + cacheFileName, 4096, bytes);
    if (read.status != base::ReadStatus::Read) return {};
    const std::optional<spaceweather::CachedKp> cached =
        spaceweather::parseKpCache(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!cached || cached->source != source) return {};
    // A value the feed itself would be refused for (older than its span, or
    // in the future of this run's present) is no value to start with.
    const spaceweather::UnixSeconds now = options.now ? *options.now : std::time(nullptr);
    if (cached->value.time < now - spaceweather::feedSpan || cached->value.time > now + spaceweather::futureTolerance)
        return {};
    kernel::SkyReport report;
    report.kp = cached->value;
    report.kpFromCache = true;
    report.kpFetched = cached->fetched;
    return report;
}

SkyFeed::~SkyFeed() {
    {
        const std::lock_guard<std::mutex> lock(feedMutex);
        stop = true;
    }
    feedWake.notify_all();
    if (worker.joinable()) worker.join();
}

std::unique_ptr<SkyFeed> startSky(kernel::Program& program, const SkyOptions& options, bool wait) {
    kernel::Sky& sky = program.sky;
    sky.kpSource = !options.settings.kpSource.empty();
    sky.auroraSource = !options.settings.auroraSource.empty();
    sky.forecastSource = !options.settings.kpForecastSource.empty();
    sky.fixedNow = options.now;
    sky.pendingAt = options.at;
    if (options.at && !sky.forecastSource)
        std::fprintf(stderr, "quorvane: --at chooses a slot of the K-index forecast, and there is none (--kp-forecast)\n");
    if (!sky.kpSource && !sky.auroraSource && !sky.forecastSource) return nullptr;
    sky.mailbox = std::make_shared<kernel::SkyMailbox>();
    if (std::optional<kernel::SkyReport> cached = cachedSky(options)) kernel::postSkyReport(*sky.mailbox, *cached);
#ifndef __EMSCRIPTEN__
    if (!wait) {
        auto feed = std::make_unique<SkyFeed>();
        std::shared_ptr<kernel::SkyMailbox> mailbox = sky.mailbox;
        SkyFeed* self = feed.get();
        const int period = spaceweather::refreshPeriodSeconds(options.settings);
        if (period != options.settings.refreshSeconds)
            std::fprintf(stderr, "quorvane: a refresh of %d s is for sources on this machine; the sources are read every %d minutes\n",
                         options.settings.refreshSeconds, period / 60);
        feed->worker = std::thread([self, mailbox, options, period] {
            for (;;) {
                kernel::postSkyReport(*mailbox, readSky(options, &self->stop));
                std::unique_lock<std::mutex> lock(feedMutex);
                feedWake.wait_for(lock, std::chrono::seconds(period),
                                  [self] { return self->stop.load(); });
                if (self->stop) return;
            }
        });
        return feed;
    }
#endif
    (void)wait;
    kernel::postSkyReport(*sky.mailbox, readSky(options, nullptr));
    return nullptr;
}

void takeSkyReports(kernel::Program& program) {
    kernel::Sky& sky = program.sky;
    if (!sky.mailbox) return;
    std::vector<kernel::SkyReport> reports = kernel::takeSkyReports(*sky.mailbox);
    if (reports.empty()) {
        // The age goes on: the read-out again when its text has changed.
        if (kernel::kpReadoutShown(sky) && kernel::kpReadout(sky) != sky.shownReadout) ui::printKpReadout(program);
        return;
    }
    bool redrawOval = false;
    std::string failure;  // the newest reason a source failed, for the status line
    for (kernel::SkyReport& report : reports) {
        for (const std::string& notice : report.notices) std::fprintf(stderr, "quorvane: %s\n", notice.c_str());
        if (report.kpFailure) {
            sky.kpFailure = *report.kpFailure;
            if (!sky.kpFailure.empty()) failure = "Kp feed: " + sky.kpFailure;
        }
        if (report.auroraFailure) {
            sky.auroraFailure = *report.auroraFailure;
            if (!sky.auroraFailure.empty()) failure = "Aurora feed: " + sky.auroraFailure;
        }
        if (report.forecastFailure) {
            sky.forecastFailure = *report.forecastFailure;
            if (!sky.forecastFailure.empty()) failure = "Forecast feed: " + sky.forecastFailure;
        }
        // A newer forecast keeps the chosen slot by its time, where it has it.
        if (report.forecast) sky.forecast = report.forecast;
        // A cached value never replaces a newer one that has come meanwhile.
        if (report.kp && (!sky.kp || !report.kpFromCache || report.kp->time >= sky.kp->time)) {
            sky.kp = report.kp;
            sky.kpFromCache = report.kpFromCache;
        }
        if (report.aurora) {
            sky.aurora = report.aurora;
            redrawOval = sky.auroraShown;
        }
    }
    std::string slot;
    if (sky.pendingAt && sky.forecast) {
        if (!kernel::chooseSlotAt(sky, *sky.pendingAt))
            failure = "No forecast slot at " + spaceweather::formatUtc(*sky.pendingAt);
        sky.pendingAt.reset();
        slot = kernel::slotLine(sky);
    }
    ui::printKpReadout(program);
    // The K-index past the alert level, either way, once per crossing.
    std::optional<kernel::Alert> alert;
    if (sky.kp) alert = kernel::kpAlert(program.alerts, static_cast<float>(sky.kp->kp));
    // Not only on standard error: the reason stands on the status line
    // until the pointer's read-out takes the place again. Else the slot
    // --at chose.
    if (!failure.empty() || !slot.empty()) {
        display::Screen& screen = program.screen();
        const int row = screen.cursorRow, col = screen.cursorCol, fg = screen.foreground, bg = screen.background;
        if (!failure.empty()) ui::printOnStatusRow(program, failure, ui::skyFailureColour);
        else ui::printOnStatusRow(program, slot, display::textColour);
        display::setTextColor(screen, fg, bg);
        screen.cursorRow = row;
        screen.cursorCol = col;
    }
    if (alert) ui::raiseAlert(program, *alert);
    if (redrawOval && program.state.mapPicture.upperImage.bytes.size() > 0) {
        ui::removeAuroraOverlay(program);
        ui::drawAuroraOverlay(program);
    }
}

}  // namespace app
