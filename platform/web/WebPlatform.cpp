#include "platform/web/WebPlatform.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

// The page's side of the front end lives in Module.qv (web/page.js). Each
// function below is one call into it.

// The next waiting input: -1 none; 0..255 a character; 0x100 + scan code a
// key without a character code; 0x1000 + n function key n.
EM_JS(int, qv_next_event, (), { return Module.qv.nextEvent(); });
// Pointer state into out[0..3]: x, y (screen pixels, held in the range),
// left, right.
EM_JS(void, qv_mouse, (int* out), { Module.qv.mouseState(out); });
EM_JS(void, qv_set_range, (int x1, int y1, int x2, int y2), { Module.qv.setRange(x1, y1, x2, y2); });
EM_JS(void, qv_show_pointer, (int shown), { Module.qv.showPointer(shown != 0); });
// The screen as RGBA bytes, 640 x 350, top row first.
EM_JS(void, qv_paint, (const unsigned char* rgba), { Module.qv.paint(rgba); });
EM_JS(void, qv_beep, (), { Module.qv.beep(); });
EM_JS(double, qv_seconds_since_midnight, (), { return Module.qv.secondsSinceMidnight(); });
EM_JS(void, qv_offer_file, (const char* name, const unsigned char* bytes, int size),
      { Module.qv.offerFile(UTF8ToString(name), bytes, size); });
EM_JS(void, qv_program_ended, (), { Module.qv.programEnded(); });
EM_JS(int, qv_has_page, (), { return (typeof Module.qv === 'object' && Module.qv.ready()) ? 1 : 0; });
// A turn for the page: returns once the page has taken its input and painted.
EM_ASYNC_JS(void, qv_turn, (), { await Module.qv.turn(); });
// Sleeps until input arrives or timeout_ms pass. `settled`: the program has
// taken every input so far and waits for more (what the page's test hooks wait for).
EM_ASYNC_JS(void, qv_wait, (int timeout_ms, int settled), { await Module.qv.wait(timeout_ms, settled != 0); });

namespace platform::web {

namespace {

// A scan calls pump() for every point it tests; only this often does the
// page get a turn: the picture is painted and input taken at least every
// 50 ms while an analysis runs, and the turns take a small share of it.
constexpr double pageTurnInterval_ms = 25;
// Reading the clock costs a call into the page. The boundaries of a scan are
// a few microseconds apart, those of the AU scans up to milliseconds: the
// clock is read every so many boundaries, that number adjusted so that the
// readings fall about a millisecond apart.
constexpr double clockReadSpacing_ms = 1.0;
constexpr unsigned maxBoundariesPerClockRead = 256;
constexpr int waitTimeout_ms = 100;

constexpr int extendedKeyBase = 0x100;
constexpr int functionKeyBase = 0x1000;

bool isPictureFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& ch : extension) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return extension == ".PCX";
}

}  // namespace

WebPlatform::WebPlatform() : rgba_(static_cast<std::size_t>(display::screenWidthPx) * display::screenHeightPx) {
    for (std::size_t k = 0; k < display::palette.size(); ++k) {
        // RGBA bytes in memory order, read as one little-endian word.
        paletteWords_[k] = 0xFF000000u | (std::uint32_t{display::palette[k].blue} << 16) |
                           (std::uint32_t{display::palette[k].green} << 8) | display::palette[k].red;
    }
    // Like the mouse driver before its first "show": no pointer.
    qv_show_pointer(0);
    lastTurnMs_ = emscripten_get_now();
}

WebPlatform::~WebPlatform() {
    paintIfChanged();
    qv_program_ended();
}

void WebPlatform::takeEvents() {
    for (;;) {
        const int event = qv_next_event();
        if (event < 0) return;
        takenSinceWait_ = true;
        if (event >= functionKeyBase) {
            input.functionKeys.push_back(event - functionKeyBase);
        } else if (event >= extendedKeyBase) {
            std::string key(2, '\0');
            key[1] = static_cast<char>(event - extendedKeyBase);
            input.keys.push_back(key);
        } else {
            input.keys.emplace_back(1, static_cast<char>(event));
        }
    }
}

void WebPlatform::paintIfChanged() {
    if (paintedOnce_ && screen.generation == paintedGeneration_) return;
    paintedGeneration_ = screen.generation;
    paintedOnce_ = true;
    for (std::size_t k = 0; k < rgba_.size(); ++k) rgba_[k] = paletteWords_[screen.pixels[k] & 0x0F];
    qv_paint(reinterpret_cast<const unsigned char*>(rgba_.data()));
}

