// Finding the data files (the maps and the dip table) in the folders the
// front end names: the current directory first, so a user's own file wins.
#pragma once

#include <string>
#include <vector>

namespace kernel {

// The path of `name` in the first of `folders` that holds it as a regular
// file (letters of the name's last part in any case). When none does, the
// first entry that exists but is no regular file (a folder, device, FIFO or
// link loop), for the reader to refuse; empty when there is none either.
// A name with a folder in it ("../maps/east.esp") is looked up there only.
// "." is the current directory.
std::string findDataFile(const std::vector<std::string>& folders, const std::string& name);

// "Searched: A, B, C": the folders as shown to the user, cut to `maxLength`
// characters with "..." at the end when longer.
std::string searchedFoldersLine(const std::vector<std::string>& folders, std::size_t maxLength);

// The maps that come with the program, by name: "map, east, west, ...".
std::string bundledMapNames();
// True when `name` (any case, without ".esp") is one of them.
bool isBundledMapName(const std::string& name);

// The maps (".esp" files, any case) in `folders`, by name without ".esp" in
// lower case, sorted, each once; at most `limit` names. Folders that cannot
// be read are passed over.
std::vector<std::string> mapsInFolders(const std::vector<std::string>& folders, std::size_t limit);

// What the data-file-not-found screen says, one line each and uncut: the file
// not found, where it must be, the folders searched; for a map also the maps
// found in those folders and the regions made from the world atlas.
std::vector<std::string> notFoundLines(const std::string& shownName, const std::vector<std::string>& folders,
                                       bool isMap);

}  // namespace kernel
