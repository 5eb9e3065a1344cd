#include "app/Help.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/CommandLine.h"
#include "app/FeatureTable.h"
#include "base/StandardDescriptors.h"

namespace app {

namespace {

// `first` then `text` folded at blanks to lines of at most `width`
// characters, the later lines indented by `indent` blanks; a '\n' in the
// text starts a line of its own.
std::string folded(const std::string& first, std::string_view text, std::size_t indent, std::size_t width) {
    std::string out;
    std::string line = first;
    bool lineHasText = false;
    auto endLine = [&] {
        out += line + "\n";
        line = std::string(indent, ' ');
        lineHasText = false;
    };
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
        std::string_view part = text.substr(at, lineEnd - at);
        while (!part.empty()) {
            const std::size_t blank = part.find(' ');
            const std::string_view word = part.substr(0, blank);
            if (lineHasText && line.size() + 1 + word.size() > width) endLine();
            if (lineHasText) line += ' ';
            line += word;
            lineHasText = true;
            part = blank == std::string_view::npos ? std::string_view() : part.substr(blank + 1);
        }
        endLine();
        at = lineEnd + 1;
    }
    return out;
}

std::string optionsPart() {
    // The option and its value, then what it does from column 27, on the
    // lines its text sets (never folded: they are written to fit).
    constexpr std::size_t column = 26;
    std::string text = "\nOptions:\n";
    for (const OptionSpec& option : programOptions()) {
        std::string first = std::string("  ") + option.name;
        if (option.valueName != nullptr) first += std::string(" ") + option.valueName;
        first.resize(std::max(first.size() + 1, column), ' ');
        text += folded(first, option.help, column, std::string::npos);
    }
    return text;
}

std::string keysPart() {
    std::size_t width = 0;
    for (const kernel::Feature& feature : featureTable())
        if (feature.usageKeys != nullptr) width = std::max(width, std::strlen(feature.usageKeys));
    const std::size_t column = 2 + width + 2;
    std::string text = "\nKeys:\n";
    for (const kernel::Feature& feature : featureTable()) {
        if (feature.usageKeys == nullptr) continue;
        std::string first = std::string("  ") + feature.usageKeys;
        first.resize(column, ' ');
        text += folded(first, feature.usageText, column, 79);
    }
    return text;
}

}  // namespace

std::string helpText() {
    return std::string(usageLine) + "\n" + optionsPart() + computeBody + mapsBody + keysPart() + helpBody;
}

namespace {

constexpr int exitOutputLost = 3;

// --help and --version print to standard output; closed at start, it is an
// output lost.
bool standardOutputClosed() {
    if (!base::standardDescriptorWasClosed(1)) return false;
    std::fprintf(stderr, "quorvane: standard output is closed\n");
    return true;
}

}  // namespace

int printHelp() {
    if (standardOutputClosed()) return exitOutputLost;
    std::fputs(helpText().c_str(), stdout);
    return 0;
}

int printVersion(const char* version) {
    if (standardOutputClosed()) return exitOutputLost;
    std::printf("%s %s\n", programName, version);
    return 0;
}

}  // namespace app
