#include "spaceweather/AuroraOval.h"

#include <cmath>

#include "spaceweather/Json.h"
#include "spaceweather/KpIndex.h"

namespace spaceweather {

AuroraRead readAuroraOval(std::span<const std::uint8_t> bytes, UnixSeconds now) {
    AuroraRead read;
    std::size_t at = 0;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\r' || bytes[at] == '\t')) ++at;
    if (at >= bytes.size()) {
        read.error = "empty";
        return read;
    }
    if (looksLikeHtml(bytes)) {
        read.error = "an HTML page, not aurora data";
        return read;
    }
    const JsonDocument doc = parseJson(bytes);
    if (!doc.error.empty()) {
        read.error = doc.error;
        return read;
    }
    const JsonValue& root = doc.root();
    const JsonValue* observation = doc.member(root, "Observation Time");
    const JsonValue* forecast = doc.member(root, "Forecast Time");
    const JsonValue* coordinates = doc.member(root, "coordinates");
    if (observation == nullptr || forecast == nullptr || coordinates == nullptr ||
        observation->kind != JsonKind::String || forecast->kind != JsonKind::String ||
        coordinates->kind != JsonKind::Array) {
        read.error = "not an aurora nowcast (no times or coordinates)";
        return read;
    }
    const std::optional<UnixSeconds> observed = parseTimeTag(observation->text);
    const std::optional<UnixSeconds> forecastFor = parseTimeTag(forecast->text);
    if (!observed || !forecastFor) {
        read.error = "an aurora nowcast without readable times";
        return read;
    }
    if (*observed > now + futureTolerance) {
        read.error = "an aurora observation dated " + formatUtc(*observed) + ", in the future";
        return read;
    }
    read.oval.observationTime = *observed;
    read.oval.forecastTime = *forecastFor;
    std::size_t row = 0;
    for (std::size_t item : coordinates->items) {
        ++row;
        const JsonValue& point = doc.at(item);
        if (point.kind != JsonKind::Array || point.items.size() < 3) {
            read.error = "point " + std::to_string(row) + " is not [longitude, latitude, probability]";
            return read;
        }
        double v[3];
        for (int k = 0; k < 3; ++k) {
            const JsonValue& n = doc.at(point.items[static_cast<std::size_t>(k)]);
            if (n.kind != JsonKind::Number) {
                read.error = "point " + std::to_string(row) + " holds something that is not a number";
                return read;
            }
            v[k] = n.number;
        }
        const long lon = std::lround(v[0]), lat = std::lround(v[1]);
        if (lon < 0 || lon >= auroraLongitudes || lat < -90 || lat > 90) {
            read.error = "point " + std::to_string(row) + " lies off the grid";
            return read;
        }
        if (!(v[2] >= 0 && v[2] <= 100)) {
            read.error = "point " + std::to_string(row) + " has a probability outside 0 to 100";
            return read;
        }
        read.oval.probability[static_cast<std::size_t>((lat + 90) * auroraLongitudes + lon)] =
            static_cast<std::uint8_t>(std::lround(v[2]));
    }
    if (row == 0) {
        read.error = "an aurora nowcast without points";
        return read;
    }
    read.ok = true;
    return read;
}

int auroraProbabilityAt(const AuroraOval& oval, double latitude, double longitude) {
    long lat = std::lround(latitude);
    if (lat < -90) lat = -90;
    if (lat > 90) lat = 90;
    long lon = std::lround(longitude) % 360;
    if (lon < 0) lon += 360;
    return oval.probability[static_cast<std::size_t>((lat + 90) * auroraLongitudes + lon)];
}

}  // namespace spaceweather
