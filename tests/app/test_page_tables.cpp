// The tables the browser's page reads from the program (app/PageTables.h):
// every named region with its title, every export format with its MIME type,
// the on-screen keys, as JSON that a JSON reader takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../support/Scratch.h"
#include "app/PageTables.h"
#include "formats/ExportFormats.h"
#include "map/Frames.h"

TEST(PageTables, EveryRegionAndEveryExportFormatIsThere) {
    const std::string tables = app::pageTables();
    EXPECT_EQ(tables.rfind("{\"regions\": [[\"world\", \"The whole world\"], ", 0), 0u) << tables;
    std::size_t previous = 0;
    for (const map::NamedRegion& region : map::namedRegions()) {
        const std::size_t at = tables.find(std::string("[\"") + region.name + "\", \"" + region.title + "\"]");
        ASSERT_NE(at, std::string::npos) << region.name;
        EXPECT_GE(at, previous) << region.name << ": in the table's order";
        previous = at;
    }
    const std::size_t types = tables.find("\"fileTypes\": {");
    ASSERT_NE(types, std::string::npos);
    for (const formats::ExportFormat& format : formats::exportFormats())
        EXPECT_NE(tables.find(std::string("\"") + format.extension + "\": \"" + format.mimeType + "\"", types),
                  std::string::npos)
            << format.extension;
    EXPECT_EQ(tables.substr(tables.size() - 2), "]}");
}

// The on-screen keys: one for each feature the browser passes a key on for,
// by the browser's name for that key, in the feature table's order, and Esc
// and Enter for the prompts.
TEST(PageTables, OnScreenKeysAreTheFeatureTablesKeys) {
    const std::vector<app::OnScreenKey> keys = app::onScreenKeys();
    struct Case {
        std::string key, label;
    };
    const Case wanted[] = {
        {"F1", "F1"}, {"F2", "F2"}, {"F5", "F5"}, {"F9", "F9"}, {"F10", "F10"}, {"q", "Q"}, {"k", "K"}, {"l", "L"},
        {"e", "E"}, {"m", "M"}, {"r", "R"}, {"a", "A"}, {"+", "+"}, {"-", "\u2212"}, {"ArrowUp", "\u2191"},
        {"ArrowDown", "\u2193"}, {"ArrowLeft", "\u2190"}, {"ArrowRight", "\u2192"}, {"Home", "Home"}, {"w", "W"},
        {"Escape", "Esc"}, {"Enter", "Enter"},
    };
    std::size_t previous = 0;
    for (const Case& c : wanted) {
        SCOPED_TRACE(c.key);
        const auto at = std::find_if(keys.begin(), keys.end(), [&](const app::OnScreenKey& k) { return k.key == c.key; });
        ASSERT_NE(at, keys.end());
        EXPECT_EQ(at->label, c.label);
        EXPECT_GE(static_cast<std::size_t>(at - keys.begin()), previous) << "in the feature table's order";
        previous = static_cast<std::size_t>(at - keys.begin());
    }
    EXPECT_EQ(keys.back().key, "Enter");
    // Each key once; none the browser keeps (F11, Ctrl+S: the page's Save
    // PNG), and help only once, as F9 (not also as ? or H).
    std::set<std::string> seen;
    for (const app::OnScreenKey& key : keys) {
        EXPECT_TRUE(seen.insert(key.key).second) << key.key << " twice";
        EXPECT_TRUE(key.key != "F11" && key.key != "\x13" && key.key != "Ctrl+S" && key.key != "?" && key.key != "h") << key.key;
    }
}

// Python's json module reads it, with as many regions and formats as the tables have.
TEST(PageTables, IsJson) {
    const std::filesystem::path dir = testsupport::makeTempDir("page-tables");
    const std::filesystem::path file = dir / "tables.json";
    std::ofstream(file) << app::pageTables();
    const std::string command = "python3 -c 'import json,sys; t = json.load(open(sys.argv[1])); "
                                "print(len(t[\"regions\"]), len(t[\"fileTypes\"]), len(t[\"keys\"]), t[\"keys\"][-1])' '" +
                                file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    EXPECT_EQ(::pclose(pipe), 0);
    testsupport::removeTree(dir);
    EXPECT_EQ(std::string(buffer, n), std::to_string(map::namedRegions().size()) + " " +
                                          std::to_string(formats::exportFormats().size()) + " " +
                                          std::to_string(app::onScreenKeys().size()) +
                                          " ['Enter', 'Enter', 'end a typed entry']\n");
}

TEST(PageTables, TheBrowserOffersEachExportFormatsFiles) {
    const std::vector<std::string> extensions = app::exportFileExtensions();
    ASSERT_EQ(extensions.size(), formats::exportFormats().size());
    for (std::size_t k = 0; k < extensions.size(); ++k)
        EXPECT_EQ(extensions[k], std::string(".") + formats::exportFormats()[k].extension);
}
