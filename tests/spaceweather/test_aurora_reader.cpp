// The OVATION aurora nowcast reader.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "spaceweather/AuroraOval.h"

namespace {

const spaceweather::UnixSeconds now = *spaceweather::parseTimeTag("2026-05-28T01:00:00");

TEST(AuroraReader, SampleGivesTimesAndGrid) {
    std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/tests/spaceweather/fixtures/ovation-aurora.json",
                     std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const spaceweather::AuroraRead read = spaceweather::readAuroraOval(bytes, now);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(spaceweather::formatUtc(read.oval.forecastTime), "2026-05-28 01:35 UTC");
    EXPECT_EQ(spaceweather::formatUtc(read.oval.observationTime), "2026-05-28 00:50 UTC");
    // The band's centre at 10 E is 68 N; west longitudes wrap to 330..359.
    EXPECT_EQ(spaceweather::auroraProbabilityAt(read.oval, 68.0, 10.0), 80);
    EXPECT_EQ(spaceweather::auroraProbabilityAt(read.oval, 68.2, 370.0), 80);
    EXPECT_EQ(spaceweather::auroraProbabilityAt(read.oval, 45.0, 10.0), 0);
    EXPECT_GT(spaceweather::auroraProbabilityAt(read.oval, 64.0, -20.0), 0);
}

TEST(AuroraReader, BadNowcastsAreRefused) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "empty"},
        {"<html><body>404</body></html>", "HTML"},
        {R"({"Observation Time":"2026-05-28T00:50:00Z"})", "no times or coordinates"},
        {R"({"Observation Time":"2026-06-28T00:50:00Z","Forecast Time":"2026-06-28T01:35:00Z","coordinates":[[0,60,5]]})",
         "in the future"},
        {R"({"Observation Time":"2026-05-28T00:50:00Z","Forecast Time":"2026-05-28T01:35:00Z","coordinates":[[400,60,5]]})",
         "off the grid"},
        {R"({"Observation Time":"2026-05-28T00:50:00Z","Forecast Time":"2026-05-28T01:35:00Z","coordinates":[[0,60,101]]})",
         "outside 0 to 100"},
        {R"({"Observation Time":"2026-05-28T00:50:00Z","Forecast Time":"2026-05-28T01:35:00Z","coordinates":[]})",
         "without points"},
        {R"({"Observation Time":"2026-05-28T00:50:00Z",)", "malformed JSON"},
        // Times outside the feed's span: older than a month, a forecast more
        // than a day ahead.
        {R"({"Observation Time":"2026-05-28T00:50:00Z","Forecast Time":"9999-12-31T00:00:00Z","coordinates":[[0,60,5]]})",
         "an aurora forecast for 9999-12-31 00:00 UTC, more than a day ahead"},
        {R"({"Observation Time":"2026-05-28T00:50:00Z","Forecast Time":"2026-05-29T01:00:01Z","coordinates":[[0,60,5]]})",
         "more than a day ahead"},
        {R"({"Observation Time":"1901-01-01T00:50:00Z","Forecast Time":"2026-05-28T01:35:00Z","coordinates":[[0,60,5]]})",
         "an aurora observation dated 1901-01-01 00:50 UTC, older than 31 days"},
        {R"({"Observation Time":"2026-05-28T00:50:00Z","Forecast Time":"2026-04-01T01:35:00Z","coordinates":[[0,60,5]]})",
         "older than 31 days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        const spaceweather::AuroraRead read =
            spaceweather::readAuroraOval(std::vector<std::uint8_t>(text.begin(), text.end()), now);
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
    }
}

// The edges of the span are taken: a forecast a day ahead to the second, an
// observation a month old.
TEST(AuroraReader, TimesAtTheEdgesOfTheSpanAreTaken) {
    const std::string text =
        R"({"Observation Time":"2026-04-27T01:00:00Z","Forecast Time":"2026-05-29T01:00:00Z","coordinates":[[0,60,5]]})";
    const spaceweather::AuroraRead read =
        spaceweather::readAuroraOval(std::vector<std::uint8_t>(text.begin(), text.end()), now);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(spaceweather::formatUtc(read.oval.forecastTime), "2026-05-29 01:00 UTC");
}

}  // namespace
