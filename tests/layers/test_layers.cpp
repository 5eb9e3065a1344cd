// The layer rule: a file includes only its own layer and the layers that
// cmake/Layers.cmake says it uses, and the uses form no cycle. The linker
// alone would miss a header-only use, so every #include "..." of the
// program's sources is read here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path sourceDir = QUORVANE_SOURCE_DIR;

struct Layer {
    std::string name;
    std::string folder;
    std::set<std::string> uses;
};

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// quorvane_layer(NAME FOLDER [USES A B ...]) lines; # starts a comment.
std::vector<Layer> parseLayers(const std::string& text) {
    std::vector<Layer> layers;
    std::istringstream lines(text);
    std::string line;
    const std::regex call(R"(^\s*quorvane_layer\(([^)]*)\))");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, call)) continue;
        std::istringstream words(m[1].str());
        Layer layer;
        words >> layer.name >> layer.folder;
        std::string word;
        if (words >> word && word == "USES") {
            while (words >> word) layer.uses.insert(word);
        }
        layers.push_back(layer);
    }
    return layers;
}

// The layer whose folder holds `path` (the longest folder that is a prefix
// of its folder), or null for a path outside every layer.
const Layer* layerOf(const std::vector<Layer>& layers, const std::string& path) {
    const Layer* best = nullptr;
    for (const Layer& layer : layers) {
        const std::string prefix = layer.folder + "/";
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        // Only files directly in the folder belong to it: platform/sdl/x.h is sdl's, not platform's.
        if (path.find('/', prefix.size()) != std::string::npos) continue;
        if (best == nullptr || layer.folder.size() > best->folder.size()) best = &layer;
    }
    return best;
}

struct SourceFile {
    std::string path;  // relative to the source tree, e.g. "ui/Menu.cpp"
    std::string text;
};

// One line per include against the rule: "file:line: includes X: layer A may
// include only A, B, C".
std::vector<std::string> violations(const std::vector<Layer>& layers, const std::vector<SourceFile>& files) {
    std::vector<std::string> found;
    const std::regex include(R"(^\s*#\s*include\s*\"([^\"]+)\")");
    for (const SourceFile& file : files) {
        const Layer* from = layerOf(layers, file.path);
        if (from == nullptr) continue;
        std::istringstream lines(file.text);
        std::string line;
        int number = 0;
        while (std::getline(lines, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1].str();
            const Layer* to = layerOf(layers, target);
            if (to == nullptr) {
                found.push_back(file.path + ":" + std::to_string(number) + ": includes " + target +
                                ", which is in no layer (name it from the source tree's top)");
                continue;
            }
            if (to == from || from->uses.count(to->name) != 0) continue;
            std::string allowed = from->name;
            for (const std::string& use : from->uses) allowed += ", " + use;
            found.push_back(file.path + ":" + std::to_string(number) + ": includes " + target + " of layer " +
                            to->name + ": layer " + from->name + " may include only " + allowed);
        }
    }
    return found;
}

// A cycle among the uses, as "a -> b -> a", or empty.
std::string cycleOf(const std::vector<Layer>& layers) {
    std::map<std::string, const Layer*> byName;
    for (const Layer& layer : layers) byName[layer.name] = &layer;
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::string cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& name) {
        state[name] = 1;
        path.push_back(name);
        if (const auto it = byName.find(name); it != byName.end()) {
            for (const std::string& next : it->second->uses) {
                if (state[next] == 1) {
                    for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at) cycle += *at + " -> ";
                    cycle += next;
                    return true;
                }
                if (state[next] == 0 && visit(next)) return true;
            }
        }
        path.pop_back();
        state[name] = 2;
        return false;
    };
    for (const Layer& layer : layers) {
        if (state[layer.name] == 0 && visit(layer.name)) break;
    }
    return cycle;
}

std::vector<Layer> projectLayers() { return parseLayers(readAll(sourceDir / "cmake" / "Layers.cmake")); }

std::vector<SourceFile> projectSources(const std::vector<Layer>& layers) {
    std::vector<SourceFile> files;
    for (const Layer& layer : layers) {
        for (const auto& entry : std::filesystem::directory_iterator(sourceDir / layer.folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            files.push_back({layer.folder + "/" + entry.path().filename().string(), readAll(entry.path())});
        }
    }
    return files;
}

TEST(Layers, EveryIncludeOfTheProgramGoesToItsOwnLayerOrOneItUses) {
    const std::vector<Layer> layers = projectLayers();
    ASSERT_GE(layers.size(), 10u) << "cmake/Layers.cmake lists the layers";
    const std::vector<SourceFile> files = projectSources(layers);
    ASSERT_GE(files.size(), 50u);
    std::string report;
    for (const std::string& v : violations(layers, files)) report += v + "\n";
    EXPECT_EQ(report, "");
}

TEST(Layers, TheUsesFormNoCycleAndNameOnlyLayers) {
    const std::vector<Layer> layers = projectLayers();
    EXPECT_EQ(cycleOf(layers), "");
    std::set<std::string> names;
    for (const Layer& layer : layers) names.insert(layer.name);
    for (const Layer& layer : layers) {
        EXPECT_TRUE(std::filesystem::is_directory(sourceDir / layer.folder)) << layer.folder;
        for (const std::string& use : layer.uses) EXPECT_EQ(names.count(use), 1u) << layer.name << " uses " << use;
    }
}

TEST(Layers, TheCheckNamesAPlantedUpwardInclude) {
    const std::vector<Layer> layers = projectLayers();
    const std::vector<SourceFile> planted = {
        {"scatter/Planted.cpp", "#include \"scatter/FieldModel.h\"\n// comment\n#include \"ui/Menu.h\"\n"},
        {"platform/sdl/Planted.cpp", "#include \"platform/Platform.h\"\n#include \"kernel/Program.h\"\n"},
        {"geodesy/Planted.h", "#include \"map/MapFrame.h\"\n"},
        {"ui/Fine.cpp", "#include \"kernel/Program.h\"\n#include <vector>\n"},
    };
    const std::vector<std::string> found = violations(layers, planted);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].rfind("scatter/Planted.cpp:3: includes ui/Menu.h of layer ui: layer scatter may include only", 0),
              0u)
        << found[0];
    EXPECT_EQ(found[1].rfind("platform/sdl/Planted.cpp:2: includes kernel/Program.h of layer kernel: layer sdl", 0), 0u)
        << found[1];
    EXPECT_EQ(found[2].rfind("geodesy/Planted.h:1: includes map/MapFrame.h of layer map", 0), 0u) << found[2];
}

