// The front-end kit: what the window, the page and the script runner do
// alike, tested without any of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/CursorBlink.h"
#include "platform/Keys.h"
#include "platform/Pacing.h"
#include "platform/PixelFormat.h"
#include "platform/Pointer.h"
#include "platform/ShownScreen.h"

namespace {

using platform::NamedKey;

TEST(FrontEndKit, KeysAreEncodedOneWayAndKeptKeysNeverReachTheProgram) {
    // Keys without a character: a control character or 0 and the scan code.
    const std::pair<NamedKey, std::string> texts[] = {
        {NamedKey::Enter, "\r"},          {NamedKey::Backspace, "\b"},       {NamedKey::Escape, "\x1b"},
        {NamedKey::Tab, "\t"},            {NamedKey::Home, {'\0', 71}},      {NamedKey::Up, {'\0', 72}},
        {NamedKey::PageUp, {'\0', 73}},   {NamedKey::Left, {'\0', 75}},      {NamedKey::Right, {'\0', 77}},
        {NamedKey::End, {'\0', 79}},      {NamedKey::Down, {'\0', 80}},      {NamedKey::PageDown, {'\0', 81}},
        {NamedKey::Insert, {'\0', 82}},   {NamedKey::Delete, {'\0', 83}},   {NamedKey::CtrlS, "\x13"},
    };
    ASSERT_EQ(std::size(texts), platform::namedKeys.size());
    for (const auto& [key, text] : texts) {
        SCOPED_TRACE(std::string(platform::keyName(key)));
        EXPECT_EQ(platform::keyText(key), text);
        std::string shouted(platform::keyName(key));
        for (char& ch : shouted) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(platform::namedKeyCalled(shouted), key) << "names are read in any case";
    }
    EXPECT_FALSE(platform::namedKeyCalled("F1"));

    // Typed characters: printable ASCII only.
    const std::pair<std::uint32_t, bool> characters[] = {
        {0x1F, false}, {' ', true}, {'a', true}, {'~', true}, {0x7F, false}, {0xE9, false}, {0x20AC, false},
    };
    for (const auto& [code, taken] : characters) {
        platform::InputQueue input;
        EXPECT_EQ(platform::passCharacter(input, code), taken) << code;
        EXPECT_EQ(input.keys.size(), taken ? 1u : 0u) << code;
        if (taken) {
            EXPECT_EQ(input.keys.front(), std::string(1, static_cast<char>(code)));
        }
    }

    // Function keys: F1..F12, less what each front end keeps for itself.
    struct FunctionCase {
        int key;
        bool window, browser, script;
    };
    const FunctionCase functionKeys[] = {
        {0, false, false, false},  {1, true, true, true},    {10, true, true, true},
        {11, false, false, true},  {12, true, false, true},  {13, false, false, false},
    };
    for (const FunctionCase& c : functionKeys) {
        SCOPED_TRACE(c.key);
        const std::pair<platform::KeptKeys, bool> frontEnds[] = {
            {platform::keptByWindow, c.window}, {platform::keptByBrowser, c.browser}, {platform::keptByScript, c.script}};
        for (const auto& [kept, passed] : frontEnds) {
            platform::InputQueue input;
            EXPECT_EQ(platform::passFunctionKey(input, kept, c.key), passed);
            EXPECT_TRUE(input.keys.empty()) << "a function key is an event, never a key";
            ASSERT_EQ(input.functionKeys.size(), passed ? 1u : 0u);
            if (passed) {
                EXPECT_EQ(input.functionKeys.front(), c.key);
            }
        }
    }
    platform::InputQueue input;
    EXPECT_FALSE(platform::passKey(input, platform::keptByBrowser, NamedKey::Tab)) << "Tab moves the browser's focus";
    EXPECT_TRUE(platform::passKey(input, platform::keptByWindow, NamedKey::Tab));
    EXPECT_EQ(input.keys.size(), 1u);
    // Ctrl+S: the program's key in the window and in scripts; the page keeps it.
    platform::InputQueue ctrlS;
    EXPECT_FALSE(platform::passKey(ctrlS, platform::keptByBrowser, NamedKey::CtrlS)) << "the page's own Save PNG";
    EXPECT_TRUE(platform::passKey(ctrlS, platform::keptByWindow, NamedKey::CtrlS));
    EXPECT_TRUE(platform::passKey(ctrlS, platform::keptByScript, NamedKey::CtrlS));
    EXPECT_EQ(ctrlS.keys, (std::deque<std::string>{"\x13", "\x13"}));
}

TEST(FrontEndKit, AClickBetweenTwoLooksIsSeenOnceAndOnlyForAWhile) {
    // Times in ms; each step either presses, releases or looks.
    enum class Do { Press, Release, Look };
    struct Step {
        Do what;
        double at;
        bool seen = false;  // for Look: the button reported down
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"held", {{Do::Press, 0}, {Do::Look, 1000, true}, {Do::Look, 2000, true}}},
        {"released before the look", {{Do::Press, 0}, {Do::Release, 10}, {Do::Look, 100, true}, {Do::Look, 101, false}}},
        {"seen while held, then released", {{Do::Press, 0}, {Do::Look, 5, true}, {Do::Release, 10}, {Do::Look, 20, false}}},
        {"at the end of its lifetime", {{Do::Press, 0}, {Do::Release, 10}, {Do::Look, 250, true}}},
        {"too long ago", {{Do::Press, 0}, {Do::Release, 10}, {Do::Look, 251, false}}},
        {"a second click", {{Do::Press, 0}, {Do::Release, 1}, {Do::Look, 2, true}, {Do::Press, 300}, {Do::Release, 301}, {Do::Look, 302, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ButtonLatch button(platform::unseenPressLifetime_ms);
        for (const Step& step : c.steps) {
            if (step.what == Do::Press) button.press(step.at);
            else if (step.what == Do::Release) button.release();
            else EXPECT_EQ(button.look(step.at), step.seen) << "look at " << step.at;
        }
    }
}

TEST(FrontEndKit, MouseDriverHoldsThePointerInItsRangeAndResetForgetsUnseenClicks) {
    platform::MouseDriver mouse;
    EXPECT_FALSE(mouse.shown()) << "no pointer before the first show";
    mouse.show();
    mouse.setRange(619, 262, 20, 14);
    const platform::ScreenRange& range = mouse.range();
    EXPECT_EQ(range.x1, 20);
    EXPECT_EQ(range.y1, 14);
    EXPECT_EQ(range.x2, 619);
    EXPECT_EQ(range.y2, 262);
    const platform::MouseState outside = mouse.state({5, 400}, 0);
    EXPECT_EQ(outside.x, 20);
    EXPECT_EQ(outside.y, 262);

    mouse.left.press(0);
    mouse.left.release();
    mouse.right.press(0);
    mouse.reset();
    EXPECT_FALSE(mouse.shown());
    const platform::MouseState after = mouse.state({5, 400}, 1);
    EXPECT_FALSE(after.left) << "a click before the reset is forgotten";
    EXPECT_TRUE(after.right) << "a button still held stays held";
    EXPECT_EQ(after.x, 5);
    EXPECT_EQ(after.y, display::screenHeightPx - 1) << "the range is the whole screen again";
}

TEST(FrontEndKit, OnlyPixelsThatChangedAreShownAgain) {
    display::Screen screen;
    platform::ShownScreen shown;
    platform::ShownScreen::Rows rows{};
    EXPECT_TRUE(shown.changed(screen)) << "nothing shown yet";
    EXPECT_TRUE(shown.show(screen, rows));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), true), display::screenHeightPx);
    EXPECT_FALSE(shown.changed(screen));

