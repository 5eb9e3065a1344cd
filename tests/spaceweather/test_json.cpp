// The feeds' streaming JSON reader: rows handed over one by one, and its
// caps on values, depth and a row's members at their edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spaceweather/Json.h"
#include "tests/spaceweather/FeedShapes.h"

namespace {

using spaceweather::JsonKind;
using spaceweather::JsonRow;
using spaceweather::JsonRows;

struct Taken {
    JsonRows rows;
    std::vector<JsonRow> taken;
};

Taken readRows(const std::string& text, std::string_view member = {}) {
    Taken result;
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    result.rows = spaceweather::readJsonRows(bytes, member, [&](const JsonRow& row) {
        result.taken.push_back(row);
        return true;
    });
    return result;
}

std::string repeated(const std::string& part, std::size_t times) {
    std::string text;
    for (std::size_t k = 0; k < times; ++k) text += part;
    return text;
}

TEST(JsonRows, RowsComeInOrderWithTheirCells) {
    const Taken read = readRows("\xEF\xBB\xBF[[\"a\",1,[2,[3]]],{\"x\":true,\"y\":null,\"x\":5,\"z\":{}},7,\"s\"]");
    ASSERT_EQ(read.rows.error, "");
    EXPECT_EQ(read.rows.rootKind, JsonKind::Array);
    EXPECT_EQ(read.rows.listKind, JsonKind::Array);
    ASSERT_EQ(read.taken.size(), 4u);
    // A list: its scalars as they stand, a nested list by its kind only.
    const JsonRow& list = read.taken[0];
    EXPECT_EQ(list.number, 1u);
    EXPECT_EQ(list.kind, JsonKind::Array);
    ASSERT_EQ(list.cells.size(), 3u);
    EXPECT_EQ(list.cells[0].text, "a");
    EXPECT_EQ(list.cells[1].number, 1.0);
    EXPECT_EQ(list.cells[2].kind, JsonKind::Array);
    // An object: the first member of a name wins.
    const JsonRow& object = read.taken[1];
    ASSERT_NE(object.member("x"), nullptr);
    EXPECT_EQ(object.member("x")->kind, JsonKind::Bool);
    EXPECT_EQ(object.member("y")->kind, JsonKind::Null);
    EXPECT_EQ(object.member("z")->kind, JsonKind::Object);
    EXPECT_EQ(object.member("w"), nullptr);
    // Scalars are rows of one cell.
    EXPECT_EQ(read.taken[2].kind, JsonKind::Number);
    EXPECT_EQ(read.taken[3].cells.at(0).text, "s");
    EXPECT_EQ(read.taken[3].number, 4u);
}

TEST(JsonRows, TheRowsOfARootMemberAndTheRootsScalars) {
    const Taken read = readRows(R"({"t":"one","deep":{"rows":[[9]]},"rows":[[1],[2]],"t":"two","rows":[[3]],"n":4})",
                                "rows");
    ASSERT_EQ(read.rows.error, "");
    // Only the root's own first "rows" gives rows, never one deeper or a second.
    ASSERT_EQ(read.taken.size(), 2u);
    EXPECT_EQ(read.taken[1].cells.at(0).number, 2.0);
    ASSERT_NE(read.rows.rootMember("t"), nullptr);
    EXPECT_EQ(read.rows.rootMember("t")->text, "one");
    EXPECT_EQ(read.rows.rootMember("n")->number, 4.0);
    EXPECT_EQ(read.rows.rootMember("deep"), nullptr);
    // A root of another kind has no rows and no members.
    const Taken list = readRows("[[1]]", "rows");
    EXPECT_EQ(list.rows.error, "");
    EXPECT_EQ(list.rows.listKind, JsonKind::Null);
    EXPECT_TRUE(list.taken.empty());
}

TEST(JsonRows, CapsAtTheirEdges) {
    using spaceweather::maxJsonDepth;
    using spaceweather::maxJsonRowMembers;
    using spaceweather::maxJsonValues;
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // a part of the one-line reason; empty when read
    };
    const Case cases[] = {
        // The root list and its zeros: every value counts.
        {"as many values as the cap", "[" + repeated("0,", maxJsonValues - 2) + "0]", ""},
        {"one value more", "[" + repeated("0,", maxJsonValues - 1) + "0]", "more than 1000000 JSON values"},
        {"objects count as values", testsupport::repeatedList("{}", 3 * maxJsonValues + 10), "more than 1000000"},
        // The root at depth 0: a value at the deepest depth, and one deeper.
        {"nesting to the cap", repeated("[", maxJsonDepth + 1) + repeated("]", maxJsonDepth + 1), ""},
        {"nesting past the cap", repeated("[", maxJsonDepth + 2) + repeated("]", maxJsonDepth + 2), "nesting deeper"},
        {"nesting 100,000 deep", repeated("[", 100000), "nesting deeper"},
        {"a row of the most members", "[[" + repeated("0,", maxJsonRowMembers - 1) + "0]]", ""},
        {"a row of one member more", "[[" + repeated("0,", maxJsonRowMembers) + "0]]", "row 1 has more than 64 members"},
        {"bytes after the value", "[1] x", "malformed JSON"},
        {"a number out of range", "[1e999]", "a number out of range"},
        {"a cut-off text", "[[1,2", "malformed JSON"},
        {"an ill-formed UTF-8 string", "[\"\xff\"]", "malformed JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Taken read = readRows(c.text);
        if (*c.error == '\0') {
            EXPECT_EQ(read.rows.error, "");
        } else {
            EXPECT_NE(read.rows.error.find(c.error), std::string::npos) << read.rows.error;
        }
    }
}

// nlohmann's reasons name the token they had read: a string cut off after
// megabytes, or one full of control bytes, still makes one short line.
TEST(JsonRows, AReasonIsOneShortLine) {
    for (const std::string& text : {"[\"" + std::string(1u << 20, 'a'), "[\"" + std::string(1000, '\n') + "\"]",
                                    "[" + std::string(100000, '9') + "e99999]"}) {
        const Taken read = readRows(text);
        EXPECT_EQ(read.rows.error.rfind("malformed JSON at byte ", 0), 0u) << read.rows.error.substr(0, 200);
        EXPECT_LT(read.rows.error.size(), 200u) << read.rows.error.substr(0, 200);
        for (char c : read.rows.error) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << read.rows.error.substr(0, 200);
    }
}

// A caller's stop ends the reading at once and leaves no reason of the reader's.
TEST(JsonRows, TheCallerStopsTheReading) {
    std::size_t seen = 0;
    const std::string text = "[1,2,3,oops";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const JsonRows rows = spaceweather::readJsonRows(bytes, {}, [&](const JsonRow& row) {
        seen = row.number;
        return row.number < 2;
    });
    EXPECT_EQ(seen, 2u);
    EXPECT_EQ(rows.error, "");
}

}  // namespace