TEST(Layers, TheCheckFindsACycle) {
    const std::vector<Layer> layers = parseLayers(
        "quorvane_layer(a a USES b)\n"
        "quorvane_layer(b b USES c)\n"
        "quorvane_layer(c c USES a)  # back up\n");
    EXPECT_EQ(cycleOf(layers), "a -> b -> c -> a");
}

// The browser build leaves the functions of web/asyncify-remove.txt out of
// Asyncify's instrumentation: they must never be on the stack when the
// program waits for the page. A whole layer (a line "NAME::*") is safe to
// list when nothing of it can call up to a wait: it uses neither the
// platform layer nor any layer that does, and it takes no callback from the
// layers above (a std::function, or a function pointer other than the ones
// named here with the reason they never wait).
struct CalledUp {
    std::string layer, pointer, why;
};
const std::vector<CalledUp> knownPointers = {
    {"display", "toScreen", "the azimuthal view's projection (ui/MapView.cpp), arithmetic of map::screenPointOf"},
};

std::set<std::string> layersReaching(const std::vector<Layer>& layers, const std::string& target) {
    std::set<std::string> reaching{target};
    for (bool grew = true; grew;) {
        grew = false;
        for (const Layer& layer : layers) {
            if (reaching.count(layer.name) != 0) continue;
            for (const std::string& use : layer.uses) {
                if (reaching.count(use) != 0) {
                    reaching.insert(layer.name);
                    grew = true;
                    break;
                }
            }
        }
    }
    return reaching;
}

// One line per reason a listed layer could reach a wait.
std::vector<std::string> unsafeListedLayers(const std::vector<Layer>& layers, const std::vector<SourceFile>& files,
                                            const std::string& list) {
    std::vector<std::string> found;
    const std::set<std::string> reachingPlatform = layersReaching(layers, "platform");
    const std::regex wholeLayer(R"(^([a-z]+)::\*\s*$)");
    const std::regex pointer(R"(\(\s*\*\s*([A-Za-z_][A-Za-z_0-9]*)\s*\)\s*\()");
    std::istringstream lines(list);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, wholeLayer)) continue;
        const std::string name = m[1].str();
        const auto layer = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.name == name; });
        if (layer == layers.end()) {
            found.push_back(name + "::* names no layer");
            continue;
        }
        if (reachingPlatform.count(name) != 0) found.push_back(name + "::* uses the platform layer, where the waits are");
        for (const SourceFile& file : files) {
            if (layerOf(layers, file.path) != &*layer) continue;
            if (file.text.find("std::function") != std::string::npos)
                found.push_back(name + "::* takes a callback: std::function in " + file.path);
            for (auto it = std::sregex_iterator(file.text.begin(), file.text.end(), pointer); it != std::sregex_iterator(); ++it) {
                const std::string called = (*it)[1].str();
                const bool known = std::any_of(knownPointers.begin(), knownPointers.end(),
                                               [&](const CalledUp& k) { return k.layer == name && k.pointer == called; });
                if (!known) found.push_back(name + "::* takes a callback: function pointer " + called + " in " + file.path);
            }
        }
    }
    return found;
}

TEST(Layers, TheLayersTheBrowserBuildKeepsOutOfAsyncifyCannotCallUpToAWait) {
    const std::vector<Layer> layers = projectLayers();
    std::string report;
    for (const std::string& v : unsafeListedLayers(layers, projectSources(layers), readAll(sourceDir / "web" / "asyncify-remove.txt")))
        report += v + "\n";
    EXPECT_EQ(report, "");
}

TEST(Layers, TheAsyncifyCheckNamesALayerThatCouldCallUpToAWait) {
    const std::vector<Layer> layers = parseLayers(
        "quorvane_layer(base base)\n"
        "quorvane_layer(display display USES base)\n"
        "quorvane_layer(platform platform USES display base)\n"
        "quorvane_layer(kernel kernel USES platform display base)\n");
    const std::vector<SourceFile> files = {
        {"display/Screen.h", "struct P { bool (*toScreen)(const void*, double); void (* onDraw )(int); };\n"},
        {"base/Files.h", "void each(const std::function<void(int)>& f);\n"},
        {"kernel/Program.cpp", "int x;\n"},
    };
    const std::vector<std::string> found =
        unsafeListedLayers(layers, files, "scatter::wmm2025*\ndisplay::*\nbase::*\nkernel::*\nnone::*\n");
    const std::vector<std::string> expected = {
        "display::* takes a callback: function pointer onDraw in display/Screen.h",
        "base::* takes a callback: std::function in base/Files.h",
        "kernel::* uses the platform layer, where the waits are",
        "none::* names no layer",
    };
    EXPECT_EQ(found, expected);
}

}  // namespace
