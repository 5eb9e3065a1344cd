/*
 * Locates data files in the program's folder list and composes the text of the data-file-not-found
 * screen. findDataFile takes the first regular file across the folders, falling back to an entry
 * that exists but is no regular file. mapsInFolders lists the .esp files in those folders, and
 * notFoundLines uses it with bundledMapNames to show the user's own maps beside the bundled ones.
 */
#include "kernel/DataFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "map/Frames.h"
#include "map/MapFile.h"
#include "base/Folders.h"

namespace kernel {

std::string findDataFile(const std::vector<std::string>& folders, const std::string& name) {
    // A name with a folder in it is looked up there only.
    if (name.find('/') != std::string::npos) return map::findFileIgnoringCase(name);
    // A regular file in any folder wins over a broken entry (a FIFO, a link
    // loop) in an earlier one; failing any, the first broken entry is named,
    // so that it is refused rather than called missing.
    std::string broken;
    for (const std::string& folder : folders) {
        // The current-folder entry leaves the name bare instead of putting a folder before it.
        const std::string candidate = folder == base::currentFolder ? name : folder + "/" + name;
        const map::FileMatch match = map::matchFileIgnoringCase(candidate);
        if (match.regular) return match.path;
        // Only the first non-empty path is kept; an empty path (nothing in that folder) leaves a
        // later folder free to set it.
        if (broken.empty()) broken = match.path;
    }
    return broken;
}

std::string searchedFoldersLine(const std::vector<std::string>& folders, std::size_t maxLength) {
    std::string line = "Searched:";
    for (std::size_t k = 0; k < folders.size(); ++k) {
        line += k == 0 ? " " : ", ";
        line += base::folderForDisplay(folders[k]);
    }
    if (line.size() > maxLength) {
        const std::string more = "...";
        // Example with maxLength 10: "Searched: /a, /b" becomes "Searche" plus "...". With
        // maxLength 3 or less the dots themselves are cut, so 2 gives "..".
        line = line.substr(0, maxLength > more.size() ? maxLength - more.size() : 0) + more;
        line.resize(std::min(line.size(), maxLength));
    }
    return line;
}

std::string bundledMapNames() { return "map, east, west, europe, australia"; }

bool isBundledMapName(const std::string& name) {
    std::string folded = name;
    for (char& ch : folded) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (folded.empty() || folded.find(',') != std::string::npos) return false;
    // Commas frame both the list and the name, so "ea" does not match inside "east", and a name
    // holding a comma, refused above, cannot span two entries.
    return (", " + bundledMapNames() + ",").find(", " + folded + ",") != std::string::npos;
}

std::vector<std::string> mapsInFolders(const std::vector<std::string>& folders, std::size_t limit) {
    namespace fs = std::filesystem;
    std::set<std::string> names;
    // A folder of thousands of files is not read to its end.
    constexpr std::size_t maxEntriesPerFolder = 4096;
    for (const std::string& folder : folders) {
        std::error_code error;
        fs::directory_iterator it(folder.empty() ? "." : folder, error);
        std::size_t seen = 0;
        for (; !error && it != fs::directory_iterator() && seen < maxEntriesPerFolder; it.increment(error), ++seen) {
            std::string name = it->path().filename().string();
            // Names of four characters or fewer cannot hold a stem before ".esp".
            if (name.size() <= 4) continue;
            for (char& ch : name) {
                if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
            }
            if (name.compare(name.size() - 4, 4, ".esp") != 0) continue;
            std::error_code typeError;
            // is_regular_file follows links, so a link to a regular file counts, while a folder
            // named "x.esp" does not.
            if (!fs::is_regular_file(it->path(), typeError)) continue;
            names.insert(name.substr(0, name.size() - 4));
        }
    }
    std::vector<std::string> out(names.begin(), names.end());
    // The set is sorted, so the cut keeps the alphabetically first names.
    if (out.size() > limit) out.resize(limit);
    return out;
}

std::vector<std::string> notFoundLines(const std::string& shownName, const std::vector<std::string>& folders,
                                       bool isMap) {
    std::vector<std::string> lines;
    lines.push_back(shownName + " not found.");
    lines.push_back(shownName + " must be in the same directory as TULVEN.EXE");
    lines.push_back(searchedFoldersLine(folders, std::string::npos));
    if (!isMap) return lines;
    // The user's own maps in those folders, besides the bundled ones.
    const std::string bundled = bundledMapNames();
    std::string others;
    // The 40 names include any bundled maps, which are dropped here, so fewer than 40 others can
    // show.
    for (const std::string& name : mapsInFolders(folders, 40)) {
        const std::string listed = ", " + bundled + ",";
        if (listed.find(", " + name + ",") == std::string::npos) others += (others.empty() ? "" : ", ") + name;
    }
    lines.push_back("Bundled maps: " + bundled + (others.empty() ? "" : "; also found: " + others));
    lines.push_back("Regions (made from the world atlas): " + map::regionNames());
    return lines;
}

}  // namespace kernel
