// The text cursor of typed entry: readLine tells the front end where it is
// while it waits, and the screen model never holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace {

// Feeds one key per wait and notes where the cursor stood at each wait.
class RecordingPlatform final : public platform::Platform {
public:
    explicit RecordingPlatform(std::vector<std::string> keys) : pending(std::move(keys)) {}
    void pump() override {}
    bool waitForInput() override {
        seen.push_back(textCursor);
        if (next >= pending.size()) return false;
        input.keys.push_back(pending[next++]);
        return true;
    }
    bool mouseReset() override { return false; }
    void mouseShow() override {}
    void mouseHide() override {}
    platform::MouseState mouseState() override { return {}; }
    void mouseSetRange(int, int, int, int) override {}
    void beep() override {}
    float secondsSinceMidnight() override { return 0; }

    std::vector<std::string> pending;
    std::size_t next = 0;
    std::vector<platform::TextCursor> seen;
};

TEST(TextCursor, FollowsTheEntryWhileItWaitsAndGoesAfterwards) {
    RecordingPlatform io({"F", "N", "\b", "\r"});
    display::setTextPosition(io.screen, 20, 1);
    const platform::Reply reply = platform::readLine(io, "Enter Grid Square: ", platform::ReplyKind::Text);
    EXPECT_EQ(reply.text, "F");
    // "Enter Grid Square: ? " is 21 characters: the cursor waits in column 22.
    const int expectedColumns[] = {22, 23, 24, 23};
    ASSERT_EQ(io.seen.size(), 4u);
    for (std::size_t k = 0; k < io.seen.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(io.seen[k].shown);
        EXPECT_EQ(io.seen[k].row, 20);
        EXPECT_EQ(io.seen[k].col, expectedColumns[k]);
    }
    EXPECT_FALSE(io.textCursor.shown) << "gone once the entry has ended";
    // The cell the cursor stood in is blank in the screen model: the front end draws it.
    for (int y = 14 * 19; y < 14 * 20; ++y)
        for (int x = 8 * 22; x < 8 * 23; ++x) EXPECT_EQ(io.screen.pixel(x, y), 0);
}

TEST(TextCursor, GoesWhenInputEnds) {
    RecordingPlatform io({"a"});
    EXPECT_THROW(platform::readLine(io, "X", platform::ReplyKind::Text), platform::InputClosed);
    EXPECT_FALSE(io.textCursor.shown);
}

TEST(TextCursor, NoneBehindTheLastColumn) {
    RecordingPlatform io({"x", "\r"});
    display::setTextPosition(io.screen, 5, 78);
    platform::readLine(io, "", platform::ReplyKind::Text);  // "? " fills columns 78 and 79
    ASSERT_EQ(io.seen.size(), 2u);
    EXPECT_TRUE(io.seen[0].shown);
    EXPECT_EQ(io.seen[0].col, 80);
    EXPECT_FALSE(io.seen[1].shown) << "the reply filled column 80: nothing more is taken there";
}

}  // namespace
