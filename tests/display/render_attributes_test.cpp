/*
 * Checks how a line with control codes ends up painted in a view. ParseControlCodes strips the
 * codes and gives attributes by byte of the plain text; the text is then inserted in one format,
 * and RenderAttributes reformats only the runs that differ from it, counting from the position
 * where the line was inserted. Some tests read the formats back from a memory view, others count
 * or record the formatting calls, also for a view that counts UTF-16 units.
 */
#include "display/memory_output_view.h"
#include "display/palette.h"
#include "display/render_attributes.h"

#include <gtest/gtest.h>

namespace {

constexpr TRgb White = 0xFFFFFF, Black = 0x000000, Red = 0xFF0000, Maroon = 0x800000, Blue = 0x0000FF,
               Green = 0x008000, Yellow = 0xFFFF00, Cyan = 0x00FFFF, Navy = 0x000080;

// The defaults for text (cyan) and base (navy) differ from each other and from the colours the
// cases ask for, so a result shows which fallback was taken.
TRenderContext Context(TRgb bg = Black, TRgb txt = Cyan, TRgb base = Navy) {
    TRenderContext ctx;
    ctx.SchemeBackground = bg;
    ctx.SchemeText = txt;
    ctx.Base = base;
    return ctx;
}

// Renders a line into a memory view after a first line, so positions are offset as in use.
struct Rendered {
    MemoryOutputView view;
    int start = 0;
    std::string plain;

