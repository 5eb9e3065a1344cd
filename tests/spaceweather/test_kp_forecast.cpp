// The K-index forecast reader over samples of each of NOAA's shapes (the
// JSON's two and the 3-day text), the rows it skips and counts, and the
// files it refuses. The expected slots are those written into the samples.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "spaceweather/KpForecast.h"

namespace {

using spaceweather::KpForecastFormat;
using spaceweather::KpSlotKind;

std::vector<std::uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tests/spaceweather/fixtures/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

spaceweather::UnixSeconds at(const char* time) { return *spaceweather::parseTimeTag(time); }

const spaceweather::UnixSeconds now = at("2026-05-28T01:00:00");

TEST(KpForecast, EachShapeGivesItsSlots) {
    struct Slot {
        const char* start;
        double kp;
        KpSlotKind kind;
    };
    struct Case {
        const char* file;
        KpForecastFormat format;
        std::size_t slots;
        const char* first;
        const char* asOf;
        std::vector<Slot> some;
    };
    const std::vector<Slot> common = {{"2026-05-28T00:00:00", 4.33, KpSlotKind::Estimated},
                                      {"2026-05-28T03:00:00", 5.33, KpSlotKind::Predicted},
                                      {"2026-05-28T06:00:00", 6.67, KpSlotKind::Predicted},
                                      {"2026-05-30T21:00:00", 2.00, KpSlotKind::Predicted}};
    std::vector<Slot> json = common;
    json.push_back({"2026-05-27T21:00:00", 4.33, KpSlotKind::Observed});
    const Case cases[] = {
        {"noaa-kp-forecast-arrays.json", KpForecastFormat::NoaaArrays, 48, "2026-05-25T00:00:00",
         "2026-05-28T00:00:00", json},
        {"noaa-kp-forecast-objects.json", KpForecastFormat::NoaaObjects, 32, "2026-05-27T00:00:00",
         "2026-05-28T00:00:00", json},
        // The text says nothing of what was seen: up to its issue time
        // (00:30) estimated, then predicted; the storm levels "(G1)" passed over.
        {"3-day-forecast.txt", KpForecastFormat::ThreeDayText, 24, "2026-05-28T00:00:00", "2026-05-28T00:30:00",
         common},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const spaceweather::KpForecastRead read = spaceweather::readKpForecast(fixture(c.file), now);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.format, c.format);
        EXPECT_EQ(read.skipped, 0u) << read.skippedWhy;
        EXPECT_EQ(read.gaps, 0u);
        EXPECT_EQ(read.outOfOrder, 0u);
        ASSERT_EQ(read.forecast.slots.size(), c.slots);
        EXPECT_EQ(read.forecast.slots.front().start, at(c.first));
        EXPECT_EQ(read.forecast.asOf, at(c.asOf));
        for (const Slot& s : c.some) {
            SCOPED_TRACE(s.start);
            const std::size_t k = spaceweather::slotAt(read.forecast, at(s.start) + 5400);
            ASSERT_LT(k, read.forecast.slots.size());
            EXPECT_EQ(read.forecast.slots[k].start, at(s.start));
            EXPECT_DOUBLE_EQ(read.forecast.slots[k].kp, s.kp);
            EXPECT_EQ(read.forecast.slots[k].kind, s.kind);
        }
    }
}

// Gaps, duplicates, rows out of order, an observed slot in the future,
// null, NaN, a value outside 0 to 9, an unknown kind, a time off the slots:
// each row skipped and counted, the rest in order.
TEST(KpForecast, BadRowsAreSkippedAndCounted) {
    const spaceweather::KpForecastRead read = spaceweather::readKpForecast(fixture("kp-forecast-bad-rows.json"), now);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.skipped, 7u);
    EXPECT_EQ(read.skippedWhy,
              "1 not at a slot's start, 1 null, 1 not a number, 1 outside 0 to 9, 1 of unknown kind, "
              "1 observed in the future, 1 duplicated");
    EXPECT_EQ(read.outOfOrder, 1u);
    std::vector<std::string> starts;
    for (const spaceweather::KpSlot& slot : read.forecast.slots) starts.push_back(spaceweather::formatUtc(slot.start));
    const std::vector<std::string> expected = {"2026-05-27 00:00 UTC", "2026-05-27 06:00 UTC", "2026-05-27 09:00 UTC",
                                               "2026-05-27 12:00 UTC", "2026-05-27 21:00 UTC", "2026-05-28 00:00 UTC",
                                               "2026-05-28 12:00 UTC"};
    EXPECT_EQ(starts, expected);
    // The first of two rows for one slot stays (2.33, not 8).
    EXPECT_DOUBLE_EQ(read.forecast.slots[1].kp, 2.33);
    // 03, 15, 18, 03 (the 28th), 06, 09: slots missing between the first and the last.
    EXPECT_EQ(read.gaps, 6u);
}

TEST(KpForecast, FilesThatAreNoForecastAreRefusedWithAOneLineReason) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", bytesOf("  \n"), "empty"},
        {"an error page", fixture("error-page.html"), "HTML page"},
        {"the present feed", fixture("noaa-kp-arrays.json"), "not a K-index forecast"},
        {"the present feed's objects", fixture("noaa-kp-objects-null-last.json"), "not a K-index forecast"},
        {"the aurora nowcast", fixture("ovation-aurora.json"), "not a K-index forecast"},
        {"GFZ text", fixture("gfz-kp-nowcast.txt"), "no \"NOAA Kp index breakdown\" table"},
        {"malformed", bytesOf("[[\"time_tag\",\"kp\",\"observed\"],[\"2026-05-28 00:00:00\",\"3\""),
         "malformed JSON"},
        {"every row bad", bytesOf("[{\"time_tag\":\"2026-05-28T00:00:00\",\"kp\":null,\"observed\":\"estimated\"}]"),
         "no K-index forecast slot in it (1 rows skipped: 1 null)"},
        {"too old", bytesOf("[[\"time_tag\",\"kp\",\"observed\"],[\"1901-01-01 00:00:00\",\"3\",\"observed\"]]"),
         "older than 31 days"},
        {"text without its issue",
         bytesOf("NOAA Kp index breakdown May 28-May 30 2026\n\n   May 28 May 29 May 30\n00-03UT 1 2 3\n"),
         ":Issued:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const spaceweather::KpForecastRead read = spaceweather::readKpForecast(c.bytes, now);
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
        EXPECT_EQ(read.error.find('\n'), std::string::npos);
    }
}

// A table issued in late December reaches into January of the next year.
TEST(KpForecast, TheTextsDatesCrossTheYear) {
    const std::string text =
        ":Issued: 2026 Dec 31 1230 UTC\nNOAA Kp index breakdown Dec 31-Jan 02 2027\n\n"
        "             Dec 31       Jan 01       Jan 02\n00-03UT 1.00 2.00 3.00\n";
    const spaceweather::KpForecastRead read =
        spaceweather::readKpForecast(bytesOf(text), at("2026-12-31T13:00:00"));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.forecast.slots.size(), 3u);
    EXPECT_EQ(read.forecast.slots[2].start, at("2027-01-02T00:00:00"));
    EXPECT_EQ(read.forecast.slots[0].kind, KpSlotKind::Estimated);
    EXPECT_EQ(read.forecast.slots[1].kind, KpSlotKind::Predicted);
}

}  // namespace
