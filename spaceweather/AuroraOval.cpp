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
    // The points go into the grid as they are read; the times, which may
    // stand before or after them, are judged at the end.
    std::string pointError;
    std::size_t points = 0;
    const JsonRows rows = readJsonRows(bytes, "coordinates", [&](const JsonRow& point) {
        points = point.number;
        const std::string which = "point " + std::to_string(point.number);
        if (point.kind != JsonKind::Array || point.cells.size() < 3) {
            pointError = which + " is not [longitude, latitude, probability]";
            return false;
        }
        double v[3];
        for (std::size_t k = 0; k < 3; ++k) {
            if (point.cells[k].kind != JsonKind::Number) {
                pointError = which + " holds something that is not a number";
                return false;
            }
            v[k] = point.cells[k].number;
        }
        const long lon = std::lround(v[0]), lat = std::lround(v[1]);
        if (lon < 0 || lon >= auroraLongitudes || lat < -90 || lat > 90) {
            pointError = which + " lies off the grid";
            return false;
        }
        if (!(v[2] >= 0 && v[2] <= 100)) {
            pointError = which + " has a probability outside 0 to 100";
            return false;
        }
        read.oval.probability[static_cast<std::size_t>((lat + 90) * auroraLongitudes + lon)] =
            static_cast<std::uint8_t>(std::lround(v[2]));
        return true;
    });
    if (!pointError.empty() || !rows.error.empty()) {
        read.error = !pointError.empty() ? pointError : rows.error;
        return read;
    }
    const JsonCell* observation = rows.rootMember("Observation Time");
    const JsonCell* forecast = rows.rootMember("Forecast Time");
    if (observation == nullptr || forecast == nullptr || observation->kind != JsonKind::String ||
        forecast->kind != JsonKind::String || rows.listKind != JsonKind::Array) {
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
    const std::string span = std::to_string(feedSpan / 86400) + " days";
    if (*observed < now - feedSpan) {
        read.error = "an aurora observation dated " + formatUtc(*observed) + ", older than " + span;
        return read;
    }
    if (*forecastFor > now + forecastReach) {
        read.error = "an aurora forecast for " + formatUtc(*forecastFor) + ", more than a day ahead";
        return read;
    }
    if (*forecastFor < now - feedSpan) {
        read.error = "an aurora forecast for " + formatUtc(*forecastFor) + ", older than " + span;
        return read;
    }
    read.oval.observationTime = *observed;
    read.oval.forecastTime = *forecastFor;
    if (points == 0) {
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
