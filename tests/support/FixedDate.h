// The date every in-process run of the program is given, so that no result
// depends on the day the tests run: the exact field model's epoch (without
// one the program takes today's) and the moment feeds are aged against.
//
// The epoch is 2026-12-13, the day the exact-model golden pictures were
// made, as the program computes it from that date.
#pragma once

#include "kernel/Program.h"
#include "scatter/FieldModel.h"

namespace testsupport {

inline double fixedEpoch() { return scatter::epochOfDate(2026, 346); }  // 2026-12-13, day 347 of the year

// --epoch as the tests pass it when they name no other.
inline kernel::FieldRequest fixedField() {
    kernel::FieldRequest field;
    field.epochGiven = true;
    field.epoch = fixedEpoch();
    return field;
}

}  // namespace testsupport
