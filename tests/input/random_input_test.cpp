// Arbitrary text through the input rules: every operation ends, and what reaches the server is
// always exactly one line per protocol command.
#include "config/settings.h"
#include "input/command_templates.h"
#include "input/input_line_edit.h"
#include "input/keyboard_layout.h"
#include "input/line_color.h"
#include "input/multiline_text.h"
#include "input/run_command.h"
#include "input_fixture.h"
#include "text/utf8.h"

#include <random>

namespace {

// Joins up to maxLen random pieces. The limit counts pieces, not bytes, and zero pieces give an
// empty string.
std::string RandomText(std::mt19937& rng, size_t maxLen) {
    // The zero byte needs the count constructor, because a plain "\0" literal would convert to an
    // empty string. "\xE0" is a UTF-8 lead byte, which is malformed unless fitting bytes follow
    // it.
    static const std::string pieces[] = {
        "%%P",  "%%P1", " ", "  ", ":", "/",     "//", "\r",   "\n",   std::string(1, '\0'),
        "\x03", "04",   ",", "\"", "a", "JOIN ", "#x", "\xE0", "QUIT", "\x01"};
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<size_t> len(0, maxLen);
    std::string s;
    for (size_t n = len(rng); n > 0; --n)
        s += pieces[pick(rng)];
    return s;
}

TEST_F(InputTest, ArbitraryLinesNeverSplitAProtocolLine) {
    // The seed is fixed so that a failing round can be repeated.
    std::mt19937 rng(12345);
    Settings().ForeColor = 4;
    AddWindow("#a");
    AddWindow("bob");
    for (int i = 0; i < 3000; ++i) {
        // Set again in each round, because a generated line may quit or change the active window
        // and so affect the rounds after it.
        Client().State().Connected = true;
        Client().ActiveWindowName = "#a";
        // Slash lines come at every third round and the two entry points alternate, so within six
        // rounds both see lines with and without the added slash.
        std::string text = (i % 3 == 0 ? "/" : "") + RandomText(rng, 12);
        size_t before = tc.Sent.size();
        if (i % 2)
            Type(text);
        else
            Commands().ExecuteCommandLine(text);
        // Looks at this round's lines alone. The search set is given its length of 3, otherwise it
        // would end before the zero byte.
        for (size_t k = before; k < tc.Sent.size(); ++k)
            ASSERT_EQ(tc.Sent[k].find_first_of(std::string("\r\n\0", 3)), std::string::npos) << text;
    }
}

TEST(RandomInput, PureRulesEndAndKeepTheirPromises) {
    std::mt19937 rng(777);
    TSettings s;
    s.ForeColor = 2;
    s.BackColor = 3;
    for (int i = 0; i < 3000; ++i) {
        std::string a = RandomText(rng, 10), b = RandomText(rng, 10);
        // Words holding placeholders are filled like the template's own; the filling must end.
        ExpandTemplate(CommandTemplates[static_cast<size_t>(i % kCommandTemplateCount)].Template, a);
        // The result is not used: the point is that filling ends even when both the template and
        // the words contain placeholders.
        ExpandTemplate(a, b);
        SplitRunCommand(a);
        EXPECT_EQ(Utf8Length(ConvertKeyboardLayout(a)), Utf8Length(a));
        // The second argument runs from -2 to 4, so positions before the text and beyond a short
        // one both occur.
        auto pasted = PasteIntoInputLine(a, static_cast<int>(i % 7) - 2, 3, b, s);
        if (pasted.Kind == TPasteResult::SingleLine) {
            EXPECT_GE(pasted.Caret, 0);
            EXPECT_LE(pasted.Caret, static_cast<int>(pasted.Text.size()));
        }
        const int column = static_cast<int>(i % 12);
        TLines lines = TrimRightAt({a, b}, column, LineColorPrefix(s));
        // A refused column returns the lines uncut, so the length limit can be checked only where
        // trimming applies.
        if (TrimRightApplies(column, LineColorPrefix(s))) {
            for (const auto& l : lines)
                EXPECT_LE(l.size(), static_cast<size_t>(column));
        }
        StripControlCodes(a);
        CountText(a, {b});
    }
}

} // namespace
