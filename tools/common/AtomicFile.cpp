/*
 * Writes a file by way of a temporary beside it that is renamed over the target, reads whole files
 * into byte or text buffers, and parses option numbers strictly. The file functions report failure
 * by returning false with a sentence naming the path in `error`. The parsers return false and
 * leave `value` untouched when the text is not wholly a number. readTextFile goes through
 * readFile, so both give the same messages.
 */
#include "common/AtomicFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include <unistd.h>

namespace toolio {

bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string& error) {
    // The temporary lies in the target's own directory, so that the final
    // rename never crosses file systems and so replaces the target in one step.
    std::filesystem::path temporary = path;
    // The process id in the name keeps two runs writing the same target from sharing one
    // temporary: for out.dat and pid 4321 the temporary is out.dat.tmp-4321.
    temporary += ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    {
        // trunc empties a leftover temporary of the same name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create " + temporary.string() + " to write " + path.string();
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing before the check makes a failure to flush the buffered bytes show in the stream
        // state, not only a failure of write itself.
        out.close();
        if (!out) {
            std::error_code ignored;
            // Removal errors are ignored so that the cleanup never replaces the message about the
            // write.
            std::filesystem::remove(temporary, ignored);
            error = "cannot write " + path.string() + " (writing the temporary file failed)";
            return false;
        }
    }
    std::error_code ec;
    // rename replaces an existing target in one step; if it fails, the target is unchanged and the
    // temporary is removed below.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        error = "cannot write " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool readFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path.string();
        return false;
    }
    // Reaching the end of the file sets eof and fail, so only bad() marks a real read error.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path.string();
        return false;
    }
    return true;
}

bool readTextFile(const std::filesystem::path& path, std::string& text, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readFile(path, bytes, error)) return false;
    // The bytes are copied unchanged, with no newline conversion.
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool parseDouble(const std::string& text, double& value) {
    if (text.empty()) return false;
    double parsed = 0;
    const char* end = text.data() + text.size();
    // from_chars uses the C locale and takes no leading blank or '+', so " 2", "+2" and "1,5"
    // fail. "1e400" gives result_out_of_range, and "inf" or "nan" parse but are rejected by
    // isfinite.
    auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    // ptr != end rejects trailing text: "110km" stops at the 'k'.
    if (ec != std::errc() || ptr != end || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool parseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    int parsed = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (*begin == '+') {  // "+10" is as good as "10", but "+-10" is nothing
        ++begin;
        if (begin != end && *begin == '-') return false;
    }
    // from_chars for int takes a leading '-', so "-5" parses, and an overflowing "3000000000"
    // gives result_out_of_range.
    auto [ptr, ec] = std::from_chars(begin, end, parsed);
    // begin == end rejects a lone "+".
    if (ec != std::errc() || ptr != end || begin == end) return false;
    value = parsed;
    return true;
}

}  // namespace toolio
