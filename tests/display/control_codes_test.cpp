/*
 * Runs strings with IRC formatting codes through ParseControlCodes and checks both results: the
 * text without codes, and the attributes that go with it. The attributes have one element per
 * character and one more for the line break, which holds the state left at the end of the line. A
 * table of inputs covers which bytes are removed and which stay text; the tests after it look at
 * colours, toggles and the merging of equal neighbours into runs. Positions given to At count in
 * the plain text, not in the input.
 */
#include "display/control_codes.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* name;
    std::string input;
    std::string plain;
};

class ParseText : public ::testing::TestWithParam<ParseCase> {};

// The size rule holds for lines with nothing visible too: "hello" gives 6 elements, and an empty
// line or one of codes alone gives 1.
TEST_P(ParseText, YieldsPlainTextAndOneElementMoreThanCharacters) {
    TLineAttributes attrs;
    std::string plain = ParseControlCodes(GetParam().input, attrs);
    EXPECT_EQ(plain, GetParam().plain);
    EXPECT_EQ(attrs.Size(), plain.size() + 1);
}

// A colour number takes at most two digits, so "123" sets 12 and leaves "3" as text. A comma
// belongs to the code only between a foreground and a digit: in "4,x" and ",5xy" it stays visible.
// An unknown code vanishes without ending the colour code, so the 4 after \x07 is still taken as a
// number. Literals are split after \x03 because a hex escape takes in every hex digit that
// follows. The name of each case becomes part of the test's name, so it must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ParseText,
                         ::testing::Values(ParseCase{"NoCodes", "hello", "hello"}, ParseCase{"Empty", "", ""},
                                           ParseCase{"ColorOneDigit",
                                                     "\x03"
                                                     "4red",
                                                     "red"},
                                           ParseCase{"ColorPair",
                                                     "\x03"
                                                     "04,05xy",
                                                     "xy"},
                                           ParseCase{"BareColorThenComma",
                                                     "\x03"
                                                     ",5xy",
                                                     ",5xy"},
                                           ParseCase{"CommaWithoutDigit",
                                                     "\x03"
                                                     "4,x",
                                                     ",x"},
                                           ParseCase{"ThreeDigits",
                                                     "\x03"
                                                     "123",
                                                     "3"},
                                           ParseCase{"ColorAtEnd", "a\x03", "a"},
                                           ParseCase{"CommaAtEnd",
                                                     "\x03"
                                                     "4,",
                                                     ","},
                                           ParseCase{"BellAndEscapeRemoved",
                                                     "a\x07"
                                                     "b\x1b[31mc",
                                                     "ab[31mc"},
                                           ParseCase{"UnknownCodeBetweenColorAndDigit",
                                                     "\x03\x07"
                                                     "4x",
                                                     "x"},
                                           ParseCase{"TogglesOnly", "\x02\x0f\x16\x1f", ""},
                                           ParseCase{"HighBytesAreText", "\xcf\xf0\xe8", "\xcf\xf0\xe8"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseControlCodes, PlainTextGetsDefaultAttributes) {
    TLineAttributes attrs;
    ParseControlCodes("ab", attrs);
    for (size_t i = 0; i < attrs.Size(); ++i)
        EXPECT_EQ(attrs.At(i), TCharAttributes{});
}

TEST(ParseControlCodes, ColourNumbers) {
    // -1 stands for no colour of its own. 99 gives -1 but still counts as coloured, and 25 is kept
    // as it is, not folded into a smaller range. In "4,12,x" the second comma is already text.
    struct {
        std::string input;
        int fg, bg;
        bool coloured;
    } cases[] = {
        {"\x03"
         "4x",
         4, -1, true},
        {"\x03"
         "04,05x",
         4, 5, true},
        {"\x03"
         "99,99x",
         -1, -1, true},
        {"\x03"
         "25x",
         25, -1, true},
        {"\x03"
         "12,3x",
         12, 3, true},
        {"\x03"
         "3,3x",
         3, 3, true},
        {"\x03"
         "4,12,x",
         4, 12, true},
    };
    for (const auto& c : cases) {
        TLineAttributes attrs;
        std::string plain = ParseControlCodes(c.input, attrs);
        ASSERT_FALSE(plain.empty()) << c.input;
        // The x is looked up because it is not always first: "4,12,x" leaves ",x", with x at 1.
        size_t x = plain.find('x');
        ASSERT_NE(x, std::string::npos) << c.input;
        EXPECT_EQ(attrs.At(x).Foreground, c.fg) << c.input;
        EXPECT_EQ(attrs.At(x).Background, c.bg) << c.input;
        EXPECT_EQ(attrs.At(x).Coloured, c.coloured) << c.input;
    }
}

// A colour code without a number only clears the Coloured flag. The 12 and 3 stay stored behind
// it, so whoever draws the text must look at the flag and not at the numbers alone.
TEST(ParseControlCodes, BareColourEndsColouringButKeepsNumbers) {
    TLineAttributes attrs;
    std::string plain = ParseControlCodes("\x03"
                                          "12,3a\x03"
                                          "b",
                                          attrs);
    ASSERT_EQ(plain, "ab");
    EXPECT_TRUE(attrs.At(0).Coloured);
    EXPECT_FALSE(attrs.At(1).Coloured);
    EXPECT_EQ(attrs.At(1).Foreground, 12);
    EXPECT_EQ(attrs.At(1).Background, 3);
}

TEST(ParseControlCodes, ForegroundOnlyKeepsEarlierBackground) {
    TLineAttributes attrs;
    ParseControlCodes("\x03"
                      "4,5a\x03"
                      "6b",
                      attrs);
    // The second code names only a foreground: 4 becomes 6, while the background 5 stays from the
    // first code.
    EXPECT_EQ(attrs.At(1).Foreground, 6);
    EXPECT_EQ(attrs.At(1).Background, 5);
}

// Each code flips one flag and leaves the others alone. \x0f is no exception: it flips Plain and
// clears nothing, so "b" is bold and plain at the same time. Reverse and underline, given together
// before "e", both apply to it.
TEST(ParseControlCodes, TogglesAndPlainDoesNotReset) {
    TLineAttributes attrs;
    // bold, plain, bold: plain on, bold off; a second plain: neither.
    std::string plain = ParseControlCodes("\x02"
                                          "a\x0f"
                                          "b\x02"
                                          "c\x0f"
                                          "d\x16\x1f"
                                          "e",
                                          attrs);
    ASSERT_EQ(plain, "abcde");
    EXPECT_TRUE(attrs.At(0).Bold);
    EXPECT_FALSE(attrs.At(0).Plain);
    EXPECT_TRUE(attrs.At(1).Bold);
    EXPECT_TRUE(attrs.At(1).Plain);
    EXPECT_FALSE(attrs.At(2).Bold);
    EXPECT_TRUE(attrs.At(2).Plain);
    EXPECT_FALSE(attrs.At(3).Bold);
    EXPECT_FALSE(attrs.At(3).Plain);
    EXPECT_TRUE(attrs.At(4).Reverse);
    EXPECT_TRUE(attrs.At(4).Underline);
    // The element of the line break carries the final state.
    EXPECT_EQ(attrs.At(5), attrs.At(4));
}

// The bold code comes after the last character, so it shows only in the extra element: "a" at 0 is
// normal and the line break at 1 is bold.
TEST(ParseControlCodes, FinalElementCarriesStateAfterTrailingCodes) {
    TLineAttributes attrs;
    ParseControlCodes("a\x02", attrs);
    ASSERT_EQ(attrs.Size(), 2u);
    EXPECT_FALSE(attrs.At(0).Bold);
    EXPECT_TRUE(attrs.At(1).Bold);
}

// Runs are start, length and attributes. Seven characters make eight elements, and the lengths 2 +
// 4 + 2 add up to that: "ab", then "cdef", then "g" with the line break.
TEST(ParseControlCodes, RunsCoverTheLineAndMergeEqualNeighbours) {
    TLineAttributes attrs;
    // Bold toggled off and on again between "d" and "e" leaves one bold run.
    std::string plain = ParseControlCodes("ab\x02"
                                          "cd\x02\x02"
                                          "ef\x03"
                                          "4g",
                                          attrs);
    ASSERT_EQ(plain, "abcdefg");
    TCharAttributes bold;
    bold.Bold = true;
    // Built from the bold value because the colour code does not end bold: "g" is both.
    TCharAttributes red = bold;
    red.Coloured = true;
    red.Foreground = 4;
    EXPECT_EQ(attrs.Runs(), (std::vector<TAttributeRun>{{0, 2, {}}, {2, 4, bold}, {6, 2, red}}));
    // The positions checked are the edges of the runs, where a lookup off by one would give the
    // neighbour's attributes.
    EXPECT_EQ(attrs.At(1), TCharAttributes{});
    EXPECT_EQ(attrs.At(2), bold);
    EXPECT_EQ(attrs.At(5), bold);
    EXPECT_EQ(attrs.At(7), red);
    // The list is refilled, not extended, by the next line.
    ParseControlCodes("xy", attrs);
    // The previous line ended bold and coloured, yet this one is a single default run of two
    // characters and the line break: each parse starts from the default state.
    EXPECT_EQ(attrs.Runs(), (std::vector<TAttributeRun>{{0, 3, {}}}));
}

} // namespace
