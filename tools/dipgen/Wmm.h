// The World Magnetic Model for the data tools: the synthesis is the core
// library's (scatter/Wmm.h); the tools add reading the coefficients from the
// JSON file that NOAA's figures come in.
#pragma once

#include <string>

#include "scatter/Wmm.h"

namespace dipgen {

using scatter::evaluateField;
using scatter::FieldElements;
using scatter::validFrom;
using scatter::validUntil;
using scatter::WmmModel;

// Reads the coefficient JSON: arrays "main_field_coeff_g", "main_field_coeff_h",
// "secular_var_coeff_g", "secular_var_coeff_h" in the index order above,
// "n_max", "epoch" and "name". Returns false with a message when a key is
// missing or an array is shorter than n_max asks for.
bool parseWmmJson(const std::string& text, WmmModel& model, std::string& error);

}  // namespace dipgen
