/*
 * Covers what happens to text around the input line before a command is made of it. Keyboard
 * layout conversion, line break handling and pasting are tested as plain functions from input to
 * result, with the colours coming from a settings object. Quick server entry runs on the client
 * fixture, because it changes the server list and the name of the server window. The last test
 * maps mouse positions to status bar panels.
 */
#include "config/settings.h"
#include "input/input_line_edit.h"
#include "input/keyboard_layout.h"
#include "input/quick_entry.h"
#include "input_fixture.h"

#include <gtest/gtest.h>

namespace {

// The share of Latin letters decides the direction for the whole text. Two of four in "abаб" is
// half and converts to Cyrillic; one of four in "aабв" is less and converts to Latin.
TEST(KeyboardLayout, ConvertsBothWaysByTheHalfRule) {
    struct {
        std::string in, out;
    } cases[] = {
        {"ghbdtn", "привет"},
        {"привет", "ghbdtn"},
        {"hello, world.", "руддщб цщкдвю"},
        {"abаб", "фиаб"},             // two and two: Latin to Cyrillic
        {"aабв", "af,d"},             // fewer than half: Cyrillic to Latin
        {"Q{@&1 ", "ЙХ\"?1 "},        // shifted keys, digits and blanks stay
        {"ааааа№;:?.", "fffff#$^&/"}, // the Cyrillic side's punctuation
        {"Ёж ёж", "Ё; ё;"},           // Ё and ё have no key of the other side
        {"ghbdtn \xF0\x9F\x98\x80 你好", "привет \xF0\x9F\x98\x80 你好"}, // others stay whole
        {"\xE0\xE0\xE0", "\xE0\xE0\xE0"},                                 // bytes that are not UTF-8 stay
        {"", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(ConvertKeyboardLayout(c.in), c.out) << c.in;
}

TEST(KeyboardLayout, EveryKeyGoesThereAndBack) {
    const std::string letters = "qwertyuiop[]asdfghjkl;'zxcvbnm,QWERTYUIOP{}ASDFGHJKL:ZXCVBNM<>`";
    const std::string cyrillic = ConvertKeyboardLayout(letters);
    EXPECT_EQ(cyrillic, "йцукенгшщзхъфывапролджэячсмитьбЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЯЧСМИТЬБЮ`");
    EXPECT_EQ(ConvertKeyboardLayout(cyrillic), letters);
    // The first conversion leaves pure Cyrillic, so the second one turns back. In "[kt," the
    // bracket and the comma are letter keys of the other layout and have to survive the trip as
    // well.
    for (const std::string word : {"ghbdtn", "Vjcrdf", "[kt,"})
        EXPECT_EQ(ConvertKeyboardLayout(ConvertKeyboardLayout(word)), word);
}

TEST(InputLine, StripTrailingLineBreaksRemovesAtMostTwo) {
    EXPECT_EQ(StripTrailingLineBreaks("ab\r\n"), "ab");
    // One CR LF pair is two characters, hence the limit: of three line feeds the first one stays.
    EXPECT_EQ(StripTrailingLineBreaks("ab\n\n\n"), "ab\n");
    EXPECT_EQ(StripTrailingLineBreaks("\r"), "");
    EXPECT_EQ(StripTrailingLineBreaks("a\rb"), "a\rb");
}

TEST(Paste, OneLineGoesIntoTheFieldAtTheCaret) {
    TSettings s;
    // The numbers are the caret position and the length of the selection. The caret ends after the
    // pasted word and not after its trailing blank: 4 + 3 = 7.
    auto r = PasteIntoInputLine("one three", 4, 0, "two ", s);
    EXPECT_EQ(r.Kind, TPasteResult::SingleLine);
    EXPECT_EQ(r.Text, "one two three");
    EXPECT_EQ(r.Caret, 7);
    // The two selected characters "XX" at position 4 are replaced by the pasted text.
    r = PasteIntoInputLine("one XX three", 4, 2, "two", s);
    EXPECT_EQ(r.Text, "one two three");
    // Text ending in CR LF is still one line; the caret then goes after the pasted word.
    r = PasteIntoInputLine("", 0, 0, NormalizeLineBreaks("word\n"), s);
    EXPECT_EQ(r.Kind, TPasteResult::SingleLine);
    EXPECT_EQ(r.Text, "word");
    EXPECT_EQ(r.Caret, 4);
    // Only blanks: caret target 0 sends the caret to the end.
    r = PasteIntoInputLine("ab", 0, 0, "  ", s);
    EXPECT_EQ(r.Text, "  ab");
    EXPECT_EQ(r.Caret, 4);
}

TEST(Paste, SeveralLinesGoToTheSenderWithTheLineColour) {
    TSettings s;
    s.ForeColor = 4;
    s.BackColor = -1;
    auto r = PasteIntoInputLine("", 0, 0, "a\r\nb", s);
    EXPECT_EQ(r.Kind, TPasteResult::MultiLine);
    EXPECT_EQ(r.Lines, (std::vector<std::string>{"\x03"
                                                 "04a",
                                                 "\x03"
                                                 "04b"}));
    s.ForeColor = 2;
    s.BackColor = 12;
    r = PasteIntoInputLine("x", 1, 0,
                           "/a\r\n\r\n\x03"
                           "05b\r\n\r\n",
                           s);
    // The text already in the field joins the first line, giving "x/a". The empty line in the
    // middle is kept and coloured, while the line breaks at the end add no lines. Unlike typed
    // text, a line with its own colour still gets the prefix.
    EXPECT_EQ(r.Lines, (std::vector<std::string>{"\x03"
                                                 "02,12x/a",
                                                 "\x03"
                                                 "02,12",
                                                 "\x03"
                                                 "02,12\x03"
                                                 "05b"}));
    s.ForeColor = -1;
    s.BackColor = 5;
    r = PasteIntoInputLine("", 0, 0, "a\r\nb", s);
    // Without a fore colour the back colour is ignored, and the lines stay as they were pasted.
    EXPECT_EQ(r.Lines, (std::vector<std::string>{"a", "b"}));
}

TEST(Paste, MoreThan32768CharactersAreDropped) {
    TSettings s;
    // 16383 lines of "x" with CR LF come to 49149; two lines of 16382 come to exactly 32768.
    std::string fits = std::string(16382, 'a') + "\r\n" + std::string(16382, 'b');
    EXPECT_EQ(PasteIntoInputLine("", 0, 0, fits, s).Kind, TPasteResult::MultiLine);
    std::string over = std::string(16382, 'a') + "\r\n" + std::string(16383, 'b');
    // 16382 + 2 + 16383 is 32769, one over the limit. The paste is refused as a whole and not cut
    // to fit.
    auto r = PasteIntoInputLine("", 0, 0, over, s);
    EXPECT_EQ(r.Kind, TPasteResult::Dropped);
    EXPECT_TRUE(r.Lines.empty());
}

TEST(Paste, DesktopLineBreaksBecomeCrLf) {
    // An existing CR LF has to be taken as one break; treating its two characters singly would put
    // an empty line between "c" and "d".
    EXPECT_EQ(NormalizeLineBreaks("a\nb\rc\r\nd"), "a\r\nb\r\nc\r\nd");
}

// The result is 0 for a refused entry, 1 when no connection is up and 2 while connected or
// connecting.
TEST_F(InputTest, QuickServerEntry) {
    auto& s = Settings();
    s.Servers = {"host:6667", "other:7000"};
    s.ServerCount = 2;
    s.ActiveServer = 1;
    // A port that is no number, or 0, is refused, and the active server stays as it was.
    EXPECT_EQ(ApplyQuickServerEntry(Context(), "host:abc"), 0);
    EXPECT_EQ(ApplyQuickServerEntry(Context(), "host:0"), 0);
    EXPECT_EQ(s.ActiveServer, 1);
    // An existing entry is selected, without regard to case; a connection is up, so twice.
    EXPECT_EQ(ApplyQuickServerEntry(Context(), "HOST:6667"), 2);
    EXPECT_EQ(s.ActiveServer, 0);
    EXPECT_EQ(s.Servers.size(), 2u);
    // Window 0 is the server window; it takes the host's name without the port.
    EXPECT_EQ(Client().Windows().At(0).WindowName, "host");
    Client().State().Connected = false;
    // A missing port becomes 6667. The unknown server is appended as the third entry and selected,
    // so the active index is 2 and the count 3.
    EXPECT_EQ(ApplyQuickServerEntry(Context(), "irc.example"), 1);
    EXPECT_EQ(s.Servers.back(), "irc.example:6667");
    EXPECT_EQ(s.ActiveServer, 2);
    EXPECT_EQ(s.ServerCount, 3);
    EXPECT_EQ(Client().Windows().At(0).WindowName, "irc.example");
    Client().State().Connecting = true;
    EXPECT_EQ(ApplyQuickServerEntry(Context(), "irc.example"), 2);
}

TEST(StatusBar, PanelUnderTheMouse) {
    // The panels start at 100 and end at 128, 278 and 428. A position on an edge belongs to the
    // next panel: 127 is panel 0, 128 is panel 1. Past the last edge the answer is 3.
    const auto edges = FixedPanelRightEdges(100);
    EXPECT_EQ(StatusPanelAt(100 + 27, edges), 0);
    EXPECT_EQ(StatusPanelAt(100 + 28, edges), 1);
    EXPECT_EQ(StatusPanelAt(100 + 177, edges), 1);
    EXPECT_EQ(StatusPanelAt(100 + 178, edges), 2);
    EXPECT_EQ(StatusPanelAt(100 + 327, edges), 2);
    EXPECT_EQ(StatusPanelAt(100 + 328, edges), 3);
}

} // namespace
