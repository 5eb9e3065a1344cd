// The space-weather sources of a run: where they are set (--kp, --aurora,
// the settings file), how they are read (a file, or a download in the
// background), the cache of the last good K-index, and the reports the
// program takes at its key loop.
//
// Without a source nothing of this runs and the program never goes on the
// network. A script run reads only the sources of its command line, and
// reads them before the first script command is taken, so that a script
// gives the same screens every time; it keeps a cache only where its
// command line says (--cache, or --state for the user's).
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Folders.h"
#include "kernel/Program.h"
#include "spaceweather/Settings.h"

namespace app {

struct SkyOptions {
    spaceweather::SkySettings settings;
    std::optional<spaceweather::UnixSeconds> now;  // --now; else the real clock
    std::optional<spaceweather::UnixSeconds> at;   // --at: the forecast's slot chosen at start
    std::string cacheFolder;                       // where kp.cache is kept; empty: no cache
    long downloadSeconds = 30;                     // the whole time a download may take
};

// $XDG_CONFIG_HOME/quorvane/quorvane.conf (~/.config/... when unset or not
// absolute); empty without an absolute one of the two (base/Folders.h).
std::string settingsFilePath(const base::FolderEnvironment& environment);
// $XDG_CACHE_HOME/quorvane (~/.cache/quorvane), by the same rule.
std::string cacheFolderPath(const std::string& xdgCacheHome, const std::string& home);

// Reads the settings file (a missing one is no settings); warnings go to
// `warnings`, one line each.
spaceweather::SkySettings readSettingsFile(const std::string& path, std::vector<std::string>& warnings);

// The bytes of a source, a file or a URL, within the same size cap.
struct SourceBytes {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    std::string error;
};
SourceBytes readSource(const std::string& source, long downloadSeconds, const std::atomic<bool>* cancel);

// One reading of every source: the K-index (a good downloaded one cached),
// the aurora oval, a notice for each that failed.
kernel::SkyReport readSky(const SkyOptions& options, const std::atomic<bool>* cancel);
// The cached K-index of the configured URL, when there is one and its time
// lies within the feeds' span of the present.
std::optional<kernel::SkyReport> cachedSky(const SkyOptions& options);

// The background reader of a window run: reads at once, then every refresh
// interval, until stopped.
struct SkyFeed {
    std::atomic<bool> stop{false};
    std::thread worker;
    ~SkyFeed();
};

// Sets the program's sky up for the sources: the cached value, then either
// one reading now (`wait`, a script run) or a background reader (returned).
std::unique_ptr<SkyFeed> startSky(kernel::Program& program, const SkyOptions& options, bool wait);

// Takes the reports that have arrived: the values into the program's sky,
// the notices to stderr, the read-out on row 1 again.
void takeSkyReports(kernel::Program& program);

}  // namespace app