    // Written again with the same pixels: a new generation, nothing to show.
    display::clearScreen(screen);
    ASSERT_NE(screen.generation, 0u);
    EXPECT_FALSE(shown.changed(screen));

    display::drawLine(screen, 3, 100, 3, 100, 14);
    display::drawLine(screen, 639, 349, 639, 349, 9);
    EXPECT_TRUE(shown.changed(screen));
    EXPECT_TRUE(shown.show(screen, rows));
    for (int y = 0; y < display::screenHeightPx; ++y) EXPECT_EQ(rows[static_cast<std::size_t>(y)], y == 100 || y == 349) << y;
    EXPECT_EQ(shown.row(100)[3], 14);
    EXPECT_FALSE(shown.show(screen, rows)) << "shown already";

    shown.forget();
    EXPECT_TRUE(shown.changed(screen));
    EXPECT_TRUE(shown.show(screen, rows));
    EXPECT_TRUE(rows[0]) << "after forget() every row";
}

TEST(FrontEndKit, PaletteAsWindowWordsAndCanvasBytes) {
    const platform::PaletteWords xrgb = platform::paletteWords(platform::PixelLayout::Xrgb8888);
    const platform::PaletteWords rgba = platform::paletteWords(platform::PixelLayout::RgbaBytes);
    EXPECT_EQ(xrgb[0], 0xFF000000u);
    EXPECT_EQ(xrgb[6], 0xFFAAAA00u) << "colour 6 is 170, 170, 0";
    EXPECT_EQ(xrgb[9], 0xFF5555FFu);
    for (std::size_t k = 0; k < rgba.size(); ++k) {
        unsigned char bytes[4];
        std::memcpy(bytes, &rgba[k], 4);
        EXPECT_EQ(bytes[0], display::palette[k].red) << k;
        EXPECT_EQ(bytes[1], display::palette[k].green) << k;
        EXPECT_EQ(bytes[2], display::palette[k].blue) << k;
        EXPECT_EQ(bytes[3], 255) << k;
    }
    const std::uint8_t colours[] = {1, 0x1F, 0xF6};
    std::uint32_t pixels[3] = {};
    platform::colourPixels(colours, 3, xrgb, pixels);
    EXPECT_EQ(pixels[0], xrgb[1]);
    EXPECT_EQ(pixels[1], xrgb[15]) << "only the low four bits count";
    EXPECT_EQ(pixels[2], xrgb[6]);
}

