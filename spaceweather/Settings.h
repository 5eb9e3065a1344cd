// The settings file ($XDG_CONFIG_HOME/quorvane/quorvane.conf) and the cache
// of the last good K-index, both plain "key = value" lines.
//
//   # comments and blank lines are skipped
//   kp = https://services.swpc.noaa.gov/products/noaa-planetary-k-index.json
//   aurora = /home/me/ovation_aurora_latest.json
//   refresh = 30            (minutes between readings in the window, 5 to 1440;
//                            "20s": seconds, from 5, for sources on this machine)
//   rotator = 2,localhost:4533   (the antenna rotator, as --rotator takes it)
//   rotator-offset = 180         (as --rotator-offset)
//   cluster = dxc.example.org:7300   (a DX cluster, as --cluster)
//   call = G4ABC                 (the call it is logged into with, as --call)
//   alert-km = 800               (as --alert-km)
//   alert-kp = 5                 (as --alert-kp)
//   spots = /home/me/spots.txt   (cluster lines from a file, as --spots)
//   adif = /home/me/au.adi       (an ADIF log, as --adif)
//   pskreporter = on             (as --pskreporter; HOST:PORT: as
//                                 --pskreporter-broker; off: none)
//
// A line that is not "key = value", an unknown key or a bad value is warned
// about (each key once, the unknown keys by name only up to
// `settingsUnknownKeysNamed` and then counted in one line) and skipped;
// nothing in the file is ever fatal.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spaceweather/KpIndex.h"
#include "spaceweather/Time.h"

namespace spaceweather {

// The most bytes of the settings file that are read.
constexpr std::size_t settingsMaxBytes = 64 * 1024;

// A file of thousands of unknown keys gives this many lines naming them and
// one that counts the rest.
constexpr std::size_t settingsUnknownKeysNamed = 3;

constexpr int defaultRefreshSeconds = 30 * 60;
constexpr int longestRefreshSeconds = 1440 * 60;
// A file, or a server on this machine (a mirror another program keeps
// fresh), may be read as often as every few seconds; a server elsewhere is
// asked no more often than every five minutes, whatever the setting says.
constexpr int shortestRefreshSeconds = 5;
constexpr int shortestRemoteRefreshSeconds = 5 * 60;

struct SkySettings {
    std::string kpSource;      // URL or file; empty for none
    std::string auroraSource;  // URL or file; empty for none
    std::string kpForecastSource;  // URL or file; empty for none
    int refreshSeconds = defaultRefreshSeconds;
    // The rotator's settings as written; the program checks them as it
    // checks the command line's (empty: not set).
    std::string rotator;
    std::string rotatorOffset;
    // The DX cluster and the call to log in with, as written (empty: not set).
    std::string cluster;
    std::string call;
    // The alerts' distance and K-index level, as written (empty: not set).
    std::string alertKm;
    std::string alertKp;
    // The other spot sources: a file of cluster lines and an ADIF log, as
    // written (empty: not set); PSK Reporter: off, on (its own broker) or
    // HOST:PORT of another broker, as written.
    std::string spotFile;
    std::string adifFile;
    std::string pskReporter = "off";
};

struct SettingsRead {
    SkySettings settings;
    std::vector<std::string> warnings;  // one line each, without the program's name
};

// The keys of the settings file, one row each: the reader takes them from
// this table, and tests/docs holds README's and the manual page's lists of
// them to it.
struct SettingsKey {
    const char* key;  // as written, in any case
    // Takes the value; false for a bad one, which is warned about with
    // `refusal` (once a key) and skipped.
    bool (*take)(SkySettings& settings, const std::string& value);
    const char* refusal = "";
};

std::span<const SettingsKey> settingsKeys();

SettingsRead parseSettings(std::string_view text);

enum class SourceKind { File, Url, BadUrl };

// "http://..." and "https://..." (any case) are downloads; another
// "scheme://" is refused; anything else names a file.
SourceKind sourceKind(std::string_view source);

// A file, or an http/https address whose host is 127.0.0.1, ::1 or
// localhost.
bool isLocalSource(std::string_view source);

// The seconds between readings in a window run: the setting, but at least
// `shortestRemoteRefreshSeconds` when a source is a server elsewhere.
int refreshPeriodSeconds(const SkySettings& settings);

// The cached K-index: the source it came from, the value and its time, and
// when it was fetched.
struct CachedKp {
    std::string source;
    KpValue value;
    UnixSeconds fetched = 0;
};

std::string formatKpCache(const CachedKp& cached);
// Nothing for a cache that is not whole and sound (a K-index outside 0 to 9
// included).
std::optional<CachedKp> parseKpCache(std::string_view text);

}  // namespace spaceweather
