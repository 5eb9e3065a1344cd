// The browser build has no PNG library: the page saves the screen as a PNG
// itself (from its canvas). The headless options that write pictures or
// texts are refused with a reason instead.
#include "display/Png.h"

namespace display {

bool writeScreenPng(const Screen&, const std::string& path, std::string& error) {
    error = path + ": pictures are saved by the page in the browser (Save PNG)";
    return false;
}

bool writeIndexedPng(const std::string& path, int, int, const std::vector<std::uint8_t>&, std::string& error) {
    error = path + ": PNG pictures are not written in the browser";
    return false;
}

bool writeScreenText(const Screen&, const std::string& path, std::string& error) {
    error = path + ": screen texts are not written in the browser";
    return false;
}

}  // namespace display