    Rendered(const std::string& line, const TRenderContext& ctx) {
        // The first line takes 12 characters and a line end, so start is 13 and a renderer that
        // ignored the offset would paint the wrong line. start must be read before the second
        // append.
        view.AppendLine("earlier line", TCharFormat{});
        start = view.Length();
        TLineAttributes attrs;
        plain = ParseControlCodes(line, attrs);
        // The plain text goes in with the inserted format first; RenderAttributes relies on that
        // and leaves runs alone that already look right.
        view.AppendLine(plain, InsertedFormat(ctx));
        RenderAttributes(view, start, attrs, ctx);
    }
    // Finds the first occurrence in the plain text, so a probe character must be present there and
    // must not occur earlier in the line.
    const TCharFormat& At(char ch) const { return view.FormatAt(start + static_cast<int>(plain.find(ch))); }
};

// A scheme slot holds a palette number as decimal text: "04" gives entry 4, red. Text that is no
// number, a negative number, 16 (one past the last entry), an empty slot and a slot number outside
// the scheme all fall back to black.
TEST(Palette, ColorOfReadsSlotNumbers) {
    TColorIdx scheme = DefaultColorScheme();
    scheme[1] = "04";
    scheme[2] = "15";
    scheme[3] = "x";
    scheme[4] = "-1";
    scheme[5] = "16";
    scheme[6] = "";
    EXPECT_EQ(ColorOf(scheme, 1), Red);
    EXPECT_EQ(ColorOf(scheme, 2), 0xC0C0C0u);
    EXPECT_EQ(ColorOf(scheme, 3), Black);
    EXPECT_EQ(ColorOf(scheme, 4), Black);
    EXPECT_EQ(ColorOf(scheme, 5), Black);
    EXPECT_EQ(ColorOf(scheme, 6), Black);
    EXPECT_EQ(ColorOf(scheme, 99), Black);
    EXPECT_EQ(kPalette[7], 0xFF7F00u);
    EXPECT_EQ(kPalette[14], 0x606060u);
}

// One painted character: the line is rendered on the given scheme background, and the first
// character equal to probe must have these colours. bg is wider than a colour so that it can also
// hold kNoColor, for no background painted.
struct ColourCase {
    const char* name;
    std::string line;
    char probe;
    TRgb schemeBackground;
    TRgb fg;
    int64_t bg;
};

class RenderColours : public ::testing::TestWithParam<ColourCase> {};

// Text that would vanish into its background is switched to black or white. In "3,3" green on
// green becomes white on green and in "8,8" yellow on yellow becomes black on yellow. Without a
// background number the scheme's background counts: colour 1 on a black scheme shows white, yet
// "1,4" stays black because it stands on red.
TEST_P(RenderColours, PaintsTheCharacter) {
    const auto& c = GetParam();
    Rendered r(c.line, Context(c.schemeBackground));
    EXPECT_EQ(r.At(c.probe).Foreground, c.fg);
    EXPECT_EQ(r.At(c.probe).Background, c.bg);
}

// Reverse without colour numbers swaps the scheme's colours: black on cyan. Numbers outlive the
// bare code that ends a colour, so "4,5", a bare code and then reverse gives 5 on 4, maroon on
// red; reverse while a colour is still on gives the base colour and no background. The literals
// are split after a code because a hex escape takes in all hex digits that follow it: joined up,
// the code and the 4 after it would be one character.
INSTANTIATE_TEST_SUITE_P(Cases, RenderColours,
                         ::testing::Values(ColourCase{"OneDigitRed",
                                                      "\x03"
                                                      "4red",
                                                      'r', Black, Red, kNoColor},
                                           ColourCase{"RedOnMaroon",
                                                      "\x03"
                                                      "04,05xy",
                                                      'x', Black, Red, Maroon},
                                           ColourCase{"BareCodeShowsComma",
                                                      "\x03"
                                                      ",5xy",
                                                      ',', Black, Navy, kNoColor},
                                           ColourCase{"NinetyNineIsDefault",
                                                      "\x03"
                                                      "99,99z",
                                                      'z', Black, Navy, kNoColor},
                                           ColourCase{"OutOfPaletteIsBase",
                                                      "\x03"
                                                      "25x",
                                                      'x', Black, Navy, kNoColor},
                                           ColourCase{"BlueOnGreen",
                                                      "\x03"
                                                      "12,3a\x03"
                                                      "b",
                                                      'a', Black, Blue, Green},
                                           ColourCase{"EndedColourIsBase",
                                                      "\x03"
                                                      "12,3a\x03"
                                                      "b",
                                                      'b', Black, Navy, kNoColor},
                                           ColourCase{"GreenOnGreenWhiteText",
                                                      "\x03"
                                                      "3,3x",
                                                      'x', Black, White, Green},
                                           ColourCase{"YellowOnYellowBlackText",
                                                      "\x03"
                                                      "8,8x",
                                                      'x', Black, Black, Yellow},
                                           ColourCase{"BlackOnBlackScheme",
                                                      "\x03"
                                                      "1x",
                                                      'x', Black, White, kNoColor},
                                           ColourCase{"WhiteOnWhiteScheme",
                                                      "\x03"
                                                      "0x",
                                                      'x', White, Black, kNoColor},
                                           ColourCase{"SchemeColourWithOtherBackground",
                                                      "\x03"
                                                      "1,4x",
                                                      'x', Black, Black, Red},
                                           ColourCase{"BackgroundOnly",
                                                      "\x03"
                                                      "99,4x",
                                                      'x', Black, Navy, Red},
                                           ColourCase{"ReverseDefaults",
                                                      "\x16"
                                                      "rev\x16"
                                                      "n",
                                                      'r', Black, Black, Cyan},
                                           ColourCase{"ReverseEnds",
                                                      "\x16"
                                                      "rev\x16"
                                                      "n",
                                                      'n', Black, Navy, kNoColor},
                                           ColourCase{"ReverseWithNumbersNotColoured",
                                                      "\x03"
                                                      "4,5\x03\x16"
                                                      "x",
                                                      'x', Black, Maroon, Red},
                                           ColourCase{"ReverseAndColouredShowNeither",
                                                      "\x16\x03"
                                                      "4x",
                                                      'x', Black, Navy, kNoColor},
                                           ColourCase{"PlainWinsOverColour",
                                                      "\x03"
                                                      "4,5\x0f"
                                                      "x",
                                                      'x', Black, Navy, kNoColor}),
                         [](const auto& info) { return std::string(info.param.name); });

// Bold and underline are separate toggles. Both go on before b; the second bold code ends only
// bold, so c is still underlined.
TEST(RenderAttributes, BoldAndUnderlineTogether) {
    Rendered r("a\x02\x1f"
               "b\x02"
               "c",
               Context());
    EXPECT_FALSE(r.At('a').Style.Bold);
    EXPECT_TRUE(r.At('b').Style.Bold);
    EXPECT_TRUE(r.At('b').Style.Underline);
    EXPECT_FALSE(r.At('c').Style.Bold);
    EXPECT_TRUE(r.At('c').Style.Underline);
}

// The plain code goes back to the style given in the context, not to an empty one: italic belongs
// to the view and survives, while bold came from the line and ends. Bold is also added to that
// style rather than replacing it, so a has both.
TEST(RenderAttributes, PlainRestoresViewStyle) {
    TRenderContext ctx = Context();
    ctx.Style.Italic = true;
    Rendered r("\x02"
               "a\x0f"
               "b",
               ctx);
    EXPECT_TRUE(r.At('a').Style.Bold);
    EXPECT_TRUE(r.At('a').Style.Italic);
    EXPECT_FALSE(r.At('b').Style.Bold);
    EXPECT_TRUE(r.At('b').Style.Italic);
}

TEST(RenderAttributes, TouchesOnlyTheNewLine) {
    Rendered r("\x03"
               "4,5all red",
               Context());
    // Positions 0 to 12, the earlier line with its line end, must still have the default format
    // they were appended with.
    for (int i = 0; i < r.start; ++i)
        EXPECT_EQ(r.view.FormatAt(i), TCharFormat{});
}

// Counts the formatting calls a line costs.
class CountingView : public MemoryOutputView {
public:
    int calls = 0;
    void FormatRange(int start, int count, const TCharFormat& format) override {
        // Counts and then passes the call on, so the resulting formats can be checked as well.
        ++calls;
        MemoryOutputView::FormatRange(start, count, format);
    }
};

// The plain text is three runs of 500: a at 0 to 499, b at 500 to 999, c from 1000. The checks sit
// on both sides of each border, so a run that is off by one shows.
TEST(RenderAttributes, FormatsRunsNotCharacters) {
    CountingView view;
    std::string line = std::string(500, 'a') +
                       "\x03"
                       "4" +
                       std::string(500, 'b') + "\x03" + std::string(500, 'c');
    TLineAttributes attrs;
    std::string plain = ParseControlCodes(line, attrs);
    view.AppendLine(plain, InsertedFormat(Context()));
    RenderAttributes(view, 0, attrs, Context());
    EXPECT_EQ(view.calls, 1); // only the red run differs from the inserted format
    EXPECT_EQ(view.FormatAt(499).Foreground, Navy);
    EXPECT_EQ(view.FormatAt(500).Foreground, Red);
    EXPECT_EQ(view.FormatAt(999).Foreground, Red);
    EXPECT_EQ(view.FormatAt(1000).Foreground, Navy);
}

// A view over a Qt document counts UTF-16 units: the attributes of a line with characters of
// several bytes land on the characters they belong to, an emoji taking two positions.
class Utf16View : public MemoryOutputView {
public:
    // This answer makes RenderAttributes translate byte positions into UTF-16 units before it
    // formats.
    bool CountsUtf16Units() const override { return true; }
    void FormatRange(int start, int count, const TCharFormat& format) override {
        // Only recorded and not passed to the base class: the tests never append text to this
        // view, so there is nothing there to format.
        ranges.push_back({start, count, format.Foreground});
    }
    // start is a position in the view, with the line's own start included, and count is in units.
    // The defaulted comparison lets whole lists be compared, which also catches extra or missing
    // calls.
    struct TRange {
        int start, count;
        TRgb color;
        bool operator==(const TRange&) const = default;
    };
    std::vector<TRange> ranges;
};

TEST(RenderAttributes, ViewsThatCountUtf16UnitsGetCharacterPositions) {
    const std::string line = "\xC3\xA4\xF0\x9F\x98\x80\x03"
                             "04b\x03 x\xE2\x9C\x93\x03"
                             "04y"; // ä😀 red b, x✓ red y
    TLineAttributes attrs;
    const std::string plain = ParseControlCodes(line, attrs);
    Utf16View view;
    // The line starts at 10, so b (unit 3) is expected at 13 and y (unit 7) at 17. The plain text
    // is passed along because the attributes alone do not tell which bytes belong to one
    // character.
    RenderAttributes(view, 10, attrs, Context(), plain);
    // Units: ä 0, 😀 1-2, b 3, blank 4, x 5, ✓ 6, y 7.
    EXPECT_EQ(view.ranges, (std::vector<Utf16View::TRange>{{13, 1, Red}, {17, 1, Red}}));
    // The same text is 13 bytes long: ä takes 2, the emoji 4, ✓ 3 and the other four characters 1
    // each.
    EXPECT_EQ(AttributesPerUtf16Unit(plain, attrs).Size(), 8u);
    // A view counting bytes keeps byte positions.
    MemoryOutputView bytes;
    bytes.AppendLine(plain, InsertedFormat(Context()));
    RenderAttributes(bytes, 0, attrs, Context(), plain);
    // In bytes ä is 0-1 and the emoji 2-5, so b is at 6 and position 5 is still the emoji's last
    // byte.
    EXPECT_EQ(bytes.FormatAt(6).Foreground, Red);
    EXPECT_EQ(bytes.FormatAt(5).Foreground, Navy);
}

// Codes may fall between the bytes of one character, but a character cannot be painted in parts,
// so its first byte decides. In the first case ä starts uncoloured and stays so; b follows as unit
// 1 and is red at 10 + 1 = 11. An emoji takes units 10 and 11, which puts b at 12 in the second
// case. In the third the emoji starts red and the colour ends inside it, so both units are red and
// b is not.
TEST(RenderAttributes, CharacterSplitByACodeTakesTheAttributesOfItsFirstByte) {
    struct {
        std::string line;
        std::vector<Utf16View::TRange> ranges;
    } cases[] = {
        // a colour code between the two bytes of "ä", then "b": only b is red
        {"\xC3\x03"
         "4\xA4"
         "b",
         {{11, 1, Red}}},
        // colour on and off inside the emoji (two units): it keeps the inserted colour
        {"\xF0\x03"
         "4\x9F\x03\x98\x80\x03"
         "4b",
         {{12, 1, Red}}},
        // the emoji begins red: both its units are red
        {"\x03"
         "4\xF0\x9F\x03\x98\x80"
         "b",
         {{10, 2, Red}}},
    };
    for (const auto& c : cases) {
        TLineAttributes attrs;
        const std::string plain = ParseControlCodes(c.line, attrs);
        Utf16View view;
        RenderAttributes(view, 10, attrs, Context(), plain);
        // The line holds control codes and broken characters, so it is printed in escaped form
        // when a case fails.
        EXPECT_EQ(view.ranges, c.ranges) << testing::PrintToString(c.line);
    }
}

} // namespace
