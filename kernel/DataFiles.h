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

}  // namespace kernel
