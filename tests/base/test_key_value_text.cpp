// "key = value" text as both settings files read it: what is trimmed, what
// is skipped, where a line is split and how lines are counted.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/KeyValueText.h"

namespace {

TEST(Trim, TakesOnlyTheGivenBlanksFromTheEnds) {
    struct Case {
        // Each case gives the text, the set of blanks to strip, the expected trim from both ends,
        // and the expected trim from the end only.
        std::string_view text, blanks, both, end;
    };
    // The cases show that lineBlanks holds space, tab and \r but not \n, \f or \v, while
    // whiteSpace also holds \f and \v. "\r\nkey\r" therefore keeps its inner "\n". A NUL is in
    // neither set, so the last text comes back whole.
    const Case cases[] = {
        {"", base::lineBlanks, "", ""},
        {" \t\r ", base::lineBlanks, "", ""},
        {"  a b \t", base::lineBlanks, "a b", "  a b"},
        {"\r\nkey\r", base::lineBlanks, "\nkey", "\r\nkey"},
        {"\f\vkey\v", base::lineBlanks, "\f\vkey\v", "\f\vkey\v"},
        {"\f\vkey\v", base::whiteSpace, "key", "\f\vkey"},
        {" name  ", " ", "name", " name"},
        {std::string_view("\0 x\0", 4), base::whiteSpace, std::string_view("\0 x\0", 4),
         std::string_view("\0 x\0", 4)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::trim(c.text, c.blanks), c.both) << '"' << c.text << '"';
        EXPECT_EQ(base::trimEnd(c.text, c.blanks), c.end) << '"' << c.text << '"';
    }
}

// Copies the views from keyValueLines into strings, so that results can be kept and compared with
// the defaulted ==.
struct Line {
    std::size_t number;
    bool isPair;
    std::string key, value;
    bool operator==(const Line&) const = default;
};

std::vector<Line> linesOf(std::string_view text, std::string_view blanks) {
    std::vector<Line> lines;
    for (const base::KeyValueLine& line : base::keyValueLines(text, blanks))
        lines.push_back({line.lineNumber, line.isPair, std::string(line.key), std::string(line.value)});
    return lines;
}

TEST(KeyValueLines, SplitsAtTheFirstEqualsAndCountsEveryLine) {
    const std::string text =
        "# a comment\n"
        "\n"
        "  Key = value with = inside  \r\n"
        "   # an indented comment\n"
        "empty =\n"
        "= no key\n"
        " \t = \n"
        "no equals here\n"
        "a=b";  // the last line needs no line feed
    // Line numbers count every line, comments and blanks included. Comment lines, indented or not,
    // and blank lines give no entry. A line is split at its first '=', and the "\r" before "\n" is
    // trimmed. Lines with no '=' or an empty key are reported as isPair false with empty parts. An
    // empty value still makes a pair.
    const std::vector<Line> expected = {
        {3, true, "Key", "value with = inside"},
        {5, true, "empty", ""},
        {6, false, "", ""},
        {7, false, "", ""},
        {8, false, "", ""},
        {9, true, "a", "b"},
    };
    EXPECT_EQ(linesOf(text, base::lineBlanks), expected);
    // The same text gives the same result under both blank sets, because it holds no \f or \v.
    EXPECT_EQ(linesOf(text, base::whiteSpace), expected);
}

TEST(KeyValueLines, TrimsOnlyTheBlanksItIsGiven) {
    const std::string text = "\fkey\v=\fvalue\v\n\v\n";
    EXPECT_EQ(linesOf(text, base::whiteSpace), (std::vector<Line>{{1, true, "key", "value"}}));
    EXPECT_EQ(linesOf(text, base::lineBlanks),
              (std::vector<Line>{{1, true, "\fkey\v", "\fvalue\v"}, {2, false, "", ""}}));
}

TEST(KeyValueLines, NothingForAnEmptyText) {
    EXPECT_TRUE(base::keyValueLines("", base::lineBlanks).empty());
    // A text of only blank and comment lines yields no entries at all, the same as an empty text.
    EXPECT_TRUE(base::keyValueLines("\n\n#\n", base::whiteSpace).empty());
}

}  // namespace
