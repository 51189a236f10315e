// Every place that cuts text at a limit counts characters and never cuts inside one: each limit
// is tried with characters of one, two, three and four bytes at the boundary.
#include "config/options_rules.h"
#include "config/settings.h"
#include "input/input_line_edit.h"
#include "input/multiline_text.h"
#include "notify/popup_rules.h"
#include "text/utf8.h"
#include "transfer/dcc_format.h"

#include <gtest/gtest.h>

namespace {

const std::string kChars[] = {"a", "\xC3\xA4" /* ä */, "\xE2\x9C\x93" /* ✓ */, "\xF0\x9F\x98\x80" /* 😀 */};

std::string Repeat(const std::string& ch, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += ch;
    return s;
}

TEST(CutLimits, EachLimitCountsCharactersAndKeepsThemWhole) {
    for (const auto& ch : kChars) {
        SCOPED_TRACE(ch);
        // Popup text: 255 characters stay, more keep 252 and get "...".
        EXPECT_EQ(CutPopupText(Repeat(ch, 255)), Repeat(ch, 255));
        EXPECT_EQ(CutPopupText(Repeat(ch, 256)), Repeat(ch, 252) + "...");
        // The sound file button: 60 characters stay, more give 27 + "...." + 30.
        EXPECT_EQ(ShortSoundPath(Repeat(ch, 60)), Repeat(ch, 60));
        EXPECT_EQ(ShortSoundPath("/" + Repeat(ch, 60)), "/" + Repeat(ch, 26) + "...." + Repeat(ch, 30));
        // The transfer windows' file names (ShortenText at 50): 22 + "...." + 25.
        EXPECT_EQ(ShortenText(Repeat(ch, 50), 50), Repeat(ch, 50));
        EXPECT_EQ(ShortenText("x" + Repeat(ch, 50), 50), "x" + Repeat(ch, 21) + "...." + Repeat(ch, 25));
        // The 200-character list entries (highlight words, ignore masks, servers, channels) and
        // the other edit limits.
        EXPECT_EQ(EditTextLength(Repeat(ch, 200)), 200u);
        EXPECT_TRUE(EditLimitAccepts(Repeat(ch, 200), 200, 0));
        EXPECT_FALSE(EditLimitAccepts(Repeat(ch, 201), 200, 0));
        EXPECT_TRUE(EditLimitAccepts(Repeat(ch, 201), 200, 202)); // shortening a longer value
        // Values of settings and language files: 2047 characters.
        EXPECT_EQ(Utf8Limit("x" + Repeat(ch, 2100), 2047), "x" + Repeat(ch, 2046));
        // The multi-line sender's columns.
        const TLines line{"x" + Repeat(ch, 13)};
        EXPECT_EQ(TrimRightAt(line, 6, ""), (TLines{"x" + Repeat(ch, 5), Repeat(ch, 6), Repeat(ch, 2)}));
        EXPECT_EQ(TrimRightAt(line, 6,
                              "\x03"
                              "04"),
                  (TLines{"x" + Repeat(ch, 5),
                          "\x03"
                          "04" +
                              Repeat(ch, 3),
                          "\x03"
                          "04" +
                              Repeat(ch, 3),
                          "\x03"
                          "04" +
                              Repeat(ch, 2)}));
        EXPECT_EQ(CutLeft(line, 3), (TLines{Repeat(ch, 11)}));
        EXPECT_EQ(CutRight(line, 3), (TLines{"x" + Repeat(ch, 2)}));
    }
}

// Caret and selection positions come from the widget in UTF-16 units and go back in them.
TEST(CutLimits, PasteCountsPositionsAsTheWidgetDoes) {
    TSettings s;
    const std::string smile = "\xF0\x9F\x98\x80", ae = "\xC3\xA4";
    auto r = PasteIntoInputLine(smile + smile, 2, 0, ae, s); // between the two emoji
    EXPECT_EQ(r.Text, smile + ae + smile);
    EXPECT_EQ(r.Caret, 3);
    r = PasteIntoInputLine(smile + "b", 1, 0, "x", s); // inside the pair: before the emoji
    EXPECT_EQ(r.Text, "x" + smile + "b");
    EXPECT_EQ(r.Caret, 1);
    r = PasteIntoInputLine(ae + "XY" + ae, 1, 2, smile, s); // replaces "XY"
    EXPECT_EQ(r.Text, ae + smile + ae);
    EXPECT_EQ(r.Caret, 3);
    r = PasteIntoInputLine(ae + ae, 0, 0, "  ", s); // only blanks: caret to the end
    EXPECT_EQ(r.Caret, 4);
}

TEST(CutLimits, PasteLimitCountsCharacters) {
    TSettings s;
    s.ForeColor = -1;
    const std::string zhe = "\xD0\xB6"; // ж: 2 bytes
    // 2 x 16000 characters + CR LF each: 32004 characters (64004 bytes) still go.
    const std::string two = Repeat(zhe, 16000) + "\r\n" + Repeat(zhe, 16000);
    EXPECT_EQ(PasteIntoInputLine("", 0, 0, two, s).Kind, TPasteResult::MultiLine);
    const std::string over = Repeat(zhe, 16383) + "\r\n" + Repeat(zhe, 16383) + "a";
    EXPECT_EQ(PasteIntoInputLine("", 0, 0, over, s).Kind, TPasteResult::Dropped);
}

} // namespace
