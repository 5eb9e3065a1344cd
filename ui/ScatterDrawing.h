// The scatter core's scans shown on the screen: the field model of the run,
// locus traces and the F2 area search drawn on the map, with the program's
// step boundaries between their steps and the search's progress line.
#pragma once

#include <array>
#include <vector>

#include "scatter/AreaSearch.h"
#include "scatter/FieldModel.h"
#include "kernel/Program.h"

namespace ui {

// The colours of F2's marks: within 0.25 degree of the reflection condition,
// and within 0.75 degree.
constexpr int faiCloseColour = 4;
constexpr int faiMarkColour = 1;

// G's loss shading of F2 (exact model): the colour of each class of
// scatter::lossClassUpperDb, strongest first (yellow, light magenta,
// magenta, brown: none of them the map's own), and the legend's words.
constexpr std::array<int, 4> lossShadeColours{14, 13, 5, 6};
constexpr std::array<const char*, 4> lossShadeMeanings{"loss 0-3 dB", "3-6 dB", "6-10 dB", "10-20 dB"};

// The field model the run uses now (the table or WMM at the chosen epoch).
scatter::FieldModel fieldModelOf(kernel::ProgramState& state);

// A station's line of sight as the result record keeps it: degrees and km,
// taken from the radians as F2 prints them.
formats::ResultSight resultSightOf(const scatter::LineOfSight& sight);

// Notes the scattering height and field model of the analysis starting now
// in the result record.
void noteConditions(kernel::ProgramState& state);

// Draws, in `colour`, the locus of `angleDeg` degrees around the current
// scatter point (state.scatterPoint), passing a step boundary before every
// solve. Does not look at analysisRunning.
// The locus is kept in the result record as `kind`.
void traceLocus(kernel::Program& program, float angleDeg, int colour, const char* kind = "isoflection");

// The area search of F2 for state.stations with the run's field model:
// marks in colour 4 within 0.25 degree of the condition, colour 1 otherwise;
// "###% completed" on row 23 at every column, "No solution." on row 22 when
// the reaches do not overlap; a step boundary after every tested point and
// a stop at the first one after F10. True when a point was marked.
// `marked`, when given, gets every mark with the screen pixel it coloured
// (what a click on a mark is judged by).
bool searchScatterArea(kernel::Program& program, std::vector<scatter::ScatterMark>* marked = nullptr);

}  // namespace ui
