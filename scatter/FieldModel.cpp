/*
 * Builds the two field models and answers through them: tableFieldModel and exactFieldModel each
 * set a kind, the function that fieldDirectionAt later calls through the stored pointer, and the
 * pointers or epoch that function reads. The exact path takes the WMM on one parallel at the
 * model's epoch (exactParallel) and converts its degrees to radians. The file also turns calendar
 * dates and command-line text into epochs held to firstEpoch..lastEpoch, and names a model for the
 * screen.
 */
#include "scatter/FieldModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/Files.h"
#include "scatter/Constants.h"

namespace scatter {

namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The height is ignored. The table path moves the point onto the dip table's edge and overwrites
// the shared cell.
FieldDirection tableDirection(const FieldModel& model, float latitude, float longitude, float) {
    return fieldDirectionAt(latitude, longitude, *model.table, *model.cell);
}

// Computes a whole parallel for one point, so it gives the same bits as a row scan that reuses
// that parallel.
FieldDirection exactDirection(const FieldModel& model, float latitude, float longitude, float heightKm) {
    return exactFieldDirection(exactParallel(model, latitude, heightKm), longitude);
}

}  // namespace

FieldModel tableFieldModel(const DipTable& table, DipCell& cell) {
    FieldModel model;
    model.kind = FieldModelKind::Table;
    model.directionAt = tableDirection;
    // Only the addresses are kept, so the table and cell must outlive the model and every copy of
    // it.
    model.table = &table;
    model.cell = &cell;
    return model;
}

FieldModel exactFieldModel(double epoch, const WmmModel& wmm) {
    FieldModel model;
    model.kind = FieldModelKind::Exact;
    model.directionAt = exactDirection;
    model.wmm = &wmm;
    model.epoch = epoch;
    return model;
}

WmmParallel exactParallel(const FieldModel& model, double latitude, double heightKm) {
    return wmmParallel(*model.wmm, latitude, heightKm, model.epoch);
}

FieldDirection exactFieldDirection(const WmmParallel& parallel, double longitude) {
    return exactFieldDirection(directionAt(parallel, longitude));
}

FieldDirection exactFieldDirection(const FieldDirectionDeg& field) {
    FieldDirection direction;
    // Computed in double, stored as singles like every field direction.
    direction.dip = static_cast<float>(field.inclinationDeg * exactDegToRad);
    direction.declination = static_cast<float>(field.declinationDeg * exactDegToRad);
    return direction;
}

double exactDipDegrees(const FieldModel& model, double latitude, double longitude, double heightKm) {
    return inclinationAt(exactParallel(model, latitude, heightKm), longitude);
}

FieldDirection fieldDirectionAt(const FieldModel& model, float latitude, float longitude, float heightKm) {
    return model.directionAt(model, latitude, longitude, heightKm);
}

double epochOfDate(int year, int dayOfYear) {
    // Example: year 2028, day 183 is a leap year, so 2028 + 183 / 366 = 2028.5.
    const double days = isLeapYear(year) ? 366.0 : 365.0;
    const double epoch = year + dayOfYear / days;
    // Written as a negated test so that a NaN epoch also lands on firstEpoch. A date after the
    // span becomes lastEpoch.
    if (!(epoch >= firstEpoch)) return firstEpoch;
    return epoch > lastEpoch ? lastEpoch : epoch;
}

bool parseEpoch(const std::string& text, double& epoch, std::string& error) {
    // A decimal year and nothing else: digits with at most one point, no
    // blanks on either side, no hexadecimal, exponent, infinity or NaN.
    const std::size_t digits = text.find_first_not_of("0123456789.");
    // Rejects signs, blanks and exponent letters, and requires at least one digit, so "." alone
    // fails. ".5" passes this test and is then refused by the range check.
    const bool decimal = digits == std::string::npos && text.find_first_of("0123456789") != std::string::npos &&
                         std::count(text.begin(), text.end(), '.') <= 1;
    char* end = nullptr;
    const double value = decimal ? std::strtod(text.c_str(), &end) : 0.0;
    if (!decimal || end == text.c_str() || *end != '\0' || !std::isfinite(value)) {
        error = "--epoch needs a decimal year such as 2026.5, not \"" + base::printableExcerpt(text) + "\"";
        return false;
    }
    // Both ends are inclusive, so "2030" is accepted.
    if (value < firstEpoch || value > lastEpoch) {
        char span[64];
        std::snprintf(span, sizeof span, "%.1f to %.1f", firstEpoch, lastEpoch);
        error = "--epoch " + base::printableExcerpt(text) + " lies outside the span of the field model WMM2025, " + span;
        return false;
    }
    epoch = value;
    return true;
}

std::string fieldModelLabel(const FieldModel& model) {
    if (model.kind == FieldModelKind::Table) return "Dip table";
    char text[32];
    // Shown to a tenth of a year, rounded down so that 2025.97 never reads 2026.0.
    std::snprintf(text, sizeof text, "WMM %.1f", std::floor(model.epoch * 10.0) / 10.0);
    return text;
}

std::string fieldModelShortName(FieldModelKind kind) { return kind == FieldModelKind::Exact ? "WMM" : "Dip"; }

}  // namespace scatter
