// Where the scatter computations take the direction of the magnetic field
// from, chosen once per run (and per analysis) and passed to every scan:
//   table  the dip table: the dip interpolated from it and the declination
//          taken as the normal of the iso-dip line (FieldGeometry.h);
//   exact  the World Magnetic Model (WMM2025): the dip I and the true
//          declination D of the full field vector at the scatter point, at
//          the scattering height, at a chosen epoch.
#pragma once

#include <string>

#include "scatter/DipTable.h"
#include "scatter/FieldGeometry.h"
#include "scatter/Wmm.h"

namespace scatter {

enum class FieldModelKind { Table, Exact };

struct FieldModel;
// The field direction at (latitude, longitude) in degrees, map form, for a
// scatter point heightKm above it: each model's own way.
using FieldDirectionFunction = FieldDirection (*)(const FieldModel& model, float latitude, float longitude,
                                                  float heightKm);

// Made by tableFieldModel or exactFieldModel, which choose the model's
// function once; the scans then never ask which model they have per point.
struct FieldModel {
    FieldModelKind kind = FieldModelKind::Table;
    FieldDirectionFunction directionAt = nullptr;
    const DipTable* table = nullptr;  // table model
    DipCell* cell = nullptr;          // table model: the refined cell it shares
    const WmmModel* wmm = nullptr;    // exact model
    double epoch = 2025.0;            // exact model: decimal year
};

FieldModel tableFieldModel(const DipTable& table, DipCell& cell);
FieldModel exactFieldModel(double epoch, const WmmModel& model = wmm2025());

// The field at (latitude, longitude) in degrees, map form (longitude EAST
// positive), for a scatter point `heightKm` above it. The table model
// ignores the height and refines the point's dip cell (so it changes the
// shared cell) exactly as fieldDirectionAt of FieldGeometry.h does.
FieldDirection fieldDirectionAt(const FieldModel& model, float latitude, float longitude, float heightKm);

// The exact model's field on one parallel (degrees, map form) at a height:
// computed once for a row of points. fieldDirectionAt of the exact model is
// this with the parallel of the point, so both give the same bits.
FieldDirection exactFieldDirection(const WmmParallel& parallel, double longitude);
// The same from the direction in degrees (directionAt's or directionAndTotalAt's).
FieldDirection exactFieldDirection(const FieldDirectionDeg& field);
WmmParallel exactParallel(const FieldModel& model, double latitude, double heightKm);
// The exact model's dip, degrees below the horizontal (negative in the south).
double exactDipDegrees(const FieldModel& model, double latitude, double longitude, double heightKm);

// The span of epochs the built-in model is valid for, decimal years.
constexpr double firstEpoch = 2025.0;
constexpr double lastEpoch = 2030.0;
// The decimal year of a calendar date (year, day of the year 0..365), held
// to the model's span.
double epochOfDate(int year, int dayOfYear);
// Reads an epoch given as a decimal year ("2026.5"): false with a one-line
// reason when it is not a number or lies outside the model's span.
bool parseEpoch(const std::string& text, double& epoch, std::string& error);
// "WMM 2026.0": the model and its epoch as the screen shows them, or
// "Dip table" for the table model.
std::string fieldModelLabel(const FieldModel& model);
// "WMM" or "Dip": the model in three letters, where the label has no room.
std::string fieldModelShortName(FieldModelKind kind);

}  // namespace scatter
