// The remembered settings' file (base/SavedSettings.h, app/SavedState.h) on
// any bytes, as the program reads it at start: from a file, with the length
// limit. Nothing may crash; what is read holds only values in their ranges,
// and written again it reads back as it was.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/SavedState.h"
#include "base/SavedSettings.h"

namespace {

bool sameSettings(const base::SavedSettings& a, const base::SavedSettings& b) {
    return a.latitude == b.latitude && a.longitude == b.longitude && a.heightKm == b.heightKm &&
           a.exactField == b.exactField && a.keyboardEntry == b.keyboardEntry && a.liveMode == b.liveMode &&
           a.map == b.map && a.frame == b.frame && a.centre == b.centre && a.span == b.span && a.region == b.region &&
           a.windowWidth == b.windowWidth && a.windowHeight == b.windowHeight;
}

void checkRanges(const base::SavedSettings& s) {
    if (s.latitude.has_value() != s.longitude.has_value()) std::abort();
    if (s.latitude && !(std::fabs(*s.latitude) <= 90 && std::fabs(*s.longitude) <= 180)) std::abort();
    if (s.heightKm && (*s.heightKm < 90 || *s.heightKm > 120 || *s.heightKm % 10 != 0)) std::abort();
    if (s.windowWidth.has_value() != s.windowHeight.has_value()) std::abort();
    if (s.windowWidth && (*s.windowWidth <= 0 || *s.windowHeight <= 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const base::SavedSettingsRead read = base::parseSavedSettings(text);
    if (size > base::savedSettingsMaxBytes && read.ok) std::abort();
    if (read.ok) {
        checkRanges(read.settings);
        const base::SavedSettingsRead again = base::parseSavedSettings(base::formatSavedSettings(read.settings));
        if (!again.ok || !sameSettings(read.settings, again.settings)) std::abort();
    } else if (read.error.empty() || read.error.find('\n') != std::string::npos) {
        std::abort();  // a damaged file is said in one line
    }

    // The same bytes as the state file (run-fuzzer.sh gives each target a
    // TMPDIR of its own).
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fuzz_state_file." +
               std::to_string(static_cast<long>(::getpid()));
    }();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
        std::string warning;
        const std::optional<base::SavedSettings> fromFile = app::readStateFile(path, warning);
        if (fromFile.has_value() != read.ok) std::abort();
        if (fromFile && !sameSettings(*fromFile, read.settings)) std::abort();
        if (!fromFile && warning.find('\n') != std::string::npos) std::abort();
        std::remove(path.c_str());
    }
    return 0;
}
