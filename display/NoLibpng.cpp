// The picture writers of the browser build, which has no PNG library (the
// native build compiles Png.cpp instead, chosen in CMake): the page saves the
// screen as a PNG itself (from its canvas), and the captioned picture is
// written with uncompressed blocks (display/StoredPng.h) for the page to
// offer. The headless options that write screenshots or texts are refused
// with a reason instead.
#include "display/Png.h"

#include "base/Files.h"
#include "display/StoredPng.h"

namespace display {

bool writeScreenPng(const Screen&, const std::string& path, std::string& error) {
    error = path + ": pictures are saved by the page in the browser (Save PNG)";
    return false;
}

bool writeIndexedPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels,
                     std::string& error) {
    const std::string bytes = storedPng(width, height, pixels);
    if (bytes.empty()) {
        error = base::printableExcerpt(path, 200) + ": no picture to write";
        return false;
    }
    const int failure = base::writeOutputFile(path, base::OnFailure::RemovePartial, [&bytes](int fd) {
        return base::writeAll(fd, bytes.data(), bytes.size());
    });
    if (failure == 0) return true;
    error = base::printableExcerpt(path, 200) + ": " + base::writeErrorText(failure);
    return false;
}

bool writeScreenText(const Screen&, const std::string& path, std::string& error) {
    error = path + ": screen texts are not written in the browser";
    return false;
}

}  // namespace display
