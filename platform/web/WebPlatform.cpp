#include "platform/web/WebPlatform.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/Beep.h"
#include "platform/Clock.h"
#include "platform/web/BrowserKeys.h"

// The page's side of the front end lives in Module.qv (web/page.js). Each
// function below is one call into it.

// The keys without a character that the page passes on, by the browser's
// names (KeyboardEvent.key), blank-separated; every other such key stays the
// browser's.
EM_JS(void, qv_take_keys, (const char* names), { Module.qv.takeKeys(UTF8ToString(names)); });
// The next waiting input: -1 none; 0..0xFFFF a typed character; keyEvent + i
// the i-th key of qv_take_keys; buttonEvent + 2 * button + (1 pressed, 0
// released), button 0 the left, 1 the right; pointerEvent + 1 when the
// user's buttons are now a finger's, pointerEvent + 0 a mouse's. details[0]: its time
// (performance.now(), the clock of emscripten_get_now); details[1]: 1 for a
// key's repeat while it is held.
EM_JS(int, qv_next_event, (double* details), { return Module.qv.nextEvent(details); });
// The pointer's screen pixel into out[0..1], held in the range last set.
EM_JS(void, qv_mouse, (int* out), { Module.qv.mouseState(out); });
EM_JS(void, qv_set_range, (int x1, int y1, int x2, int y2), { Module.qv.setRange(x1, y1, x2, y2); });
EM_JS(void, qv_show_pointer, (int shown), { Module.qv.showPointer(shown != 0); });
// The screen as RGBA bytes, 640 x 350, top row first.
EM_JS(void, qv_paint, (const unsigned char* rgba), { Module.qv.paint(rgba); });
EM_JS(void, qv_beep, (int frequency_Hz, int duration_ms), { Module.qv.beep(frequency_Hz, duration_ms); });
EM_JS(void, qv_offer_file, (const char* name, const unsigned char* bytes, int size),
      { Module.qv.offerFile(UTF8ToString(name), bytes, size); });
EM_JS(void, qv_program_ended, (), { Module.qv.programEnded(); });
// Typed entry has begun (1) or ended (0): the page brings up a phone's keyboard for it.
EM_JS(void, qv_text_entry, (int on), { Module.qv.textEntry(on != 0); });
EM_JS(int, qv_has_page, (), { return (typeof Module.qv === 'object' && Module.qv.ready()) ? 1 : 0; });
// A turn for the page: returns once the page has taken its input and painted.
EM_ASYNC_JS(void, qv_turn, (), { await Module.qv.turn(); });
// Sleeps until input arrives or timeout_ms pass. `settled`: the program has
// taken every input so far and waits for more (what the page's test hooks wait for).
EM_ASYNC_JS(void, qv_wait, (int timeout_ms, int settled), { await Module.qv.wait(timeout_ms, settled != 0); });

