// The settings file, the K-index cache and the sources' kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spaceweather/Settings.h"

namespace {

TEST(SkySettings, KeysJunkAndUnknownKeys) {
    const spaceweather::SettingsRead read = spaceweather::parseSettings(
        "# sources\n"
        "kp = https://example.invalid/kp.json\n"
        "  AURORA=/tmp/oval.json  \n"
        "this line is junk\n"
        "= no key\n"
        "colour = red\n"
        "colour = blue\n"
        "refresh = 2\n"
        "\x01\x02 = \xff\n");
    EXPECT_EQ(read.settings.kpSource, "https://example.invalid/kp.json");
    EXPECT_EQ(read.settings.auroraSource, "/tmp/oval.json");
    EXPECT_EQ(read.settings.refreshSeconds, spaceweather::defaultRefreshSeconds);
    // One warning for the junk lines, one for "colour" (twice in the file),
    // one for the refresh, one for the unprintable key.
    ASSERT_EQ(read.warnings.size(), 4u);
    EXPECT_NE(read.warnings[0].find("line 4 is not"), std::string::npos) << read.warnings[0];
    EXPECT_NE(read.warnings[1].find("\"colour\" (line 6)"), std::string::npos) << read.warnings[1];
    EXPECT_NE(read.warnings[2].find("refresh"), std::string::npos) << read.warnings[2];
    EXPECT_NE(read.warnings[3].find("\"??\""), std::string::npos) << read.warnings[3];
    // The rotator's keys are taken as written (the program checks them).
    const spaceweather::SettingsRead rotator =
        spaceweather::parseSettings("Rotator = 2,127.0.0.1:4533\nrotator-offset = 180\n");
    EXPECT_TRUE(rotator.warnings.empty());
    EXPECT_EQ(rotator.settings.rotator, "2,127.0.0.1:4533");
    EXPECT_EQ(rotator.settings.rotatorOffset, "180");
    // So are the cluster's.
    const spaceweather::SettingsRead cluster = spaceweather::parseSettings("cluster = 127.0.0.1:7300\nCall = G4TST\n");
    EXPECT_TRUE(cluster.warnings.empty());
    EXPECT_EQ(cluster.settings.cluster, "127.0.0.1:7300");
    EXPECT_EQ(cluster.settings.call, "G4TST");
    // And the alerts', as written (the program checks them as --alert-km's).
    const spaceweather::SettingsRead alerts = spaceweather::parseSettings("alert-km = 800\nAlert-KP = 4.67\n");
    EXPECT_TRUE(alerts.warnings.empty());
    EXPECT_EQ(alerts.settings.alertKm, "800");
    EXPECT_EQ(alerts.settings.alertKp, "4.67");
    // The other spot sources too; PSK Reporter on, off or a broker.
    const spaceweather::SettingsRead spots =
        spaceweather::parseSettings("spots = /tmp/spots.txt\nADIF = /tmp/au log.adi\npskreporter = ON\n");
    EXPECT_TRUE(spots.warnings.empty());
    EXPECT_EQ(spots.settings.spotFile, "/tmp/spots.txt");
    EXPECT_EQ(spots.settings.adifFile, "/tmp/au log.adi");
    EXPECT_EQ(spots.settings.pskReporter, "on");
    EXPECT_EQ(spaceweather::parseSettings("").settings.pskReporter, "off");
    EXPECT_EQ(spaceweather::parseSettings("pskreporter = 127.0.0.1:1883\n").settings.pskReporter, "127.0.0.1:1883");
    const spaceweather::SettingsRead bad = spaceweather::parseSettings("pskreporter = maybe\npskreporter = perhaps\n");
    EXPECT_EQ(bad.settings.pskReporter, "off");
    EXPECT_EQ(bad.warnings, std::vector<std::string>{"pskreporter takes on, off or a broker's HOST:PORT (line 1)"});
}

// Thousands of unknown keys: the first few named, the rest counted, in one
// line; the known keys among them still taken.
TEST(SkySettings, ManyUnknownKeysAreNamedUpToAFewAndCounted) {
    std::string text = "kp = /tmp/kp.json\n";
    for (int k = 0; k < 6000; ++k) text += "key" + std::to_string(k) + " = 1\n";
    text += "aurora = /tmp/oval.json\n";
    const spaceweather::SettingsRead read = spaceweather::parseSettings(text);
    EXPECT_EQ(read.settings.kpSource, "/tmp/kp.json");
    EXPECT_EQ(read.settings.auroraSource, "/tmp/oval.json");
    ASSERT_EQ(read.warnings.size(), spaceweather::settingsUnknownKeysNamed + 1);
    EXPECT_NE(read.warnings[0].find("\"key0\" (line 2)"), std::string::npos) << read.warnings[0];
    EXPECT_NE(read.warnings[2].find("\"key2\" (line 4)"), std::string::npos) << read.warnings[2];
    EXPECT_EQ(read.warnings.back(), "5997 more unknown settings skipped");
    // Up to the few, each is named and nothing is counted.
    const spaceweather::SettingsRead few = spaceweather::parseSettings("a = 1\nb = 2\nc = 3\nc = 4\n");
    ASSERT_EQ(few.warnings.size(), 3u);
    EXPECT_NE(few.warnings[2].find("\"c\""), std::string::npos) << few.warnings[2];
    EXPECT_EQ(spaceweather::parseSettings("a = 1\nb = 2\nc = 3\nd = 4\n").warnings.back(),
              "1 more unknown setting skipped");
}

TEST(SkySettings, SourceKinds) {
    struct Case {
        const char* source;
        spaceweather::SourceKind kind;
    };
    const Case cases[] = {
        {"https://services.example/kp.json", spaceweather::SourceKind::Url},
        {"HTTP://127.0.0.1:8000/kp.json", spaceweather::SourceKind::Url},
        {"ftp://example/kp.json", spaceweather::SourceKind::BadUrl},
        {"file:///tmp/kp.json", spaceweather::SourceKind::BadUrl},
        {"/tmp/kp.json", spaceweather::SourceKind::File},
        {"data/a://b.json", spaceweather::SourceKind::File},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(spaceweather::sourceKind(c.source), c.kind);
    }
}

// The refresh setting, and how often the sources are then read: seconds
// only for sources on this machine, a server elsewhere at most every five
// minutes.
TEST(SkySettings, RefreshPeriod) {
    struct Case {
        const char* refresh;
        const char* kp;
        const char* aurora;
        int setting;  // seconds read from the file; 0: warned about, the default kept
        int period;   // seconds between readings
    };
    const int fallback = spaceweather::defaultRefreshSeconds;
    const Case cases[] = {
        {"60", "https://services.example/kp.json", "", 3600, 3600},
        {"5", "/tmp/kp.json", "", 300, 300},
        {"1440", "/tmp/kp.json", "", 86400, 86400},
        {"20s", "/tmp/kp.json", "", 20, 20},
        {"20S", "http://127.0.0.1:8000/kp.json", "http://[::1]:8000/o.json", 20, 20},
        {"5s", "http://LOCALHOST/kp.json", "", 5, 5},
        {"20s", "http://user@127.0.0.1:8000/kp.json", "", 20, 20},
        {"20s", "/tmp/kp.json", "https://services.example/o.json", 20, 300},
        {"20s", "http://127.0.0.1.example/kp.json", "", 20, 300},
        {"20s", "http://example/127.0.0.1", "", 20, 300},
        {"20s", "http://127.0.0.1@example/kp.json", "", 20, 300},
        {"4", "/tmp/kp.json", "", 0, fallback},
        {"1441", "/tmp/kp.json", "", 0, fallback},
        {"4s", "/tmp/kp.json", "", 0, fallback},
        {"86401s", "/tmp/kp.json", "", 0, fallback},
        {"s", "/tmp/kp.json", "", 0, fallback},
        {"-20s", "/tmp/kp.json", "", 0, fallback},
        {"20 s", "/tmp/kp.json", "", 0, fallback},
        {"20m", "/tmp/kp.json", "", 0, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.refresh) + " " + c.kp + " " + c.aurora);
        const spaceweather::SettingsRead read = spaceweather::parseSettings(
            std::string("refresh = ") + c.refresh + "\nkp = " + c.kp + "\n" + (*c.aurora ? std::string("aurora = ") + c.aurora + "\n" : ""));
        EXPECT_EQ(read.settings.refreshSeconds, c.setting ? c.setting : fallback);
        EXPECT_EQ(read.warnings.size(), c.setting ? 0u : 1u);
        EXPECT_EQ(spaceweather::refreshPeriodSeconds(read.settings), c.period);
    }
}

