// The settings a window remembers from one run to the next, as the text of
// its state file ($XDG_STATE_HOME/quorvane/state): plain "key = value" lines.
//
//   # Quorvane's remembered settings; safe to delete.
//   location = 41.7 -72.7     own location (F7), latitude and longitude in degrees, east positive
//   height = 110              scattering height in km (90, 100, 110 or 120)
//   field = exact             field model: table or exact
//   entry = keyboard          entry mode (K): keyboard or mouse
//   live = on                 live mode (L): on or off
//   map = europe              the map as the command line names it (a file, a name or a region)
//   frame = 60,30,-20,40      or a frame made from the world atlas (--frame, --centre, --span, --region)
//   centre = JO62
//   span = 40
//   region = europe
//   window = 1024 768         the window's size in pixels
//   azimuthal = 5000          the azimuthal view (V) about the location, its radius in km
//
// Every key is optional. Unknown keys are skipped (a newer version may write
// more); a line that is not "key = value", a key given twice or a value out
// of its range makes the whole text damaged: nothing of it is taken.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

struct SavedSettings {
    std::optional<float> latitude, longitude;  // both or neither
    std::optional<int> heightKm;
    std::optional<bool> exactField;     // true: exact, false: table
    std::optional<bool> keyboardEntry;  // true: keyboard, false: mouse
    std::optional<bool> liveMode;
    std::string map, frame, centre, span, region;  // empty: not saved
    std::optional<int> windowWidth, windowHeight;   // both or neither
    std::optional<int> azimuthalRadiusKm;           // 500 to 20000: the azimuthal view was shown
};

struct SavedSettingsRead {
    bool ok = false;
    SavedSettings settings;  // empty unless ok
    std::string error;       // why the text is damaged (one line, without a file name)
};

// The most bytes of a state file that are read; a longer one is damaged.
constexpr std::size_t savedSettingsMaxBytes = 16 * 1024;

SavedSettingsRead parseSavedSettings(std::string_view text);
// The text for `settings`; parseSavedSettings reads it back as it was.
std::string formatSavedSettings(const SavedSettings& settings);

}  // namespace base
