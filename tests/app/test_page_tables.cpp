// The tables the browser's page reads from the program (app/PageTables.h):
// every named region with its title, every export format with its MIME type,
// as JSON that a JSON reader takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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
    EXPECT_EQ(tables.substr(tables.size() - 2), "}}");
}

// Python's json module reads it, with as many regions and formats as the tables have.
TEST(PageTables, IsJson) {
    const std::filesystem::path dir = testsupport::makeTempDir("page-tables");
    const std::filesystem::path file = dir / "tables.json";
    std::ofstream(file) << app::pageTables();
    const std::string command = "python3 -c 'import json,sys; t = json.load(open(sys.argv[1])); "
                                "print(len(t[\"regions\"]), len(t[\"fileTypes\"]))' '" +
                                file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[64] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    EXPECT_EQ(::pclose(pipe), 0);
    testsupport::removeTree(dir);
    EXPECT_EQ(std::string(buffer, n), std::to_string(map::namedRegions().size()) + " " +
                                          std::to_string(formats::exportFormats().size()) + "\n");
}

TEST(PageTables, TheBrowserOffersEachExportFormatsFiles) {
    const std::vector<std::string> extensions = app::exportFileExtensions();
    ASSERT_EQ(extensions.size(), formats::exportFormats().size());
    for (std::size_t k = 0; k < extensions.size(); ++k)
        EXPECT_EQ(extensions[k], std::string(".") + formats::exportFormats()[k].extension);
}