namespace platform::web {

namespace {

// A scan calls pump() for every point it tests; only every 25 ms does the
// page get a turn: the picture is painted and input taken at least every
// 50 ms while an analysis runs, and the turns take a small share of it.
constexpr Pacing pagePacing{25, 25};

// The event codes of qv_next_event (web/page.js has the same numbers).
constexpr int keyEvent = 0x10000;
constexpr int buttonEvent = 0x20000;
constexpr int pointerEvent = 0x30000;

std::string upperCase(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

}  // namespace

// The files the program writes for its user: F6's PCX picture and the
// exports of E. The data files beside them (.esp, .dat, .atlas) are never
// offered.
bool WebPlatform::isOfferedFile(const std::string& fileName) const {
    const std::string extension = upperCase(std::filesystem::path(fileName).extension().string());
    return extension == ".PCX" ||
           std::find(offeredExtensions_.begin(), offeredExtensions_.end(), extension) != offeredExtensions_.end();
}

WebPlatform::WebPlatform(std::vector<std::string> offeredExtensions)
    : offeredExtensions_(std::move(offeredExtensions)), throttle_(pagePacing),
      rgbaWords_(paletteWords(PixelLayout::RgbaBytes)), rgba_(static_cast<std::size_t>(display::screenWidthPx) * display::screenHeightPx) {
    for (std::string& extension : offeredExtensions_) extension = upperCase(extension);
    // The page passes on the keys the browser does not keep, by their names.
    std::string names;
    for (const BrowserKey& key : browserKeys) {
        if (keptByBrowser.keeps(key.key)) continue;
        pageKeys_.push_back(PageKey{false, 0, key.key});
        names += std::string(names.empty() ? "" : " ") + std::string(key.name);
    }
    for (int n = 1; n <= maxFunctionKey; ++n) {
        if (keptByBrowser.keeps(n)) continue;
        pageKeys_.push_back(PageKey{true, n, NamedKey::Enter});
        names += " F" + std::to_string(n);
    }
    qv_take_keys(names.c_str());
    // Like the mouse driver before its first "show": no pointer.
    qv_show_pointer(0);
    throttle_.waited(emscripten_get_now());
}

WebPlatform::~WebPlatform() {
    paintIfChanged();
    qv_program_ended();
}

void WebPlatform::takeEvents() {
    for (;;) {
        std::array<double, 2> details{};
        const int event = qv_next_event(details.data());
        if (event < 0) return;
        bool taken = false;
        if (event >= pointerEvent) {
            touchPointer = event == pointerEvent + 1;
            continue;
        }
        if (event >= buttonEvent) {
            ButtonLatch& button = (event - buttonEvent) / 2 == 0 ? mouse_.left : mouse_.right;
            if ((event - buttonEvent) % 2 == 1) button.press(details[0]);
            else button.release();
            taken = true;
        } else if (event >= keyEvent) {
            const auto index = static_cast<std::size_t>(event - keyEvent);
            if (index >= pageKeys_.size()) continue;
            const PageKey& key = pageKeys_[index];
            const bool repeat = details[1] != 0;
            taken = key.function ? !repeat && passFunctionKey(input, keptByBrowser, key.functionKey)
                                 : passKey(input, keptByBrowser, key.named);
        } else {
            taken = passCharacter(input, static_cast<std::uint32_t>(event));
        }
        if (taken) arrival_.taken();
    }
}

void WebPlatform::paintIfChanged() {
    if (!shown_.changed(screen)) return;
    ShownScreen::Rows rows{};
    shown_.show(screen, rows);
    for (int y = 0; y < display::screenHeightPx; ++y) {
        if (!rows[static_cast<std::size_t>(y)]) continue;
        colourPixels(shown_.row(y), display::screenWidthPx, rgbaWords_,
                     &rgba_[static_cast<std::size_t>(y) * display::screenWidthPx]);
    }
    qv_paint(reinterpret_cast<const unsigned char*>(rgba_.data()));
    throttle_.presented(emscripten_get_now());
}

// The picture and result exports write their file and close it within one
// step; the next turn hands it to the user and removes it from the page's
// memory, so that the same name saved again is offered again.
void WebPlatform::offerWrittenPictures() {
    std::error_code error;
    std::vector<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        if (entry.is_regular_file(error) && isOfferedFile(entry.path().filename().string())) written.push_back(entry.path());
    }
    for (const auto& path : written) offerFile(path);
}

void WebPlatform::offerFile(const std::filesystem::path& path) {
    std::error_code error;
    // The browser's file system reports a file creation mask of 0777, so
    // a file made with the mask applied has no permissions at all: the
    // page is its only reader.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read, std::filesystem::perm_options::add, error);
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    file.close();
    qv_offer_file(path.filename().string().c_str(), bytes.data(), static_cast<int>(bytes.size()));
    std::filesystem::remove(path, error);
}

bool WebPlatform::offerDownload(const std::string& fileName) {
    offerFile(fileName);
    return true;
}

void WebPlatform::pageTurn(bool present) {
    if (present) paintIfChanged();
    offerWrittenPictures();
    qv_turn();
    takeEvents();
    throttle_.looked(emscripten_get_now());
}

void WebPlatform::pump() {
    const PumpThrottle::Due due = throttle_.call(emscripten_get_now);
    if (due == PumpThrottle::Due::Nothing) return;
    pageTurn(due == PumpThrottle::Due::LookAndPresent);
}

long WebPlatform::quietPumps() const { return throttle_.quietCalls(); }

void WebPlatform::passQuietPumps(long count) { throttle_.passQuietCalls(count); }

bool WebPlatform::waitForInput() {
    if (textCursor.shown != textEntryTold_) {
        textEntryTold_ = textCursor.shown;
        qv_text_entry(textEntryTold_ ? 1 : 0);
    }
    paintIfChanged();
    offerWrittenPictures();
    takeEvents();
    if (!arrival_.takenSinceWait()) {
        // Settled: every key taken so far has been used (function keys may
        // wait for the end of an entry).
        qv_wait(waitForInputLimit_ms, input.keys.empty() ? 1 : 0);
        takeEvents();
        arrival_.takenSinceWait();  // ends this wait, not the next
    }
    throttle_.waited(emscripten_get_now());
    return true;
}

bool WebPlatform::mouseReset() {
    mouse_.reset();
    qv_show_pointer(0);
    qv_set_range(0, 0, display::screenWidthPx - 1, display::screenHeightPx - 1);
    return true;
}

void WebPlatform::mouseShow() {
    mouse_.show();
    qv_show_pointer(1);
}

void WebPlatform::mouseHide() {
    mouse_.hide();
    qv_show_pointer(0);
}

MouseState WebPlatform::mouseState() {
    // A wait for a click polls here; the page must get its turns meanwhile.
    pump();
    std::array<int, 2> at{};
    qv_mouse(at.data());
    return mouse_.state({at[0], at[1]}, emscripten_get_now());
}

void WebPlatform::mouseSetRange(int x1, int y1, int x2, int y2) {
    mouse_.setRange(x1, y1, x2, y2);
    const ScreenRange& range = mouse_.range();
    qv_set_range(range.x1, range.y1, range.x2, range.y2);
}

void WebPlatform::beep() { qv_beep(beepFrequency_Hz, beepDuration_ms); }

float WebPlatform::secondsSinceMidnight() { return clockReading(localHundredthsSinceMidnight()); }

std::unique_ptr<platform::Platform> openPage(std::string& whyNot, std::vector<std::string> offeredExtensions) {
    if (qv_has_page() == 0) {
        whyNot = "the page has no canvas for the screen";
        return nullptr;
    }
    return std::make_unique<WebPlatform>(std::move(offeredExtensions));
}

}  // namespace platform::web
