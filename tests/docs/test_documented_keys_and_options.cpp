// The lists the user reads (README's tables, `--help`, the manual page) name
// exactly the options and keys of the program's tables: none that the tables
// lack, none of theirs missing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/FeatureTable.h"
#include "app/Help.h"
#include "spaceweather/Settings.h"

namespace {

const std::string sourceDir = QUORVANE_SOURCE_DIR;

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::set<std::string> optionNames() {
    std::set<std::string> names;
    for (const app::OptionSpec& option : app::programOptions()) names.insert(option.name);
    return names;
}

std::set<std::string> usageKeys() {
    std::set<std::string> keys;
    for (const kernel::Feature& feature : app::featureTable())
        if (feature.usageKeys != nullptr) keys.insert(feature.usageKeys);
    return keys;
}

// Roff's escapes as the page's reader sees them: "\-" is "-".
std::string unescapeRoff(std::string text) {
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) text.erase(at, 1);
    return text;
}

// The tag of each `.TP` entry of the manual page's section `name`: a `.B`
// line's whole text, a `.BI` or `.BR` line's first argument.
std::vector<std::string> manualTags(const std::string& name) {
    std::vector<std::string> tags;
    const std::vector<std::string> lines = linesOf(readText(sourceDir + "/app/quorvane.1"));
    bool inside = false;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].rfind(".SH ", 0) == 0) inside = lines[k] == ".SH " + name;
        if (!inside || lines[k] != ".TP" || k + 1 >= lines.size()) continue;
        const std::string& tagLine = lines[k + 1];
        std::string tag;
        if (tagLine.rfind(".B ", 0) == 0) {
            tag = tagLine.substr(3);
        } else if (tagLine.rfind(".BI ", 0) == 0 || tagLine.rfind(".BR ", 0) == 0) {
            const std::string arguments = tagLine.substr(4);
            tag = arguments.substr(0, arguments.find(' '));
        }
        tags.push_back(unescapeRoff(tag));
    }
    return tags;
}

// The first cells of README's tables whose header row is `header`.
std::vector<std::string> readmeFirstCells(const std::string& header) {
    std::vector<std::string> cells;
    const std::vector<std::string> lines = linesOf(readText(sourceDir + "/README.md"));
    bool inside = false;
    for (const std::string& line : lines) {
        if (line.rfind("|", 0) != 0) {
            inside = false;
            continue;
        }
        if (line == header) {
            inside = true;
            continue;
        }
        if (!inside || line.rfind("|---", 0) == 0) continue;
        const std::size_t end = line.find(" |", 2);
        cells.push_back(line.substr(2, end - 2));
    }
    return cells;
}

// A cell's name: the text before " (" with the backticks taken out; for an
// option, its first word ("--script FILE" is --script).
std::string cellName(std::string cell, bool firstWordOnly) {
    cell = cell.substr(0, cell.find(" ("));
    std::string name;
    for (const char c : cell)
        if (c != '`') name += c;
    return firstWordOnly ? name.substr(0, name.find(' ')) : name;
}

// Each listed once, and the same set as the table's.
void expectSameList(const std::vector<std::string>& listed, const std::set<std::string>& table, const char* where) {
    SCOPED_TRACE(where);
    std::set<std::string> seen;
    for (const std::string& name : listed) {
        EXPECT_TRUE(seen.insert(name).second) << name << " is listed twice";
        EXPECT_EQ(table.count(name), 1u) << name << " is listed but the table has no such entry";
    }
    for (const std::string& name : table) EXPECT_EQ(seen.count(name), 1u) << name << " is in the table but not listed";
}

// The lines of --help's section `title` (up to the next blank line).
std::vector<std::string> helpSection(const std::string& title) {
    std::vector<std::string> section;
    bool inside = false;
    for (const std::string& line : linesOf(app::helpText())) {
        if (line == title) {
            inside = true;
        } else if (inside && line.empty()) {
            break;
        } else if (inside) {
            section.push_back(line);
        }
    }
    return section;
}

TEST(DocumentedKeysAndOptions, OptionsEverywhereAreTheOptionTable) {
    std::vector<std::string> help;
    for (const std::string& line : helpSection("Options:"))
        if (line.rfind("  --", 0) == 0) help.push_back(line.substr(2, line.find(' ', 2) - 2));
    expectSameList(help, optionNames(), "--help");
    expectSameList(manualTags("OPTIONS"), optionNames(), "the manual page's OPTIONS");
    std::vector<std::string> readme;
    for (const std::string& cell : readmeFirstCells("| Option | What it does |")) readme.push_back(cellName(cell, true));
    expectSameList(readme, optionNames(), "README's option table");
}

TEST(DocumentedKeysAndOptions, KeysEverywhereAreTheFeatureTable) {
    std::vector<std::string> help;
    for (const std::string& line : helpSection("Keys:"))
        if (line.rfind("   ", 0) != 0) help.push_back(line.substr(2, line.find("  ", 2) - 2));
    expectSameList(help, usageKeys(), "--help");
    expectSameList(manualTags("KEYS"), usageKeys(), "the manual page's KEYS");
    std::vector<std::string> readme;
    for (const std::string& cell : readmeFirstCells("| Key | What it does |")) readme.push_back(cellName(cell, false));
    expectSameList(readme, usageKeys(), "README's key tables");
}

// The settings file's keys: the manual page's list (in SPACE WEATHER, where
// the file is told of) and README's table.
TEST(DocumentedKeysAndOptions, SettingsEverywhereAreTheSettingsTable) {
    std::set<std::string> table;
    for (const spaceweather::SettingsKey& key : spaceweather::settingsKeys()) table.insert(key.key);
    expectSameList(manualTags("SPACE WEATHER"), table, "the manual page's settings");
    std::vector<std::string> readme;
    for (const std::string& cell : readmeFirstCells("| Setting | What it does |")) readme.push_back(cellName(cell, true));
    expectSameList(readme, table, "README's settings table");
}

// The check itself: a made-up entry that a list lacks, and one listed twice,
// are both found.
TEST(DocumentedKeysAndOptions, TheCheckFindsWhatIsMissingAndWhatIsExtra) {
    static const std::set<std::string> table = {"F1", "F2"};
    EXPECT_NONFATAL_FAILURE(expectSameList({"F1"}, table, "short"), "F2 is in the table but not listed");
    EXPECT_NONFATAL_FAILURE(expectSameList({"F1", "F2", "F99"}, table, "long"), "F99 is listed but the table has no");
    EXPECT_NONFATAL_FAILURE(expectSameList({"F1", "F2", "F1"}, table, "twice"), "F1 is listed twice");
}

}  // namespace
