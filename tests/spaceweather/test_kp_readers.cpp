// The K-index readers over the committed samples of each feed: the newest
// real value by time, wherever it stands, and the refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "spaceweather/KpIndex.h"

namespace {

using spaceweather::KpFormat;

std::vector<std::uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tests/spaceweather/fixtures/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

spaceweather::UnixSeconds at(const char* time) { return *spaceweather::parseTimeTag(time); }

const spaceweather::UnixSeconds now = at("2026-05-28T01:00:00");

TEST(KpReaders, EachFormatGivesItsNewestRealValue) {
    struct Case {
        const char* file;
        KpFormat format;
        double kp;
        const char* time;
        spaceweather::UnixSeconds interval;  // the 3-hour feeds' 3 h; the minute's value none
    };
    constexpr spaceweather::UnixSeconds h3 = 3 * 3600;
    const Case cases[] = {
        // Header row and strings, newest last.
        {"noaa-kp-arrays.json", KpFormat::NoaaArrays, 4.33, "2026-05-27T21:00:00", h3},
        // The last row's Kp is null: the row before it, never a 0.
        {"noaa-kp-objects-null-last.json", KpFormat::NoaaObjects, 3.33, "2026-05-27T21:00:00", h3},
        // Newest first, and a real Kp of 0 is a value.
        {"noaa-kp-objects-newest-first.json", KpFormat::NoaaObjects, 0.0, "2026-05-27T21:00:00", h3},
        // estimated_kp before kp_index; the null last minute skipped.
        {"kp-1m.json", KpFormat::NoaaOneMinute, 4.67, "2026-05-28T00:41:00", 0},
        // The planetary columns; -1.00 for the intervals still to come.
        {"daily-geomagnetic-indices.txt", KpFormat::DailyIndices, 1.33, "2026-05-27T15:00:00", h3},
        // Fixed columns, -1.000 missing.
        {"gfz-kp-nowcast.txt", KpFormat::GfzNowcast, 4.333, "2026-05-27T21:00:00", h3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const spaceweather::KpRead read = spaceweather::readKpIndex(fixture(c.file), now);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.format, c.format);
        EXPECT_DOUBLE_EQ(read.value.kp, c.kp);
        EXPECT_EQ(read.value.time, at(c.time)) << spaceweather::formatUtc(read.value.time);
        EXPECT_EQ(read.value.interval, c.interval);
    }
}

TEST(KpReaders, BadInputIsRefusedWithAOneLineReason) {
    struct Case {
        const char* file;
        const char* reason;  // a part of the one-line reason
    };
    const Case cases[] = {
        {"kp-out-of-range.json", "K-index of 12, outside 0 to 9"},
        {"kp-negative.txt", "K-index of -3, outside 0 to 9"},
        {"kp-future.json", "in the future"},
        {"error-page.html", "HTML page"},
        {"empty.txt", "empty"},
        {"malformed.json", "malformed JSON"},
        {"all-missing.json", "no K-index value"},
        {"ovation-aurora.json", "not a list of K-index rows"},
        {"gfz-kp-1901.txt", "dated 1901-01-01 00:00 UTC, older than 31 days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const spaceweather::KpRead read = spaceweather::readKpIndex(fixture(c.file), now);
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
        EXPECT_EQ(read.error.find('\n'), std::string::npos);
    }
}

// Byte-level variants that the samples do not hold.
TEST(KpReaders, TextVariants) {
    struct Case {
        std::string text;
        bool ok;
        double kp;
    };
    const Case cases[] = {
        // A UTF-8 byte-order mark and CR LF line ends.
        {"\xEF\xBB\xBF[[\"time_tag\",\"Kp\"],\r\n[\"2026-05-27 21:00:00.000\",\"2.00\"]]\r\n", true, 2.0},
        // Times with a Z; an empty string is missing, not 0.
        {R"([{"time_tag":"2026-05-27T18:00:00Z","Kp":1.67},{"time_tag":"2026-05-27T21:00:00Z","Kp":""}])", true, 1.67},
        // A Kp that is not a number refuses the file.
        {R"([{"time_tag":"2026-05-27T21:00:00","Kp":"high"}])", false, 0},
        // A row without a readable time refuses the file.
        {R"([{"time_tag":"yesterday","Kp":2}])", false, 0},
        // The header row must name the columns.
        {R"([["when","value"],["2026-05-27 21:00:00","2"]])", false, 0},
        // Text that is no K-index file at all.
        {"hello world\n", false, 0},
        // Deep nesting is refused, not followed.
        {std::string(200, '[') + std::string(200, ']'), false, 0},
        // A value at the edge of the future tolerance is taken.
        {R"([{"time_tag":"2026-05-28T01:10:00","Kp":9}])", true, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        const std::vector<std::uint8_t> bytes(c.text.begin(), c.text.end());
        const spaceweather::KpRead read = spaceweather::readKpIndex(bytes, now);
        EXPECT_EQ(read.ok, c.ok) << read.error;
        if (c.ok && read.ok) {
            EXPECT_DOUBLE_EQ(read.value.kp, c.kp);
        }
    }
}

// The newest value judges a file: one older than the feeds' span (a month)
// is a feed that stopped or a wrong date, refused in one line; an old line
// among newer ones is passed over by the newest.
TEST(KpReaders, ANewestValueOlderThanTheSpanIsRefused) {
    const std::string gfz1901 = "1901 01 01 00.0 01.50 33750.75000 33750.81250  9.000  22 0\n";
    const std::string gfzToday = "2026 05 27 21.0 22.50 33750.87500 33750.93750  4.333  32 0\n";
    auto kpAt = [](const char* time) {
        return std::string(R"([{"time_tag":")") + time + R"(","Kp":2}])";
    };
    struct Case {
        const char* what;
        std::string text;
        const char* reason;  // empty: taken
    };
    const Case cases[] = {
        {"a GFZ line of 1901", gfz1901, "its newest K-index is dated 1901-01-01 00:00 UTC, older than 31 days"},
        {"a line of 1901 before today's", gfz1901 + gfzToday, ""},
        {"31 days to the second", kpAt("2026-04-27T01:00:00"), ""},
        {"a second more", kpAt("2026-04-27T00:59:59"), "older than 31 days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes(c.text.begin(), c.text.end());
        const spaceweather::KpRead read = spaceweather::readKpIndex(bytes, now);
        EXPECT_EQ(read.ok, *c.reason == '\0') << read.error;
        if (*c.reason != '\0') {
            EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
        }
    }
}

}  // namespace
