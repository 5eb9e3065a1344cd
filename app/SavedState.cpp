#include "app/SavedState.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "base/Files.h"
#include "base/Folders.h"

namespace app {

std::string stateFilePath(const std::string& xdgStateHome, const std::string& home) {
    const std::string folder = base::xdgProgramFolder(xdgStateHome, home, ".local/state");
    return folder.empty() ? folder : folder + "/state";
}

std::optional<base::SavedSettings> readStateFile(const std::string& path, std::string& warning) {
    if (path.empty()) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    // One byte past the limit tells a file that is too long.
    const base::FileRead read = base::readRegularFile(path, base::savedSettingsMaxBytes + 1, bytes);
    const std::string shown = base::printableExcerpt(path, 200);
    switch (read.status) {
    case base::ReadStatus::Missing: return std::nullopt;
    case base::ReadStatus::NotRegular:
        warning = shown + " is not a regular file; starting without remembered settings";
        return std::nullopt;
    case base::ReadStatus::Unreadable:
        warning = shown + " cannot be read (" + std::strerror(read.osError) +
                  "); starting without remembered settings";
        return std::nullopt;
    case base::ReadStatus::Read: break;
    }
    const base::SavedSettingsRead parsed =
        base::parseSavedSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!parsed.ok) {
        warning = shown + " is damaged (" + parsed.error + "); starting without remembered settings";
        return std::nullopt;
    }
    return parsed.settings;
}

bool writeStateFile(const std::string& path, const base::SavedSettings& settings, std::string& error) {
    if (path.empty()) {
        error = "no home folder for the remembered settings";
        return false;
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    const std::string text = base::formatSavedSettings(settings);
    const int failure = base::writeOutputFile(path, base::OnFailure::RemovePartial,
                                              [&](int fd) { return base::writeAll(fd, text.data(), text.size()); });
    if (failure == 0) return true;
    error = "cannot remember the settings in " + base::printableExcerpt(path, 200) + ": " + base::writeErrorText(failure);
    return false;
}

void applyRemembered(kernel::Program& program) {
    if (!program.remembered) return;
    const base::SavedSettings& saved = *program.remembered;
    kernel::ProgramState& state = program.state;
    if (saved.latitude && saved.longitude) state.userLocation = {*saved.latitude, *saved.longitude};
    if (saved.heightKm) {
        state.scatterGeometry.height = static_cast<float>(*saved.heightKm);
        scatter::updateScatterGeometry(state.scatterGeometry);
    }
    // The exact model holds anywhere; the table only where the start chose
    // it itself (the table covers the map), which needs nothing here.
    if (saved.exactField && *saved.exactField && !program.fieldRequest.kindGiven) {
        state.fieldModel = scatter::FieldModelKind::Exact;
        state.fieldModelShown = true;
    }
    // Without a mouse every entry is typed, whatever was remembered.
    if (saved.keyboardEntry && state.mousePresent) state.keyboardEntry = *saved.keyboardEntry;
    if (saved.liveMode) state.liveMode = *saved.liveMode;
    // The azimuthal view about the remembered location, unless the command
    // line asked for one itself.
    if (saved.azimuthalRadiusKm && !program.mapRequest.azimuthal.given && saved.latitude && saved.longitude) {
        program.mapRequest.azimuthal.given = true;
        program.mapRequest.azimuthal.radiusKm = *saved.azimuthalRadiusKm;
    }
}

base::SavedSettings settingsToRemember(const kernel::Program& program, base::SavedSettings previous) {
    const kernel::ProgramState& state = program.state;
    base::SavedSettings& s = previous;
    if (state.userLocation.latitude != 0 || state.userLocation.longitude != 0) {
        s.latitude = state.userLocation.latitude;
        s.longitude = state.userLocation.longitude;
    } else {
        s.latitude.reset();
        s.longitude.reset();
    }
    s.heightKm = static_cast<int>(state.scatterGeometry.height);
    s.exactField = state.fieldModel == scatter::FieldModelKind::Exact;
    // Without a mouse the typed entry was no choice: the remembered one stays.
    if (state.mousePresent) s.keyboardEntry = state.keyboardEntry;
    s.liveMode = state.liveMode;
    // The azimuthal view shown at the end comes back at the next start.
    if (kernel::azimuthalShown(state)) s.azimuthalRadiusKm = static_cast<int>(std::lround(state.azimuthal.radiusKm));
    else s.azimuthalRadiusKm.reset();
    return s;
}

}  // namespace app
