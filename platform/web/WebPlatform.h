// The browser front end: the screen model drawn on a <canvas>, with the
// page's keyboard, mouse, Web Audio and clock behind the one platform
// interface. It is compiled only by the WebAssembly build (web/build.sh);
// the page's own script (web/page.js) holds the canvas, takes the events and
// keeps them in a queue that this front end empties.
//
// The program waits for input deep inside its handlers. In the browser those
// waits hand control back to the page (Asyncify), so that the page paints
// and takes input meanwhile: waitForInput sleeps until an event arrives, and
// pump() gives the page a turn at least every few tens of milliseconds while
// an analysis runs.
//
// Picture files the program writes (F6) and the files of E's exports are
// offered to the user as downloads under their own names as soon as the
// program has closed them; a map W saves is offered when the program asks
// (offerDownload), the bundled maps beside it never.
//
// What every front end does alike comes from the front-end kit in platform/:
// the keys' encoding and the keys the browser keeps (Keys.h), the mouse
// driver (Pointer.h), repainting by screen generation (ShownScreen.h), the
// palette as RGBA bytes (PixelFormat.h), the pacing of pump (Pacing.h) and
// the clock (Clock.h). The page only translates the browser's events and
// shows what it is given.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Keys.h"
#include "platform/Pacing.h"
#include "platform/PixelFormat.h"
#include "platform/Platform.h"
#include "platform/Pointer.h"
#include "platform/ShownScreen.h"

namespace platform::web {

class WebPlatform final : public platform::Platform {
public:
    // `offeredExtensions`: the exports' (".geojson", ...; any case), offered
    // besides F6's PCX.
    explicit WebPlatform(std::vector<std::string> offeredExtensions);
    // The program has ended: the page shows the last screen and says so.
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    // Cheap when called again soon: only every 25 ms is the screen painted,
    // the events taken and the page given a turn.
    void pump() override;
    // The calls before the throttle's next clock reading only count: the
    // page's input and its painting wait for a turn, which only a reading
    // can make due.
    long quietPumps() const override;
    void passQuietPumps(long count) override;
    // Paints, then sleeps until an event arrives or 100 ms pass; not at all
    // when input was taken at a step boundary since the last wait. Always true.
    // Tells the page when typed entry begins and ends (its phone keyboard).
    bool waitForInput() override;

    bool mouseReset() override;  // true: a page always has a pointer; hides it
    void mouseShow() override;
    void mouseHide() override;
    // Buttons and position in screen pixels, inside the range set; a click
    // that came and went between two looks is reported once as held.
    MouseState mouseState() override;
    void mouseSetRange(int x1, int y1, int x2, int y2) override;

    // 880 Hz for 150 ms through Web Audio; silent where the page has none.
    void beep() override;
    float secondsSinceMidnight() override;
    // The file offered at once and removed from the page's memory. Always true.
    bool offerDownload(const std::string& fileName) override;

private:
    // A key the page passes on by the browser's name for it (pageKeys_).
    struct PageKey {
        bool function = false;
        int functionKey = 0;
        NamedKey named = NamedKey::Enter;
    };

    bool isOfferedFile(const std::string& fileName) const;
    void takeEvents();
    void paintIfChanged();
    void offerWrittenPictures();
    void offerFile(const std::filesystem::path& path);
    void pageTurn(bool present);

    std::vector<std::string> offeredExtensions_;  // upper case, with the dot
    std::vector<PageKey> pageKeys_;    // in the order the page was told their names
    PumpThrottle throttle_;
    InputArrival arrival_;
    MouseDriver mouse_;
    ShownScreen shown_;
    PaletteWords rgbaWords_{};
    std::vector<std::uint32_t> rgba_;  // what the canvas is given
    bool textEntryTold_ = false;       // the page was last told that typed entry waits
};

// The browser front end on the page's canvas, offering F6's pictures and
// the files of these extensions; nullptr (with the reason) when the page has
// no canvas for it.
std::unique_ptr<platform::Platform> openPage(std::string& whyNot, std::vector<std::string> offeredExtensions);

}  // namespace platform::web
