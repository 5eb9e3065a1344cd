// The format language of printed results: number fields, text fields, whole
// texts and literal characters, with the program's own formats as examples.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Format.h"

namespace base {
namespace {

// One case: a trace label, the format, the values in the order the fields take them, and the exact
// text expected.
struct Case {
    const char* label;
    std::string format;
    std::vector<base::FormatValue> values;
    std::string expected;
};

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The format is printed with each failure, because several cases share a label style.
        EXPECT_EQ(base::formatUsing(c.format, c.values), c.expected) << "format \"" << c.format << "\"";
    }
}

// The examples the program's formats must print exactly.
TEST(FormatUsing, ProgramFormats) {
    const std::string resultLine = "\\    \\ bearing to scatterer: ###\xF8 El. = ##\xF8 @ #### km.";
    // A number that does not fit gets a leading "%" and all of its characters. For example,
    // -45.123 needs seven places, but "##.###" has six, so the result is "%-45.123". Values
    // written as double(…f) are floats widened, as a caller holding floats would pass them.
    expectCases({
        {"too wide: all digits after %", "##.###", {-45.123}, "%-45.123"},
        {"padded with one blank", "##.###", {5.5}, " 5.500"},
        {"below one: a single 0 before the point", "##.###", {0.25}, " 0.250"},
        {"scattering height 110", "Scattering height: ### km", {110.0}, "Scattering height: 110 km"},
        {"scattering height 90", "Scattering height: ### km", {90.0}, "Scattering height:  90 km"},
        {"progress 0", "###% completed", {0.0}, "  0% completed"},
        {"progress 100", "###% completed", {100.0}, "100% completed"},
        {"mouse read-out", "Lat.: ##.###\xF8 Long.: ####.###\xF8 \\    \\",
         {double(41.725f), double(-72.708f), std::string("FN31PR")},
         "Lat.: 41.725\xF8 Long.:  -72.708\xF8 FN31PR"},
        {"result line", resultLine,
         {std::string("FN31PR"), double(287.4f), double(3.6f), double(1234.5f)},
         "FN31PR bearing to scatterer: 287\xF8 El. =  4\xF8 @ 1234 km."},
        {"result line, short fields", resultLine,
         {std::string("FN31"), 7.0, 12.0, 88.0},
         "FN31   bearing to scatterer:   7\xF8 El. = 12\xF8 @   88 km."},
        {"grid squares", "Grid Squares: & and &", {std::string("FN31PR"), std::string("EM79  ")},
         "Grid Squares: FN31PR and EM79  "},
        {"AU label", "Grid Square: &  and K-index = #", {std::string("FN31MM"), 7.0},
         "Grid Square: FN31MM  and K-index = 7"},
        {"AU label, F3", "Grid Square: &", {std::string("EM79MM")}, "Grid Square: EM79MM"},
    });
}

// A field is as wide as its # and point characters. Rounding happens before the width is checked:
// 9.96 in "#.#" becomes 10.0, which needs four places where three exist, so it prints "%10.0".
TEST(FormatUsing, NumberFields) {
    expectCases({
        {"whole number right-aligned", "####", {42.0}, "  42"},
        {"rounds to the field's decimals", "#.##", {3.14159}, "3.14"},
        {"rounds up into a new digit", "##.#", {9.96}, "10.0"},
        {"rounding up can overflow", "#.#", {9.96}, "%10.0"},
        {"no decimals: rounds to a whole number", "###", {12.7}, " 13"},
        {"no digit position before the point: no 0", ".###", {0.25}, ".250"},
        {"below one without a point", "##", {0.25}, " 0"},
        {"zero", "#.##", {0.0}, "0.00"},
        {"negative zero prints no sign", "#.##", {-0.0}, "0.00"},
        {"trailing point belongs to the field", "##.", {12.0}, "12."},
        {"overflow of a whole field", "###", {1234.0}, "%1234"},
        {"overflow keeps the decimals", "#.#", {123.45}, "%123.5"},
        {"large numbers print all their digits", "#", {1e12}, "%1000000000000"},
    });
}

// The minus needs a # position before the first digit. For -0.25, "##.##" has room for "-0.25",
// but in "#.##" the leading 0 is dropped to give "-.25". With no point, as in "#", the 0 stays and
// the field overflows.
TEST(FormatUsing, NegativeNumbers) {
    expectCases({
        {"minus takes the position before the first digit", "###", {-12.0}, "-12"},
        {"minus with room to spare", "####.#", {-2.5}, "  -2.5"},
        {"minus and 0 both fit", "##.##", {-0.25}, "-0.25"},
        {"minus and 0 do not both fit: the 0 goes", "#.##", {-0.25}, "-.25"},
        {"no room for the minus", "##", {-12.0}, "%-12"},
        {"no point: the 0 stays and the field overflows", "#", {-0.25}, "%-0"},
        {"only decimal positions", ".##", {-0.25}, "%-.25"},
        {"sign follows the value, not the rounded digits", "#.##", {-0.0001}, "-.00"},
        {"the mouse read-out's longitude", "####.###", {-130.0}, "-130.000"},
    });
}

