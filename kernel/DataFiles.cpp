#include "kernel/DataFiles.h"

#include <algorithm>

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
        const std::string candidate = folder == base::currentFolder ? name : folder + "/" + name;
        const map::FileMatch match = map::matchFileIgnoringCase(candidate);
        if (match.regular) return match.path;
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
        line = line.substr(0, maxLength > more.size() ? maxLength - more.size() : 0) + more;
        line.resize(std::min(line.size(), maxLength));
    }
    return line;
}

}  // namespace kernel
