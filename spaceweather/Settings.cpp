#include "spaceweather/Settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "base/KeyValueText.h"

namespace spaceweather {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Calls `take(key, value, lineNumber)` for every "key = value" line (the key
// in lower case), `junk` for the others; blank lines and "#" comments are
// skipped.
template <typename Take, typename Junk>
void eachLine(std::string_view text, Take take, Junk junk) {
    for (const base::KeyValueLine& line : base::keyValueLines(text, base::whiteSpace)) {
        if (line.isPair)
            take(lower(line.key), std::string(line.value), line.lineNumber);
        else
            junk(line.lineNumber);
    }
}

std::optional<long long> wholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::size_t k = text[0] == '-' ? 1 : 0;
    if (k == text.size()) return std::nullopt;
    for (std::size_t j = k; j < text.size(); ++j) {
        if (!std::isdigit(static_cast<unsigned char>(text[j]))) return std::nullopt;
    }
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

namespace {

bool takeRefresh(SkySettings& settings, const std::string& value) {
    // Whole minutes, or whole seconds with "s" ("20s").
    const bool seconds = !value.empty() && (value.back() == 's' || value.back() == 'S');
    const std::optional<long long> n = wholeNumber(seconds ? value.substr(0, value.size() - 1) : value);
    if (n && !seconds && *n >= 5 && *n <= 1440) {
        settings.refreshSeconds = static_cast<int>(*n * 60);
    } else if (n && seconds && *n >= shortestRefreshSeconds && *n <= longestRefreshSeconds) {
        settings.refreshSeconds = static_cast<int>(*n);
    } else {
        return false;
    }
    return true;
}

// on, off, or a broker's HOST:PORT (checked as the command line's is).
bool takePskReporter(SkySettings& settings, const std::string& value) {
    const std::string word = lower(value);
    if (word == "on" || word == "off") settings.pskReporter = word;
    else if (value.find(':') != std::string::npos) settings.pskReporter = value;
    else return false;
    return true;
}

template <std::string SkySettings::*field>
bool keep(SkySettings& settings, const std::string& value) {
    settings.*field = value;
    return true;
}

constexpr SettingsKey keys[] = {
    {"kp", keep<&SkySettings::kpSource>},
    {"aurora", keep<&SkySettings::auroraSource>},
    {"kp-forecast", keep<&SkySettings::kpForecastSource>},
    {"refresh", takeRefresh, "refresh takes whole minutes from 5 to 1440, or seconds such as 20s"},
    {"rotator", keep<&SkySettings::rotator>},
    {"rotator-offset", keep<&SkySettings::rotatorOffset>},
    {"cluster", keep<&SkySettings::cluster>},
    {"call", keep<&SkySettings::call>},
    {"alert-km", keep<&SkySettings::alertKm>},
    {"alert-kp", keep<&SkySettings::alertKp>},
    {"spots", keep<&SkySettings::spotFile>},
    {"adif", keep<&SkySettings::adifFile>},
    {"pskreporter", takePskReporter, "pskreporter takes on, off or a broker's HOST:PORT"},
};

}  // namespace

std::span<const SettingsKey> settingsKeys() { return keys; }

SettingsRead parseSettings(std::string_view text) {
    SettingsRead read;
    std::set<std::string> warned;
    bool junkWarned = false;
    std::size_t unknownKeys = 0;
    eachLine(
        text,
        [&](const std::string& key, const std::string& value, std::size_t line) {
            const std::string where = " (line " + std::to_string(line) + ")";
            const auto known = std::find_if(std::begin(keys), std::end(keys), [&](const SettingsKey& k) { return key == k.key; });
            if (known != std::end(keys)) {
                if (!known->take(read.settings, value) && warned.insert(key).second)
                    read.warnings.push_back(known->refusal + where);
            } else if (warned.insert(key).second && ++unknownKeys <= settingsUnknownKeysNamed) {
                std::string shown;
                for (char c : key) shown.push_back(std::isprint(static_cast<unsigned char>(c)) ? c : '?');
                if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
                read.warnings.push_back("unknown setting \"" + shown + "\"" + where + " skipped");
            }
        },
        [&](std::size_t line) {
            if (!junkWarned) read.warnings.push_back("line " + std::to_string(line) + " is not \"key = value\"; skipped");
            junkWarned = true;
        });
    if (unknownKeys > settingsUnknownKeysNamed) {
        const std::size_t more = unknownKeys - settingsUnknownKeysNamed;
        read.warnings.push_back(std::to_string(more) + " more unknown setting" + (more == 1 ? "" : "s") + " skipped");
    }
    return read;
}

SourceKind sourceKind(std::string_view source) {
    const std::string head = lower(source.substr(0, 8));
    if (head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0) return SourceKind::Url;
    const std::size_t scheme = source.find("://");
    if (scheme != std::string_view::npos && scheme > 0) {
        bool letters = true;
        for (char c : source.substr(0, scheme)) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') letters = false;
        }
        if (letters) return SourceKind::BadUrl;
    }
    return SourceKind::File;
}

bool isLocalSource(std::string_view source) {
    switch (sourceKind(source)) {
    case SourceKind::File: return true;
    case SourceKind::BadUrl: return false;
    case SourceKind::Url: break;
    }
    std::string_view authority = source.substr(source.find("://") + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    const std::string name = lower(host);
    return name == "127.0.0.1" || name == "[::1]" || name == "localhost";
}

int refreshPeriodSeconds(const SkySettings& settings) {
    bool remote = false;
    for (const std::string* source : {&settings.kpSource, &settings.auroraSource, &settings.kpForecastSource}) {
        if (!source->empty() && !isLocalSource(*source)) remote = true;
    }
    return remote ? std::max(settings.refreshSeconds, shortestRemoteRefreshSeconds) : settings.refreshSeconds;
}

std::string formatKpCache(const CachedKp& cached) {
    char kp[32];
    std::snprintf(kp, sizeof kp, "%.2f", cached.value.kp);
    return "# The last good K-index Quorvane fetched; safe to delete.\n"
           "source = " + cached.source + "\n" +
           "kp = " + kp + "\n" +
           "time = " + std::to_string(cached.value.time) + "\n" +
           "interval = " + std::to_string(cached.value.interval) + "\n" +
           "fetched = " + std::to_string(cached.fetched) + "\n";
}

std::optional<CachedKp> parseKpCache(std::string_view text) {
    CachedKp cached;
    int seen = 0;
    bool bad = false;
    eachLine(
        text,
        [&](const std::string& key, const std::string& value, std::size_t) {
            if (key == "source") {
                cached.source = value;
                seen |= 1;
            } else if (key == "kp") {
                char* end = nullptr;
                cached.value.kp = std::strtod(value.c_str(), &end);
                if (value.empty() || *end != '\0' || !(cached.value.kp >= 0 && cached.value.kp <= 9)) bad = true;
                seen |= 2;
            } else if (key == "interval") {
                // Written since the age counts from the interval's end; a
                // cache without it is read as a value of no interval.
                const std::optional<long long> n = wholeNumber(value);
                if (!n || *n < 0 || *n > kpInterval) bad = true;
                cached.value.interval = n.value_or(0);
            } else if (key == "time" || key == "fetched") {
                const std::optional<long long> n = wholeNumber(value);
                if (!n) bad = true;
                (key == "time" ? cached.value.time : cached.fetched) = n.value_or(0);
                seen |= key == "time" ? 4 : 8;
            }
        },
        [&](std::size_t) { bad = true; });
    if (bad || seen != 15 || cached.source.empty()) return std::nullopt;
    return cached;
}

}  // namespace spaceweather
