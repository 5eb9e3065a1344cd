// README, `quorvane --help` and the manual page name the same regions, bundled
// maps and export formats as the program's tables (map/Frames.h,
// formats/ExportFormats.h, the data folder): a row added to a table and not
// to a text, or a name left in a text after its row went, fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/MapChoice.h"
#include "formats/ExportFormats.h"
#include "kernel/DataFiles.h"
#include "map/Frames.h"

namespace {

using Names = std::set<std::string>;
// A key after E and the words a text gives it ("G" -> "GeoJSON").
using KeyWords = std::map<std::string, std::string>;

const std::filesystem::path sourceDir = QUORVANE_SOURCE_DIR;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string helpOutput() {
    const std::string command = std::string("'") + QUORVANE_BINARY + "' --help";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The text with its line breaks and runs of blanks as one blank, and the
// manual page's "\-" as "-".
std::string flowed(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char ch = text[k];
        if (ch == '\\' && k + 1 < text.size() && text[k + 1] == '-') continue;
        if (ch == ' ' || ch == '\n' || ch == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += ch;
        }
    }
    return out;
}

// What stands between `after` and the next `until`; empty when `after` is missing.
std::string between(const std::string& text, const std::string& after, const std::string& until) {
    const std::size_t start = text.find(after);
    if (start == std::string::npos) return {};
    const std::size_t from = start + after.size();
    return text.substr(from, text.find(until, from) - from);
}

// "east, west, europe and australia" -> its names.
Names commaList(std::string text) {
    text = std::regex_replace(text, std::regex(" and "), ", ");
    Names names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(", ", start);
        const std::string name = text.substr(start, comma - start);
        if (!name.empty()) names.insert(name);
        if (comma == std::string::npos) return names;
        start = comma + 2;
    }
}

// Every match of `pattern`'s first group.
Names matches(const std::string& text, const std::string& pattern) {
    Names names;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    return names;
}

// The names in the first column (`name`) of the Markdown table that follows `heading`.
Names tableNames(const std::string& markdown, const std::string& heading) {
    Names names;
    bool inTable = false;
    bool afterHeading = false;
    for (const std::string& line : lines(markdown)) {
        if (!afterHeading) {
            afterHeading = line.find(heading) != std::string::npos;
            continue;
        }
        if (line.rfind("|", 0) != 0) {
            if (inTable) break;
            continue;
        }
        inTable = true;
        const std::string firstCell = line.substr(1, line.find('|', 1) - 1);
        const Names cell = matches(firstCell, "`([^`]+)`");
        names.insert(cell.begin(), cell.end());
    }
    return names;
}

// The line of `text` that begins with `start` (after blanks), or empty.
std::string lineStarting(const std::string& text, const std::string& start) {
    for (const std::string& line : lines(text)) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, start.size(), start) == 0) return line;
    }
    return {};
}

// ---- Regions ----

Names readmeRegions(const std::string& readme) { return tableNames(readme, "The regions, opened by name"); }
Names helpRegions(const std::string& help) {
    return commaList(between(flowed(help), "Regions made from the world atlas: ", "."));
}
Names manualRegions(const std::string& manual) {
    return commaList(between(flowed(manual), "A named region made from the atlas: ", "."));
}

Names tableRegions() {
    Names names;
    for (const map::NamedRegion& region : map::namedRegions()) names.insert(region.name);
    return names;
}

// ---- Bundled maps (data/*.esp; map.esp is the default map and named so only where all are) ----

Names readmeMaps(const std::string& readme) { return tableNames(readme, "The bundled maps:"); }
Names helpMaps(const std::string& help) { return commaList(between(flowed(help), "Bundled maps: ", ".")); }
// ".BR east ," lines from "The bundled maps are" to the next section.
Names manualMaps(const std::string& manual) {
    Names names;
    bool inList = false;
    for (const std::string& line : lines(manual)) {
        if (line.rfind("The bundled maps are", 0) == 0) inList = true;
        else if (inList && line.rfind(".SH", 0) == 0) break;
        else if (inList && line.rfind(".B", 0) == 0) {
            std::istringstream words(line);
            std::string macro, name;
            words >> macro >> name;
            names.insert(name);
        }
    }
    return names;
}
// The data files' line of the FILES section: every NAME.esp, the default map too.
Names manualMapFiles(const std::string& manual) { return matches(lineStarting(manual, ".I map.esp"), "([a-z]+)\\.esp"); }
Names programMaps() { return commaList(kernel::bundledMapNames()); }

