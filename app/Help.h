// The text of `quorvane --help`. Each option is one line of `optionLines`, so
// a new option is added in one place; the manual page (app/quorvane.1) says
// the same at more length.
#pragma once

#include <string>

namespace app {

inline constexpr const char* programName = "quorvane";

inline constexpr const char* usageLine =
    "usage: quorvane [OPTION]... [MAP]\n"
    "       quorvane --script FILE [OPTION]... [MAP]";

// One option a line: the option and its value, a blank column, what it does.
inline constexpr const char* optionLines[] = {
    "  --script FILE           run without a window, input from the script FILE",
    "  --no-mouse              headless: start without a mouse (keyboard mode)",
    "  --exit-text FILE        save the 25 text rows of the last screen to FILE",
    "  --exit-screenshot FILE  save the last screen as a PNG picture",
    "  --clock-step SECONDS    headless: advance the clock by SECONDS at every reading",
    "  --field MODEL           field model: exact (or wmm, WMM2025 anywhere on Earth)",
    "                          or table (the dip table); default table on maps it covers",
    "  --epoch YEAR            epoch of the exact model, 2025.0 to 2030.0 (default today)",
    "  --scale MODE            window: sharp (sharp bilinear to any size, the default)",
    "                          or integer (whole factors only)",
    "  --in-pictures           work in the Pictures folder (home when none) and name",
    "                          saved pictures by their full path (the menu entry's way)",
    "  --help                  show this help and end",
    "  --version               show the version and end",
};

// The command-line mode without a screen (app/Compute.h).
inline constexpr const char* computeBody =
    "\n"
    "Without a screen, results to standard output:\n"
    "  quorvane fai GRID1 GRID2 [OPTION]... [MAP]  F2's marks of two stations\n"
    "  quorvane loci GRID [OPTION]... [MAP]        F1's loci around a scatterer\n"
    "  quorvane au GRID [--k K] [OPTION]... [MAP]  F3's working area, or with --k\n"
    "                                              F4's boundary at K-index 3 to 9\n"
    "  --format FORMAT   text (the default), csv, geojson or kml\n"
    "  --height KM       scattering height 90, 100, 110 (the default) or 120\n"
    "  --field, --epoch  as above\n";

inline constexpr const char* helpBody =
    "\n"
    "MAP names another map: MAP.esp, letters of any case (default map.esp).\n"
    "Bundled maps: east, west, europe, australia.\n"
    "\n"
    "Keys:\n"
    "  F1  isoflection loci around a scatterer\n"
    "  F2  FAI path analysis of two stations, then bearings to clicked scatterers\n"
    "  F3  AU maximum working area of a station\n"
    "  F4  AU southern boundary at a K-index\n"
    "  F5  clear the map            F6  save the map as a PCX picture\n"
    "  F7  set your own location    F8  scattering height 110, 120, 90, 100 km\n"
    "  F10 stop an analysis; at the menu, end the program (Q too)\n"
    "  F9  help page (? or H at the menu)\n"
    "  K   typed grid squares or mouse clicks      F11 full screen on and off\n"
    "  M   field model: dip table or exact (WMM2025)\n"
    "  E   export what is drawn: G GeoJSON, K KML, C CSV, P captioned PNG\n"
    "\n"
    "Data files (map.esp, magdipv2.dat, demo.qvs) are looked for in this order:\n"
    "  the current directory, $XDG_DATA_HOME/quorvane (default\n"
    "  ~/.local/share/quorvane), then share/quorvane of the installation\n"
    "  (beside the bin/ folder that holds the program).\n"
    "Pictures are written to the current directory.\n"
    "\n"
    "Exit status: 0 after Q or F10, 1 after a missing or invalid data file,\n"
    "2 for a usage or script error, 3 when a picture or text asked for could\n"
    "not be written.\n";

inline std::string helpText() {
    std::string text = std::string(usageLine) + "\n\nOptions:\n";
    for (const char* line : optionLines) text += std::string(line) + "\n";
    return text + computeBody + helpBody;
}

}  // namespace app
