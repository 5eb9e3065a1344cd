// The antenna rotator as the user meets it (--rotator MODEL[,PORT]): R turns
// the antenna to a clicked scatterer (in F2's click loop) or to a typed
// bearing or grid square (at the menu), S stops it, P parks it; the beam line
// on the map and "Rot 123°/12°" on row 20 follow the rotator about once a
// second. A connection that is lost or never came up shows "Rot ---" and no
// beam, and is tried again with growing waits (at once by R, S and P).
// Without --rotator none of it runs.
#pragma once

#include <string>

#include "kernel/Program.h"
#include "scatter/AreaSearch.h"

namespace features {

constexpr int rotatorBeamColour = 14;  // yellow

// At start-up: opens the rotator asked for on the command line.
void openRotator(kernel::Program& program);
// Once per pass of a wait for input: about once a second reads the
// position (without waiting) and moves the beam and the status; while not
// connected, tries to connect (without waiting) when the wait is over.
void rotatorIdle(kernel::Program& program);
// The menu's R, S and P.
void turnRotator(kernel::Program& program);
void stopRotator(kernel::Program& program);
void parkRotator(kernel::Program& program);
// In F2's click loop, after a click's lines are printed: R turns the
// antenna to the scatterer at (latitude, longitude), map form.
void rotatorKeyAtScatterer(kernel::Program& program, const std::string& key, float latitude, float longitude,
                           const scatter::ScattererView& view);

// R elsewhere than at the menu (the spot page): turns the antenna to the
// point at the scattering height over (latitude, longitude), map form, as
// seen from the user's location (else F2's first station): its bearing and
// elevation. A notice says why when there is no rotator or no site.
void aimRotatorAt(kernel::Program& program, float latitude, float longitude);

// The entries of the program's feature table (app/FeatureTable.cpp).
kernel::Feature turnRotatorEntry();  // R, with the rotator opened at start and polled at the menu
kernel::Feature stopRotatorEntry();  // S (on the help page R's line names it)
kernel::Feature parkRotatorEntry();  // P (on the help page R's line names it)

}  // namespace features
