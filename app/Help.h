// The text of `quorvane --help`. The options and the keys are made from their
// tables; the manual page (app/quorvane.1) says the same at more length, and
// a test holds its lists of options and keys to the same tables.
#pragma once

#include <string>

namespace app {

inline constexpr const char* programName = "quorvane";

inline constexpr const char* usageLine =
    "usage: quorvane [OPTION]... [MAP]\n"
    "       quorvane --script FILE [OPTION]... [MAP]";

// The command-line mode without a screen (app/Compute.h).
inline constexpr const char* computeBody =
    "\n"
    "Without a screen, results to standard output:\n"
    "  quorvane fai GRID1 GRID2 [OPTION]... [MAP]  F2's marks of two stations\n"
    "  quorvane loci GRID [OPTION]... [MAP]        F1's loci around a scatterer\n"
    "  quorvane au GRID [--k K] [OPTION]... [MAP]  F3's working area, or with --k\n"
    "                                              F4's boundary at K-index 3 to 9\n"
    "  quorvane fai --pairs FILE [OPTION]... [MAP] F2 for each pair of FILE (- for\n"
    "                                              standard input), one pair a line,\n"
    "                                              each result under its pair\n"
    "  --format FORMAT   text (the default), csv, geojson or kml\n"
    "  --height KM       scattering height 90, 100, 110 (the default) or 120\n"
    "  --field, --epoch  as above\n"
    "  --frame, --centre, --span, --region  the map as above, made from the atlas\n"
    "  Without MAP: map.esp when it holds the stations, else a frame around them.\n"
    "  Exit status 4: nothing found on the frame (the reason on standard error).\n"
    "  quorvane spots FILE|- [--format F] [--from GRID] [--k K] [--hf]\n"
    "  quorvane spots --cluster HOST:PORT --call CALL | --pskreporter [--until N]\n"
    "                    cluster or RBN lines or an ADIF log (.adi, .adx): each\n"
    "                    spot's band, squares, class (AU, FAI, Es, TR, MS) and\n"
    "                    heading; --from adds the course from GRID; --placed\n"
    "                    [--epoch YEAR] writes each spot's scatter instead (the\n"
    "                    AU region's points, FAI marks, Es midpoint and MUF)\n";

inline constexpr const char* mapsBody =
    "\n"
    "MAP names another map: MAP.esp, letters of any case (default map.esp).\n"
    "Bundled maps: east, west, europe, australia. Regions made from the world\n"
    "atlas: world, japan, asia, south-america, southern-africa, new-zealand,\n"
    "alaska, caribbean, hawaii, pacific.\n";

inline constexpr const char* helpBody =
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
    "  rotator = MODEL[,PORT]   rotator-offset = DEG (as --rotator, --rotator-offset)\n"
    "  cluster = HOST:PORT   call = CALL (as --cluster, --call)\n"
    "  alert-km = KM   alert-kp = K (as --alert-km, --alert-kp)\n"
    "The command line wins over the file; a script run reads only the command\n"
    "line. Downloads (http and https only) run in the background, with time\n"
    "limits and a size cap; the last good K-index is kept in\n"
    "$XDG_CACHE_HOME/quorvane/kp.cache (default ~/.cache/quorvane, or --cache)\n"
    "and shown, with its age, when the next start is offline; a script run\n"
    "uses a cache only with --cache or --state. An age of 6 hours or more\n"
    "is marked with \"!\".\n"
    "\n"
    "Exit status: 0 after Q or F10, 1 after a missing or invalid data file,\n"
    "2 for a usage or script error, 3 when a picture or text asked for could\n"
    "not be written.\n";

// The whole text: the usage, the options (app/CommandLine.cpp's table),
// the command-line mode, the maps and regions, the keys (the feature table's
// --help lines, app/FeatureTable.cpp), then `helpBody`.
std::string helpText();

// --help and --version: the text on standard output; the exit status (3 when
// standard output was closed at start).
int printHelp();
int printVersion(const char* version);

}  // namespace app
