#include "app/MapChoice.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/Files.h"
#include "base/Folders.h"
#include "kernel/DataFiles.h"
#include "map/Atlas.h"
#include "geodesy/GridSquare.h"
#include "map/Frames.h"
#include "map/ViewProjection.h"
#include "map/MapFile.h"

namespace app {

std::string knownMaps() {
    return "bundled maps: " + kernel::bundledMapNames() + "; regions: " + map::regionNames();
}

bool resolveMapChoice(MapChoice& choice, kernel::MapRequest& request, std::string& error) {
    const int frameOptions = !choice.frame.empty() + !choice.centre.empty() + !choice.region.empty();
    if (frameOptions > 1) {
        error = "give one of --frame, --centre and --region";
        return false;
    }
    if (!choice.span.empty() && choice.centre.empty()) {
        error = "--span goes with --centre";
        return false;
    }
    if (frameOptions == 1 && !choice.mapName.empty()) {
        error = "a map name and " + std::string(!choice.frame.empty() ? "--frame" : !choice.centre.empty() ? "--centre" : "--region") + " cannot both be given";
        return false;
    }
    const std::vector<std::string> folders = base::dataFolders(base::environmentOfThisProcess());
    if (!choice.frame.empty()) {
        error = map::parseFrame(choice.frame, request.rect);
        request.name = "FRAME";
    } else if (!choice.centre.empty()) {
        double span = 40;
        if (!choice.span.empty()) error = map::parseSpan(choice.span, span);
        if (error.empty()) error = map::frameAroundGrid(choice.centre, span, request.rect);
        std::string upper = choice.centre;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        request.name = upper;
    } else {
        const std::string name = !choice.region.empty() ? choice.region : choice.mapName;
        if (name.empty()) return true;
        // A name with a folder is a map file's path, never a region.
        if (choice.region.empty() && name.find('/') != std::string::npos) return true;
        // A map file of that name keeps precedence over a region.
        if (choice.region.empty() && !kernel::findDataFile(folders, map::mapFileName(name)).empty()) return true;
        const map::NamedRegion* region = map::findRegion(name);
        if (region == nullptr) {
            // --region with a map's name (the list of the message names the
            // bundled maps beside the regions): that map, as MAP opens it.
            if (!choice.region.empty() && name.find('/') == std::string::npos &&
                !kernel::findDataFile(folders, map::mapFileName(name)).empty()) {
                choice.mapName = name;
                choice.region.clear();
                return true;
            }
            if (!choice.region.empty()) {
                error = "no region \"" + base::printableExcerpt(name) + "\"; " + knownMaps();
                return false;
            }
            // An unknown map name: the program says so on its screen as it always has.
            std::fprintf(stderr, "quorvane: no map file %s.esp and no such region; %s\n",
                         base::printableExcerpt(name).c_str(), knownMaps().c_str());
            return true;
        }
        request.rect = region->rect;
        request.name = region->name;
        for (char& ch : request.name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        choice.mapName.clear();
    }
    if (!error.empty()) return false;
    std::string path = kernel::findDataFile(folders, map::atlasFileName);
    if (path.empty()) path = map::atlasFileName;
    auto atlas = std::make_shared<map::Atlas>();
    if (!map::readAtlasFile(path, *atlas, error)) return false;
    request.atlas = std::move(atlas);
    request.fromAtlas = true;
    return true;
}

bool resolveAzimuthal(bool azimuthal, const std::string& centre, const std::string& radius,
                      kernel::MapRequest& request, std::string& error) {
    if (!azimuthal) {
        if (!radius.empty()) error = "--radius goes with --azimuthal";
        return error.empty();
    }
    request.azimuthal.given = true;
    if (!radius.empty()) {
        char* end = nullptr;
        const double km = std::strtod(radius.c_str(), &end);
        if (end == radius.c_str() || *end != '\0' || !(km >= map::azimuthalMinRadiusKm && km <= map::azimuthalMaxRadiusKm)) {
            error = "--radius takes km from 500 to 20000, not \"" + base::printableExcerpt(radius) + "\"";
            return false;
        }
        request.azimuthal.radiusKm = km;
    }
    if (centre.empty()) return true;
    if (!geodesy::isGridSquare(centre) ||
        !map::gridCentre(centre, request.azimuthal.latitudeDeg, request.azimuthal.longitudeDeg)) {
        error = "--azimuthal: \"" + base::printableExcerpt(centre) + "\" is not a grid square (like FN31, PM95 or IO91WM)";
        return false;
    }
    request.azimuthal.centreGiven = true;
    const std::string wrong = map::checkAzimuthal(request.azimuthal.latitudeDeg, request.azimuthal.radiusKm);
    if (!wrong.empty()) {
        error = "--azimuthal: " + wrong;
        return false;
    }
    return true;
}

}  // namespace app