// Exact binary halves go to the even neighbour; decimal fractions that are
// not exact halves in binary round by their true value.
TEST(FormatUsing, ExactHalvesGoToTheEvenNeighbour) {
    // Rounding works on the stored binary value. An exact half such as 2.5 or 0.125 goes to the
    // even neighbour, giving 2 and 0.12. The stored 2.675 lies just below the half, so it gives
    // 2.67.
    expectCases({
        {"0.5", "#", {0.5}, "0"},
        {"1.5", "#", {1.5}, "2"},
        {"2.5", "#", {2.5}, "2"},
        {"-2.5", "##", {-2.5}, "-2"},
        {"0.125 to two places", "#.##", {0.125}, "0.12"},
        {"0.375 to two places", "#.##", {0.375}, "0.38"},
        {"2.675 is below the half in binary", "#.##", {2.675}, "2.67"},
        {"a single widened exactly: 41.725f", "##.###", {double(41.725f)}, "41.725"},
    });
}

// A text field "\…\" is cut or padded to its full width, the backslashes included. "&" takes the
// whole text, however long or empty.
TEST(FormatUsing, TextFields) {
    expectCases({
        {"padded with blanks", "[\\    \\]", {std::string("EM79")}, "[EM79  ]"},
        {"cut to the width", "[\\    \\]", {std::string("FN31PRXX")}, "[FN31PR]"},
        {"two backslashes: width 2", "[\\\\]", {std::string("ABC")}, "[AB]"},
        {"empty text fills with blanks", "[\\ \\]", {std::string()}, "[   ]"},
        {"whole text, long", "[&]", {std::string("a long text with blanks  ")}, "[a long text with blanks  ]"},
        {"whole text, empty", "[&]", {std::string()}, "[]"},
        {"a backslash without a closing one is literal", "a\\b #", {5.0}, "a\\b 5"},
        {"a backslash after other characters is literal", "\\x\\ #", {5.0}, "\\x\\ 5"},
    });
}

// Output stops just before the first field that has no value. "A # B & C" with one value gives "A
// 1 B ", and the " C" after the field is dropped too.
TEST(FormatUsing, LiteralsAndFieldOrder) {
    expectCases({
        {"percent sign is literal", "%##%", {5.0}, "% 5%"},
        {"a point not followed by # is literal", "No. ##.", {3.0}, "No.  3."},
        {"a point before # starts a field", "x.#", {0.26}, "x.3"},
        {"values fill fields in order", "# & ##", {1.0, std::string("and"), 22.0}, "1 and 22"},
        {"stops before the first field without a value", "A # B & C", {1.0}, "A 1 B "},
        {"no values: text up to the first field", "Grid Squares: & and &", {}, "Grid Squares: "},
        {"no fields: the format itself", "plain text", {}, "plain text"},
        {"values beyond the fields are dropped", "#", {1.0, 2.0}, "1"},
        {"code page 437 bytes pass through", "\xF8\xB0#", {3.0}, "\xF8\xB0" "3"},
        {"empty format", "", {1.0}, ""},
    });
}

// Text in a number field is right-aligned but never cut. A number in a text field is printed and
// then cut: 12345 in a three-wide field gives "123". Infinity and NaN always overflow a "##"
// field.
TEST(FormatUsing, MismatchedValuesAndOddNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    expectCases({
        {"text in a number field: right-aligned, not cut", "[###]", {std::string("ab")}, "[ ab]"},
        {"long text in a number field", "[#]", {std::string("abc")}, "[abc]"},
        {"number in a whole-text field", "[&]", {2.5}, "[2.5]"},
        {"number in a text field", "[\\ \\]", {12345.0}, "[123]"},
        {"infinity", "##", {inf}, "%inf"},
        {"minus infinity", "##", {-inf}, "%-inf"},
        {"not a number", "##", {std::nan("")}, "%nan"},
    });
}

// The format has one place, a point and 40 decimals, so the result is 42 characters long. There is
// no fixed buffer limit on the digits.
TEST(FormatUsing, ManyDecimalPositions) {
    // 40 digit positions after the point: the text grows with the field.
    const std::string format = "#." + std::string(40, '#');
    const std::string out = base::formatUsing(format, {1.0});
    EXPECT_EQ(out, "1." + std::string(40, '0'));
}

}  // namespace
}  // namespace base