Names dataMaps(bool withDefault) {
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator(sourceDir / "data"))
        if (entry.path().extension() == ".esp") names.insert(entry.path().stem().string());
    if (!withDefault) names.erase("map");
    return names;
}

// ---- Export formats: the keys after E and what each is called ----

// "G for GeoJSON, K for KML, ... P for a captioned PNG picture (Esc cancels)"
KeyWords readmeKeys(const std::string& readme) {
    KeyWords keys;
    const std::string row = lineStarting(readme, "| E |");
    const std::regex re("\\b([A-Z]) for ([^,;(]+)");
    for (auto it = std::sregex_iterator(row.begin(), row.end(), re); it != std::sregex_iterator(); ++it)
        keys[(*it)[1].str()] = (*it)[2].str();
    return keys;
}
// "E           export what is drawn: G GeoJSON, K KML, C CSV, P PNG picture"
// (the key column as wide as --help makes it)
KeyWords helpKeys(const std::string& help) {
    KeyWords keys;
    std::string line;
    for (const std::string& candidate : lines(help))
        if (std::regex_search(candidate, std::regex("^ *E +export"))) line = candidate;
    for (const std::string& item : commaList(line.substr(line.find(": ") + 2)))
        keys[item.substr(0, 1)] = item.substr(item.find(' ') + 1);
    return keys;
}
// From ".B E" to the next ".TP": each ".B X" and the "(words)" after it.
KeyWords manualKeys(const std::string& manual) {
    KeyWords keys;
    const std::vector<std::string> all = lines(manual);
    std::size_t k = 0;
    while (k + 1 < all.size() && !(all[k] == ".TP" && all[k + 1] == ".B E")) ++k;
    for (k += 2; k + 1 < all.size() && all[k] != ".TP"; ++k) {
        if (all[k].rfind(".B ", 0) == 0 && all[k + 1].rfind("(", 0) == 0)
            keys[all[k].substr(3)] = all[k + 1].substr(1, all[k + 1].find(')') - 1);
    }
    return keys;
}

// The extensions `export FILE` takes, as README's script table and the
// manual page give them.
Names readmeExtensions(const std::string& readme) {
    return matches(lineStarting(readme, "| `export FILE` |"), "`\\.([a-z]+)`");
}
Names manualExtensions(const std::string& manual) {
    return matches(between(flowed(manual), "by the extension of .I file (", ";"), "\\.([a-z]+)");
}

Names tableKeys() {
    Names keys;
    for (const formats::ExportFormat& format : formats::exportFormats()) keys.insert(std::string(1, format.key));
    return keys;
}
Names tableExtensions(bool withOthers) {
    Names names;
    for (const formats::ExportFormat& format : formats::exportFormats()) {
        names.insert(format.extension);
        if (withOthers && format.otherExtension != nullptr) names.insert(format.otherExtension);
    }
    return names;
}

Names keysOf(const KeyWords& keys) {
    Names names;
    for (const auto& [key, words] : keys) names.insert(key);
    return names;
}

// Each key's words name its format ("captioned PNG" names PNG).
void expectKeysNameTheirFormats(const char* where, const KeyWords& keys) {
    for (const formats::ExportFormat& format : formats::exportFormats()) {
        const auto it = keys.find(std::string(1, format.key));
        if (it == keys.end()) continue;  // reported as a missing key
        EXPECT_NE(it->second.find(format.name), std::string::npos)
            << where << ": " << format.key << " is \"" << it->second << "\", not " << format.name;
    }
}

std::string joined(const Names& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out.empty() ? "(none)" : out;
}

// What `listed` has that `expected` lacks, and the reverse: both empty when they agree.
struct Difference {
    Names extra, missing;
};
Difference differenceOf(const Names& listed, const Names& expected) {
    Difference d;
    for (const std::string& name : listed)
        if (!expected.contains(name)) d.extra.insert(name);
    for (const std::string& name : expected)
        if (!listed.contains(name)) d.missing.insert(name);
    return d;
}

void expectSame(const char* where, const Names& listed, const Names& expected) {
    const Difference d = differenceOf(listed, expected);
    EXPECT_TRUE(d.extra.empty() && d.missing.empty())
        << where << " lists " << joined(listed) << "\n  not in the table: " << joined(d.extra)
        << "\n  missing: " << joined(d.missing);
}

struct Texts {
    std::string readme = readFile(sourceDir / "README.md");
    std::string manual = readFile(sourceDir / "app/quorvane.1");
    std::string help = helpOutput();
};

}  // namespace