TEST(FrontEndKit, CursorIsOnAtOnceWhereverItMovesAndBlinksFromThere) {
    platform::CursorBlink blink;
    EXPECT_FALSE(blink.onAt(0));
    EXPECT_EQ(blink.untilNextChange(0), -1) << "no cursor: no blink to wake for";
    blink.follow({true, 20, 5}, 1000);
    const std::pair<double, bool> phases[] = {{1000, true}, {1264, true}, {1265, false}, {1529, false}, {1530, true}};
    for (const auto& [at, on] : phases) EXPECT_EQ(blink.onAt(at), on) << at;
    EXPECT_EQ(blink.untilNextChange(1100), 165);
    blink.follow({true, 20, 5}, 1300);
    EXPECT_FALSE(blink.onAt(1300)) << "standing still, it goes on blinking";
    blink.follow({true, 20, 6}, 1300);
    EXPECT_TRUE(blink.onAt(1300)) << "a typed key moved it: on at once";
    blink.follow({false, 20, 6}, 1400);
    EXPECT_FALSE(blink.onAt(1400));

    // The underline: the two bottom pixel rows of its cell, one cell wide.
    const platform::TextCursor cursor{true, 2, 3};
    std::vector<std::uint32_t> row(display::screenWidthPx, 0);
    for (int y = 14; y < 28; ++y) EXPECT_EQ(platform::underlines(cursor, y), y >= 26) << y;
    platform::drawCursorOver(row.data(), 27, cursor, 7);
    for (int x = 0; x < display::screenWidthPx; ++x) EXPECT_EQ(row[static_cast<std::size_t>(x)], x >= 16 && x < 24 ? 7u : 0u) << x;
}

TEST(FrontEndKit, PumpReadsTheClockRarelyAndLooksAndPresentsAtItsPace) {
    // A scan's boundaries 2 microseconds apart, for 100 ms.
    double now = 0;
    int readings = 0;
    const auto clock = [&] {
        ++readings;
        return now;
    };
    platform::PumpThrottle throttle({15, 40});
    throttle.waited(0);
    std::vector<double> looks, presents;
    for (int call = 0; call < 50000; ++call) {
        now += 0.002;
        const auto due = throttle.call(clock);
        if (due == platform::PumpThrottle::Due::Nothing) continue;
        looks.push_back(now);
        if (due == platform::PumpThrottle::Due::LookAndPresent) {
            presents.push_back(now);
            throttle.presented(now);
        }
    }
    EXPECT_LT(readings, 400) << "about one reading a millisecond, not one a call";
    ASSERT_GE(looks.size(), 5u);
    for (std::size_t k = 1; k < looks.size(); ++k) {
        EXPECT_GE(looks[k] - looks[k - 1], 15) << k;
        EXPECT_LT(looks[k] - looks[k - 1], 18) << "a look is not late by more than a few readings";
    }
    ASSERT_GE(presents.size(), 2u);
    for (std::size_t k = 1; k < presents.size(); ++k) EXPECT_GE(presents[k] - presents[k - 1], 40);

    // After a wait the rate of calls is unknown: the next calls read the clock.
    throttle.waited(now);
    readings = 0;
    throttle.call(clock);
    EXPECT_EQ(readings, 1);

    platform::InputArrival arrival;
    EXPECT_FALSE(arrival.takenSinceWait());
    arrival.taken();
    EXPECT_TRUE(arrival.takenSinceWait()) << "input taken at a boundary ends the next wait";
    EXPECT_FALSE(arrival.takenSinceWait()) << "and only that one";
}

