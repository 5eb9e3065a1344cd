/*
 * Parses the bundled-map manifest text one line at a time into a Manifest, and only a text that
 * parses completely replaces the caller's manifest. Each line is split on whitespace. Blank lines
 * and lines whose first word starts with '#' are skipped. Every other word after the keyword must
 * be a whole number, apart from a map's name. A map line is checked against the region read before
 * it, so the region line has to come first.
 */
#include "mapgen/Manifest.h"

#include <sstream>

#include "common/AtomicFile.h"

namespace mapgen {

bool parseManifest(const std::string& text, Manifest& manifest, std::string& error) {
    // The result is built here and moved out only at the end, so any failure leaves the caller's
    // manifest as it was.
    Manifest out;
    bool haveRegion = false;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Words read with >> are never empty, so w[0][0] exists; "#region 1 2 3 4" is skipped as a
        // comment too.
        if (w.empty() || w[0][0] == '#') continue;
        std::vector<int> v;
        // For a map line the name at index 1 is skipped, so "map east.esp 60 35 -10 40" gives v =
        // {60, 35, -10, 40}; a bad number is reported before the keyword is checked.
        for (std::size_t k = (w[0] == "map" ? 2 : 1); k < w.size(); ++k) {
            int value = 0;
            if (!toolio::parseInt(w[k], value)) {
                error = where + "\"" + w[k] + "\" is not a whole number of degrees";
                return false;
            }
            v.push_back(value);
        }
        if (w[0] == "region" && v.size() == 4) {
            out.region = {v[0], v[1], v[2], v[3]};
            if (std::string problem = checkRegion(out.region); !problem.empty()) {
                error = where + problem;
                return false;
            }
            // A later region line replaces this one, but maps read before it were checked against
            // the earlier region.
            haveRegion = true;
        } else if (w[0] == "map" && w.size() == 6 && v.size() == 4) {
            // The four numbers fill the rectangle in the order TOP BOTTOM LEFT RIGHT, as written
            // on the line.
            MapEntry entry{w[1], {v[0], v[1], v[2], v[3]}};
            if (entry.fileName.find('/') != std::string::npos || entry.fileName.front() == '.') {
                error = where + "a map's name must be a plain file name";
                return false;
            }
            if (std::string problem = checkMapRect(entry.rect); !problem.empty()) {
                error = where + problem;
                return false;
            }
            // The edges may lie on the region's edges; with no region read yet, every map line
            // fails here.
            if (!haveRegion || entry.rect.left < out.region.west || entry.rect.right > out.region.east ||
                entry.rect.bottom < out.region.south || entry.rect.top > out.region.north) {
                error = where + "the map lies outside the region given before it";
                return false;
            }
            out.maps.push_back(entry);
        } else {
            error = where + "expected \"region W S E N\" or \"map NAME TOP BOTTOM LEFT RIGHT\"";
            return false;
        }
    }
    // Empty text or comments only end up here, as does a region with no map line.
    if (!haveRegion || out.maps.empty()) {
        error = "the manifest names no region or no map";
        return false;
    }
    manifest = std::move(out);
    return true;
}

}  // namespace mapgen
