// Finding the data files (the maps and the dip table) in the folders the
// front end names: the current directory first, so a user's own file wins.
#pragma once

#include <string>
#include <vector>

namespace kernel {

// The path of `name` in the first of `folders` that holds it (letters of any
// case); empty when none does. "." is the current directory.
std::string findDataFile(const std::vector<std::string>& folders, const std::string& name);

// "Searched: A, B, C": the folders as shown to the user, cut to `maxLength`
// characters with "..." at the end when longer.
std::string searchedFoldersLine(const std::vector<std::string>& folders, std::size_t maxLength);

}  // namespace kernel