TEST(DocumentedLists, TheTextsAreThere) {
    const Texts texts;
    EXPECT_NE(texts.readme.find("# Quorvane"), std::string::npos);
    EXPECT_NE(texts.manual.find(".TH QUORVANE"), std::string::npos);
    EXPECT_EQ(texts.help.rfind("usage: quorvane", 0), 0u);
}

TEST(DocumentedLists, RegionsAreThoseOfTheTable) {
    const Texts texts;
    const Names regions = tableRegions();
    ASSERT_FALSE(regions.empty());
    expectSame("README's region table", readmeRegions(texts.readme), regions);
    expectSame("--help", helpRegions(texts.help), regions);
    expectSame("the manual page's --region", manualRegions(texts.manual), regions);
}

TEST(DocumentedLists, BundledMapsAreTheDataFolders) {
    const Texts texts;
    const Names maps = dataMaps(false), withDefault = dataMaps(true);
    ASSERT_TRUE(withDefault.contains("map"));
    expectSame("README's table of bundled maps", readmeMaps(texts.readme), maps);
    expectSame("--help", helpMaps(texts.help), maps);
    expectSame("the manual page's bundled maps", manualMaps(texts.manual), maps);
    expectSame("the manual page's files", manualMapFiles(texts.manual), withDefault);
    expectSame("the program's messages", programMaps(), withDefault);
    EXPECT_EQ(app::knownMaps().rfind("bundled maps: " + kernel::bundledMapNames() + "; regions: ", 0), 0u)
        << app::knownMaps();
}

TEST(DocumentedLists, ExportKeysAndExtensionsAreThoseOfTheTable) {
    const Texts texts;
    struct Case {
        const char* where;
        KeyWords keys;
    };
    const Case cases[] = {
        {"README's key E", readmeKeys(texts.readme)},
        {"--help's key E", helpKeys(texts.help)},
        {"the manual page's key E", manualKeys(texts.manual)},
    };
    for (const Case& c : cases) {
        expectSame(c.where, keysOf(c.keys), tableKeys());
        expectKeysNameTheirFormats(c.where, c.keys);
    }
    expectSame("README's export FILE", readmeExtensions(texts.readme), tableExtensions(true));
    expectSame("the manual page's export file", manualExtensions(texts.manual), tableExtensions(false));
}

// The check sees a name added to a text and one taken out of it, in each
// kind of list it reads.
TEST(DocumentedLists, TheCheckSeesANameTooManyAndOneMissing) {
    const Texts texts;
    struct Case {
        const char* what;
        const std::string* text;
        const char* from;
        const char* to;
        Names (*read)(const std::string&);
        Names expected;
        Names extra, missing;
    };
    const Case cases[] = {
        {"README's regions", &texts.readme, "| `hawaii` | 30 to 10 N, 170 to 145 W |\n",
         "| `atlantis` | 40 to 30 N, 30 to 20 W |\n", readmeRegions, tableRegions(), {"atlantis"}, {"hawaii"}},
        {"the manual page's regions", &texts.manual, "caribbean, hawaii,", "caribbean, atlantis,", manualRegions,
         tableRegions(), {"atlantis"}, {"hawaii"}},
        {"README's bundled maps", &texts.readme, "| `europe` |", "| `alps` |", readmeMaps, dataMaps(false),
         {"alps"}, {"europe"}},
        {"the manual page's bundled maps", &texts.manual, ".B europe\n", ".B alps\n", manualMaps, dataMaps(false),
         {"alps"}, {"europe"}},
        {"README's export extensions", &texts.readme, "`.kml`, `.csv`", "`.kml`, `.nonesuch`", readmeExtensions,
         tableExtensions(true), {"nonesuch"}, {"csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string changed = *c.text;
        const std::size_t at = changed.find(c.from);
        ASSERT_NE(at, std::string::npos);
        const Difference before = differenceOf(c.read(changed), c.expected);
        EXPECT_TRUE(before.extra.empty() && before.missing.empty());
        changed.replace(at, std::string(c.from).size(), c.to);
        const Difference d = differenceOf(c.read(changed), c.expected);
        EXPECT_EQ(d.extra, c.extra);
        EXPECT_EQ(d.missing, c.missing);
    }
    // A key after E named in README but not in the table, and one left out.
    std::string readme = texts.readme;
    readme.replace(readme.find("C for CSV"), 9, "Z for Nonesuch");
    const Difference keys = differenceOf(keysOf(readmeKeys(readme)), tableKeys());
    EXPECT_EQ(keys.extra, Names{"Z"});
    EXPECT_EQ(keys.missing, Names{"C"});
}