TEST(FrontEndKit, ClockReadsWholeHundredthsOfTheDay) {
    EXPECT_EQ(platform::clockReading(4319999), 43199.99f);
    EXPECT_EQ(platform::clockReading(0), 0.0f);
    const std::int64_t local = platform::localHundredthsSinceMidnight();
    EXPECT_GE(local, 0);
    EXPECT_LT(local, platform::hundredthsPerDay);
}

}  // namespace

// The calls a scan passes at once (quietCalls) are the calls that would
// have answered Nothing without reading the clock: passing them leaves the
// readings, looks and presents where calling one by one puts them.
TEST(FrontEndKit, PumpsQuietCallsArePassedWithoutMovingItsReadings) {
    struct Run {
        int readings = 0;
        std::vector<long> dueAt;  // the calls (from 1) that answered other than Nothing
    };
    const auto run = [](bool atOnce) {
        Run r;
        double now = 0;
        platform::PumpThrottle throttle({15, 40});
        throttle.waited(0);
        const auto clock = [&] {
            ++r.readings;
            return now;
        };
        for (long call = 1; call <= 40000; ++call) {
            const long quiet = atOnce ? std::min(throttle.quietCalls(), 40000 - call) : 0;
            throttle.passQuietCalls(quiet);
            call += quiet;
            now += 0.003 * static_cast<double>(quiet + 1);  // 3 microseconds a call
            if (throttle.call(clock) != platform::PumpThrottle::Due::Nothing) {
                r.dueAt.push_back(call);
                throttle.looked(now);
            }
        }
        return r;
    };
    const Run oneByOne = run(false), atOnce = run(true);
    EXPECT_EQ(atOnce.readings, oneByOne.readings);
    EXPECT_EQ(atOnce.dueAt, oneByOne.dueAt);
    EXPECT_GE(oneByOne.dueAt.size(), 5u);
    EXPECT_LT(oneByOne.readings, 400) << "the calls between readings are many: worth passing at once";
}

// F10 pressed during an analysis is taken at the next look, and the page
// and the window paint at the looks: they must come within 50 ms of each
// other on the clock the throttle is given. The step boundaries of F2, F3
// and F4 (both field models, measured natively) come a few microseconds
// apart, 150,000 of them in an exact F3, with a few single gaps of up to
// 10 ms (a locus's set-up, a slow sweep step); after a wait the throttle
// reads the clock at every call until it knows the pace again, so a phase
// of slow steps from there is looked at in time too.
TEST(FrontEndKit, PumpLooksWithin50msAtTheStepBoundariesOfAnAnalysis) {
    struct Phase {
        double spacing_ms;
        int calls;
        bool afterWait;
    };
    const Phase phases[] = {{3.0, 40, true},  {0.002, 60000, false}, {9.0, 1, false}, {0.004, 30000, false},
                            {5.0, 1, false},  {0.001, 90000, false}, {2.0, 1, false}, {0.003, 20000, false},
                            {8.0, 12, true},  {0.002, 50000, false}};
    double now = 0;
    platform::PumpThrottle throttle({25, 25});
    throttle.waited(0);
    double lastLook = 0, longest = 0;
    for (const Phase& phase : phases) {
        if (phase.afterWait) {
            throttle.waited(now);
            lastLook = now;
        }
        for (int call = 0; call < phase.calls; ++call) {
            now += phase.spacing_ms;
            if (throttle.call([&] { return now; }) == platform::PumpThrottle::Due::Nothing) continue;
            longest = std::max(longest, now - lastLook);
            lastLook = now;
            throttle.looked(now);
        }
    }
    EXPECT_LE(longest, 50.0) << "the longest time between two looks (ms)";
}
