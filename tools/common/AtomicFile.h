// Output files of the data generators are written whole or not at all: the
// bytes go to a temporary file beside the target, which is renamed over the
// target only once it has been written and closed without error. A failed
// write leaves the old file (or no file) in place and no temporary behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace toolio {

// Returns false and sets `error` (a sentence naming the file) on failure.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string& error);

// Reads a whole file; false (with `error`) when it cannot be opened or read.
bool readFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::string& error);
bool readTextFile(const std::filesystem::path& path, std::string& text, std::string& error);

// Strict number parsing for command-line options: the whole text must be the
// number, with no blanks, and a double must be finite.
bool parseDouble(const std::string& text, double& value);
bool parseInt(const std::string& text, int& value);

}  // namespace toolio