TEST(SkySettings, CacheRoundTripAndRefusals) {
    const spaceweather::CachedKp cached{"http://127.0.0.1:1/kp.json", {4.33, 1780002000, 10800}, 1780003000};
    const std::optional<spaceweather::CachedKp> back = spaceweather::parseKpCache(spaceweather::formatKpCache(cached));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->source, cached.source);
    EXPECT_DOUBLE_EQ(back->value.kp, 4.33);
    EXPECT_EQ(back->value.time, 1780002000);
    EXPECT_EQ(back->value.interval, 10800);
    EXPECT_EQ(back->fetched, 1780003000);
    // A cache written before the interval was kept: a value of no interval.
    const std::optional<spaceweather::CachedKp> older =
        spaceweather::parseKpCache("source = x\nkp = 3\ntime = 1\nfetched = 1\n");
    ASSERT_TRUE(older);
    EXPECT_EQ(older->value.interval, 0);
    for (const char* bad : {"", "source = x\nkp = 3\ntime = 1\ninterval = 99999\nfetched = 1\n", "source = x\nkp = 12\ntime = 1\nfetched = 1\n", "source = x\nkp = 3\ntime = 1\n",
                            "source = x\nkp = 3\ntime = soon\nfetched = 1\n", "junk\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(spaceweather::parseKpCache(bad));
    }
}

}  // namespace
