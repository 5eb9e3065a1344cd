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
    "                          or integer (whole factors only, nearest 4:3)",
    "  --rotator MODEL[,PORT]  turn the antenna through Hamlib: MODEL as rotctl -l lists",
    "                          (2 = a rotctld, default localhost:4533; 1 = the dummy),",
    "                          PORT a serial device or HOST:PORT",
    "  --rotator-offset DEG    added to every bearing sent to the rotator (e.g. 180)",
    "  --kp URL|FILE           K-index source (SWPC or GFZ feeds); shown on row 1 and",
    "                          offered by F4; a download is cached (see below)",
    "  --aurora URL|FILE       SWPC OVATION aurora nowcast; A shows the oval on the map",
    "  --download-time SECONDS the whole time a download may take (default 30)",
    "  --now TIME              take TIME (UTC, 2026-05-27T21:00) as the present, for",
    "                          repeatable scripts with --kp or --aurora",
    "  --frame N,S,W,E         a map of this frame made from the world atlas (degrees,",
    "                          east positive; W > E crosses 180 degrees)",
    "  --centre GRID           a map around this grid square made from the atlas",
    "  --span DEGREES          with --centre: the frame's width, 2 to 360 (default 40)",
    "  --region NAME           a named region made from the atlas (also as MAP)",
    "  --in-pictures           work in the Pictures folder (home when none) and name",
    "                          saved pictures by their full path (the menu entry's way)",
    "  --fresh                 start without the remembered settings (see below)",
    "  --state                 script: read and write the remembered settings too",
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
    "  --field, --epoch  as above\n"
    "  --frame, --centre, --span, --region  the map as above, made from the atlas\n";

inline constexpr const char* helpBody =
    "\n"
    "MAP names another map: MAP.esp, letters of any case (default map.esp).\n"
    "Bundled maps: east, west, europe, australia. Regions made from the world\n"
    "atlas: world, japan, asia, south-america, southern-africa, new-zealand,\n"
    "alaska, caribbean, hawaii, pacific.\n"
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
    "  L   live: while a position is picked, the analysis follows the pointer\n"
    "  R   with --rotator: turn to a bearing or grid square; in F2's click loop,\n"
    "      to the clicked scatterer           S   stop the rotator   P   park it\n"
    "  A   aurora oval of the --aurora source on the map, and off again\n"
    "  + - (PgUp PgDn) zoom at the pointer   arrows: move the map   Home: the start map\n"
    "  W   write this map as NAME.esp\n"
    "  E   export what is drawn: G GeoJSON, K KML, C CSV, P captioned PNG\n"
    "  Ctrl+S  save the captioned PNG (as E, P)\n"
    "\n"
    "Data files (map.esp, magdipv2.dat, world.atlas, demo.qvs) are looked for in this order:\n"
    "  the current directory, $XDG_DATA_HOME/quorvane (default\n"
    "  ~/.local/share/quorvane), then share/quorvane of the installation\n"
    "  (beside the bin/ folder that holds the program).\n"
    "Pictures are written to the current directory.\n"
    "\n"
    "Remembered settings: when a window run ends, own location (F7), height,\n"
    "field model, entry mode (K), live mode (L), the map and the window's size\n"
    "are kept in $XDG_STATE_HOME/quorvane/state (default ~/.local/state/quorvane)\n"
    "and taken at the next start; a map on the command line and --field win.\n"
    "--fresh starts without them (the settings of its end are kept). A script run\n"
    "uses them only with --state. A damaged file is ignored with one line.\n"
    "\n"
    "Space weather: without a source the program never goes on the network.\n"
    "A window run also reads $XDG_CONFIG_HOME/quorvane/quorvane.conf (default\n"
    "~/.config/quorvane/quorvane.conf), lines of key = value:\n"
    "  kp = URL|FILE   aurora = URL|FILE   refresh = MINUTES (5 to 1440, default 30)\n"
    "The command line wins over the file; a script run reads only the command\n"
    "line. Downloads (http and https only) run in the background, with time\n"
    "limits and a size cap; the last good K-index is kept in\n"
    "$XDG_CACHE_HOME/quorvane/kp.cache (default ~/.cache/quorvane) and shown,\n"
    "with its age, when the next start is offline. An age of 6 hours or more\n"
    "is marked with \"!\".\n"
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
