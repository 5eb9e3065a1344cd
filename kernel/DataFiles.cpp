#include "kernel/DataFiles.h"

#include <algorithm>

#include "map/MapFile.h"
#include "base/Folders.h"

namespace kernel {

std::string findDataFile(const std::vector<std::string>& folders, const std::string& name) {
    for (const std::string& folder : folders) {
        const std::string candidate = folder == base::currentFolder ? name : folder + "/" + name;
        std::string found = map::findFileIgnoringCase(candidate);
        if (!found.empty()) return found;
    }
    return {};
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
