// The settings a window remembers from one run to the next: own location
// (F7), scattering height, field model, entry mode (K), live mode (L), the
// map and the window's size, in $XDG_STATE_HOME/quorvane/state (default
// ~/.local/state/quorvane/state; the text is base/SavedSettings.h). Read at
// the start (unless --fresh), written when the program ends. A script run
// reads and writes them only with --state.
#pragma once

#include <optional>
#include <string>

#include "base/SavedSettings.h"
#include "kernel/Program.h"

namespace app {

// $XDG_STATE_HOME/quorvane/state (~/.local/state/... when unset or not
// absolute); empty without an absolute one of the two (base/Folders.h).
std::string stateFilePath(const std::string& xdgStateHome, const std::string& home);

// The remembered settings; nothing for a missing file, and nothing with one
// line in `warning` for one that cannot be read or is damaged.
std::optional<base::SavedSettings> readStateFile(const std::string& path, std::string& warning);

// Writes the file (its folder made first); false with the reason.
bool writeStateFile(const std::string& path, const base::SavedSettings& settings, std::string& error);

// Puts program.remembered into the state at start-up (after the map and the
// field model's own choice): the command line's --field wins, and the dip
// table is never chosen for a map it does not cover.
void applyRemembered(kernel::Program& program);

// The settings of the run as it ends, over `previous` (which keeps what this
// run has no word on: the map and the window when they are not known).
base::SavedSettings settingsToRemember(const kernel::Program& program, base::SavedSettings previous);

}  // namespace app
