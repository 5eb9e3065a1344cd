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

}  // namespace