// The picture export writes its file and closes it within one step; the
// next turn hands it to the user and removes it from the page's memory, so
// that the same name saved again is offered again.
void WebPlatform::offerWrittenPictures() {
    std::error_code error;
    std::vector<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        if (entry.is_regular_file(error) && isPictureFile(entry.path())) written.push_back(entry.path());
    }
    for (const auto& path : written) {
        // The browser's file system reports a file creation mask of 0777, so
        // a file made with the mask applied has no permissions at all: the
        // page is its only reader.
        std::filesystem::permissions(path, std::filesystem::perms::owner_read, std::filesystem::perm_options::add,
                                     error);
        std::ifstream file(path, std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        file.close();
        qv_offer_file(path.filename().string().c_str(), bytes.data(), static_cast<int>(bytes.size()));
        std::filesystem::remove(path, error);
    }
}

void WebPlatform::pageTurn() {
    paintIfChanged();
    offerWrittenPictures();
    qv_turn();
    takeEvents();
    lastTurnMs_ = lastClockReadMs_ = emscripten_get_now();
}

void WebPlatform::pump() {
    if (++pumpsSinceClock_ < pumpsPerClockRead_) return;
    pumpsSinceClock_ = 0;
    const double now = emscripten_get_now();
    const double sinceRead = now - lastClockReadMs_;
    lastClockReadMs_ = now;
    if (sinceRead < clockReadSpacing_ms / 2) {
        pumpsPerClockRead_ = std::min(pumpsPerClockRead_ * 2, maxBoundariesPerClockRead);
    } else if (sinceRead > clockReadSpacing_ms * 2) {
        pumpsPerClockRead_ = std::max(pumpsPerClockRead_ / 4, 1u);
    }
    if (now - lastTurnMs_ < pageTurnInterval_ms) return;
    pageTurn();
}

bool WebPlatform::waitForInput() {
    paintIfChanged();
    offerWrittenPictures();
    // Input that arrived since the last wait ends this one at once (it may
    // have been taken at a turn just before). Input that was there already
    // does not: a function key pressed during a typed entry waits for the
    // Enter, and the wait for that must sleep.
    takeEvents();
    if (!takenSinceWait_) {
        // Settled: every key taken so far has been used (function keys may
        // wait for the end of an entry).
        qv_wait(waitTimeout_ms, input.keys.empty() ? 1 : 0);
        takeEvents();
    }
    takenSinceWait_ = false;
    lastTurnMs_ = lastClockReadMs_ = emscripten_get_now();
    // A wait for a click passes one boundary a poll: the clock is read at each.
    pumpsPerClockRead_ = 1;
    return true;
}

bool WebPlatform::mouseReset() {
    mouseHide();
    qv_set_range(0, 0, display::screenWidthPx - 1, display::screenHeightPx - 1);
    return true;
}

void WebPlatform::mouseShow() { qv_show_pointer(1); }
void WebPlatform::mouseHide() { qv_show_pointer(0); }

MouseState WebPlatform::mouseState() {
    // A wait for a click polls here; the page must get its turns meanwhile.
    pump();
    std::array<int, 4> out{};
    qv_mouse(out.data());
    MouseState state;
    state.x = out[0];
    state.y = out[1];
    state.left = out[2] != 0;
    state.right = out[3] != 0;
    return state;
}

void WebPlatform::mouseSetRange(int x1, int y1, int x2, int y2) {
    const int left = std::clamp(std::min(x1, x2), 0, display::screenWidthPx - 1);
    const int right = std::clamp(std::max(x1, x2), 0, display::screenWidthPx - 1);
    const int top = std::clamp(std::min(y1, y2), 0, display::screenHeightPx - 1);
    const int bottom = std::clamp(std::max(y1, y2), 0, display::screenHeightPx - 1);
    qv_set_range(left, top, right, bottom);
}

void WebPlatform::beep() { qv_beep(); }

float WebPlatform::secondsSinceMidnight() { return static_cast<float>(qv_seconds_since_midnight()); }

std::unique_ptr<platform::Platform> openPage(std::string& whyNot) {
    if (qv_has_page() == 0) {
        whyNot = "the page has no canvas for the screen";
        return nullptr;
    }
    return std::make_unique<WebPlatform>();
}

}  // namespace platform::web
