#include "spotnet/PskReport.h"
#include "spotnet/Mqtt.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "geodesy/GridSquare.h"
#include "spots/Band.h"
#include "spots/SpotLine.h"

namespace spotnet {

using spots::Band;
using spots::Spot;

namespace {

std::string upper(const std::string& text) {
    std::string out;
    for (char ch : text) out += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    return out;
}

bool isCall(const std::string& text) {
    if (text.empty() || text.size() > 20) return false;
    for (char ch : text) {
        const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '/' || ch == '-';
        if (!ok) return false;
    }
    return true;
}

// A locator of 4, 6 or more characters to its square (6 or 4); empty otherwise.
std::string squareOf(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return {};
    const std::string text = found->get<std::string>();
    for (std::size_t length : {std::size_t{6}, std::size_t{4}}) {
        if (text.size() >= length && geodesy::isGridSquare(std::string_view(text).substr(0, length))) return upper(text.substr(0, length));
    }
    return {};
}

}  // namespace

std::optional<spots::Spot> readPskReport(std::string_view message, bool keepHf) {
    if (message.size() > maxPskMessageBytes) return std::nullopt;
    const nlohmann::json object = nlohmann::json::parse(message, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    const auto sender = object.find("sc");
    const auto receiver = object.find("rc");
    const auto frequency = object.find("f");
    if (sender == object.end() || receiver == object.end() || frequency == object.end()) return std::nullopt;
    if (!sender->is_string() || !receiver->is_string() || !frequency->is_number()) return std::nullopt;
    const double hz = frequency->get<double>();
    if (!std::isfinite(hz) || hz <= 0) return std::nullopt;
    Spot spot;
    spot.dx = upper(sender->get<std::string>());
    spot.spotter = upper(receiver->get<std::string>());
    if (!isCall(spot.dx) || !isCall(spot.spotter)) return std::nullopt;
    spot.frequencyKhz = hz / 1000.0;
    const std::optional<Band> band = spots::bandOfKhz(spot.frequencyKhz);
    if (!band || (*band == Band::Hf && !keepHf)) return std::nullopt;
    spot.band = *band;
    spot.dxSquare = squareOf(object, "sl");
    spot.spotterSquare = squareOf(object, "rl");
    if (const auto mode = object.find("md"); mode != object.end() && mode->is_string() && mode->get<std::string>().size() <= 12) {
        spot.mode = upper(mode->get<std::string>());
        spot.said = spots::propagationWord(spot.mode);
    }
    if (const auto report = object.find("rp"); report != object.end() && report->is_number_integer()) {
        const long long db = report->get<long long>();
        if (db > -100 && db < 100) spot.comment = std::to_string(db) + " dB";
    }
    if (const auto time = object.find("t"); time != object.end() && time->is_number_integer()) {
        const long long seconds = time->get<long long>();
        if (seconds > 0 && seconds < 253402300800LL) {  // before the year 10000
            spot.minuteOfDay = static_cast<int>(seconds % 86400 / 60);
            // The civil date of the day number (days from 1970-01-01).
            long long days = seconds / 86400 + 719468;
            const long long era = days / 146097;
            const long long dayOfEra = days - era * 146097;
            const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
            const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
            const long long monthIndex = (5 * dayOfYear + 2) / 153;
            const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
            const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
            const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
            char date[16];
            std::snprintf(date, sizeof date, "%04lld%02lld%02lld", year, month, day);
            spot.date = date;
        }
    }
    return spot;
}

// Here, not in Mqtt.cpp: the browser's page subscribes to the same topics
// over its own WebSocket (app/PageSpots.h).
std::vector<std::string> pskReporterTopics(std::string_view square) {
    std::string upper;
    if (geodesy::isGridSquare(square))
        for (char ch : square.substr(0, 4)) upper += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    std::vector<std::string> topics;
    for (const char* band : {"6m", "4m", "2m", "1.25m", "70cm", "23cm"}) {
        const std::string prefix = std::string("pskr/filter/v2/") + band + "/";
        if (upper.empty()) {
            topics.push_back(prefix + "#");
        } else {
            topics.push_back(prefix + "+/+/+/" + upper + "/#");
            topics.push_back(prefix + "+/+/+/+/" + upper + "/#");
        }
    }
    return topics;
}

}  // namespace spotnet
