/*
 * Checks the decisions behind mouse clicks on chat output, text search and status bar hints,
 * mostly as tables of inputs and expected results. For a click, the word under the mouse and the
 * modifier flags go into DecideClick, which returns an action and the cleaned text it applies to;
 * the word, address and nickname helpers are tested separately before it. The lookup of known
 * nicknames needs a client with a channel window and a filled user list. Word positions count
 * UTF-16 units while search positions count UTF-8 bytes, so the two must not be mixed.
 */
#include "display/output_interaction.h"

#include "display/chat_windows.h"
#include "display/memory_output_view.h"
#include "display/window_manager.h"
#include "support/test_client.h"

#include <gtest/gtest.h>

namespace {

TEST(Words, BracketsAndWordUnderPosition) {
    EXPECT_TRUE(IsBracketed("<bob>"));
    EXPECT_TRUE(IsBracketed("[x]"));
    EXPECT_FALSE(IsBracketed("<bob]"));
    EXPECT_FALSE(IsBracketed("<"));
    EXPECT_FALSE(IsBracketed("bob"));
    // "<bob>" covers positions 6 to 10 and "there" 16 to 20. A position on a space, past the end
    // or below zero gives an empty word.
    std::string line = "12:00 <bob> hi  there";
    EXPECT_EQ(WordAt(line, 6), "<bob>");
    EXPECT_EQ(WordAt(line, 10), "<bob>");
    EXPECT_EQ(WordAt(line, 11), "");
    EXPECT_EQ(WordAt(line, 20), "there");
    EXPECT_EQ(WordAt(line, 21), "");
    EXPECT_EQ(WordAt(line, -1), "");
    EXPECT_EQ(WordAt("", 0), "");
    // Positions count UTF-16 units, as the view does: the emoji takes two.
    const std::string wide = "😀 <Вася> 你好";
    // The emoji covers 0 and 1, the bracketed name 3 to 8 and the last word 10 and 11, so 12 is
    // already past the end. Counting bytes or whole characters would shift these.
    EXPECT_EQ(WordAt(wide, 0), "😀");
    EXPECT_EQ(WordAt(wide, 1), "😀");
    EXPECT_EQ(WordAt(wide, 2), "");
    EXPECT_EQ(WordAt(wide, 3), "<Вася>");
    EXPECT_EQ(WordAt(wide, 8), "<Вася>");
    EXPECT_EQ(WordAt(wide, 10), "你好");
    EXPECT_EQ(WordAt(wide, 12), "");
}

TEST(Words, NormalizeURL) {
    struct Case {
        const char* word;
        const char* url;
    } cases[] = {
        {"http://x.org/a", "http://x.org/a"},
        {"HTTPS://x.org", "HTTPS://x.org"},
        {"ftp://h/f", "ftp://h/f"},
        {"wWw.example.com", "HTTP://wWw.example.com"},
        {"ftp.example.com", "FTP://ftp.example.com"},
        {"bob@mail.example", "mailto:bob@mail.example"},
        {"bob@a@b.c", ""},
        {"bob@localhost", ""},
        {"example.com", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeURL(c.word), c.url) << c.word;
}

TEST(Words, OnlyWebAndMailAddressesOpen) {
    EXPECT_TRUE(IsOpenableURL("HTTP://www.x.org"));
    EXPECT_TRUE(IsOpenableURL("https://x"));
    EXPECT_TRUE(IsOpenableURL("mailto:a@b.c"));
    EXPECT_TRUE(IsOpenableURL("FTP://ftp.x"));
    EXPECT_FALSE(IsOpenableURL("file:///etc/passwd"));
    EXPECT_FALSE(IsOpenableURL("javascript:alert(1)"));
    EXPECT_FALSE(IsOpenableURL("http://"));
    EXPECT_FALSE(IsOpenableURL(""));
}

TEST(Words, StripsDecorationsAndQuotes) {
    EXPECT_EQ(StripNickDecor("@bob:"), "bob");
    // Leading mode characters and colons go in any mix, but just one colon is taken from the end,
    // which leaves "bob:".
    EXPECT_EQ(StripNickDecor("%+:@bob::"), "bob:");
    EXPECT_EQ(StripNickDecor("@@"), "");
    EXPECT_EQ(StripModePrefix("@+bob"), "bob");
    // StripModePrefix is the narrower of the two: a colon is no mode character and stops it.
    EXPECT_EQ(StripModePrefix(":bob"), ":bob");
    EXPECT_EQ(QuoteText("%s,", "bob", "hello"), "bob, hello");
    // Line breaks are removed from the quoted text, so the result stays a single line. A space is
    // put between the filled-in pattern and the text.
    EXPECT_EQ(QuoteText("%s:", "bob", "a\r\nb"), "bob: ab");
    // A name with format characters is inserted as it is.
    EXPECT_EQ(QuoteText("%s %d %%", "%s%n", ""), "%s%n %d % ");
}

TEST(Words, KnownNickLooksIntoEveryChannelList) {
    TestClient t;
    t.client.WindowManager().CreateChatWindow("#a");
    int i = t.client.Windows().Find("#a");
    // The entry carries its mode prefix, yet the lookup below asks for the bare nickname. Its
    // square brackets belong to the name.
    t.client.Windows().At(i).UserList->Add("@[x]");
    t.client.Windows().At(i).UserList->Add("Carol");
    EXPECT_TRUE(IsKnownNick(t.client.Windows(), "[x]"));
    EXPECT_TRUE(IsKnownNick(t.client.Windows(), "car"));
    EXPECT_FALSE(IsKnownNick(t.client.Windows(), "<carol>"));
    EXPECT_FALSE(IsKnownNick(t.client.Windows(), ""));
    // Compared as the server compares nicknames.
    EXPECT_TRUE(IsKnownNick(t.client.Windows(), "{X}"));
    // Under the mapping in force until here, braces are the lower case of square brackets, so {X}
    // matched [x]. With ascii only letters have two cases: {X} no longer matches, [X] still does.
    t.client.State().CaseMapping = "ascii";
    EXPECT_FALSE(IsKnownNick(t.client.Windows(), "{X}"));
    EXPECT_TRUE(IsKnownNick(t.client.Windows(), "[X]"));
}

// Lets a table row be passed as plain arguments. ChanTypes keeps its default, which counts & as a
// channel character, as the row with "&local" shows.
TClickResult Click(const std::string& word, bool right, bool ctrl, bool shift, bool known = false,
                   bool multipage = true) {
    TClickInput in;
    in.Word = word;
    in.KnownNick = known;
    in.Right = right;
    in.Ctrl = ctrl;
    in.Shift = shift;
    in.Multipage = multipage;
    return DecideClick(in);
}

TEST(Clicks, Table) {
    struct Case {
        const char* word;
        bool right, ctrl, shift, known, multipage;
        TClickAction action;
        const char* text;
    } cases[] = {
        {"<bob>", false, false, false, false, true, TClickAction::Quote, "bob"},
        {"[x]", false, false, false, true, false, TClickAction::Quote, "[x]"},
        {"[x]", false, false, false, false, false, TClickAction::Quote, "x"},
        // Multipage mode: square brackets need a modifier.
        {"[x]", false, false, false, false, true, TClickAction::None, ""},
        {"[x]", false, false, true, false, true, TClickAction::Quote, "x"},
        {"www.a.org", false, true, false, false, true, TClickAction::OpenUrl, "HTTP://www.a.org"},
        {"a@b@c.d", false, true, false, false, true, TClickAction::SetActiveWindow, "a@b@c.d"},
        {"[#chan]", false, true, false, false, true, TClickAction::SetActiveWindow, "#chan"},
        {"<@bob:>", false, true, false, false, true, TClickAction::SetActiveWindow, "bob"},
        {"@bob", false, false, true, false, true, TClickAction::Quote, "bob"},
        {"bob", false, false, false, false, false, TClickAction::None, ""},
        {"[#chan]", true, false, false, false, false, TClickAction::ChannelMenu, "#chan"},
        {"<@bob>", true, false, false, false, true, TClickAction::NickMenu, "bob"},
        {"&local", true, true, false, false, true, TClickAction::ChannelMenu, "&local"},
        {"bob", true, false, false, false, false, TClickAction::None, ""},
        {"<@>", true, false, false, false, true, TClickAction::None, ""},
        {"", false, true, true, false, true, TClickAction::None, ""},
    };
    for (const Case& c : cases) {
        TClickResult r = Click(c.word, c.right, c.ctrl, c.shift, c.known, c.multipage);
        // The word and flags are added to the message because a failure in a loop would otherwise
        // not tell which row it came from.
        EXPECT_EQ(r.Action, c.action) << c.word << " right=" << c.right << " ctrl=" << c.ctrl;
        EXPECT_EQ(r.Text, c.text) << c.word;
    }
}

// A right click on a name that starts with one of the server's channel characters opens the
// channel menu; a character the server does not name opens the nick menu.
TEST(Clicks, ChannelMenuFollowsTheServersChannelCharacters) {
    struct Case {
        const char* word;
        const char* chanTypes;
        TClickAction action;
    } cases[] = {
        {"[!abcde]", "#&!", TClickAction::ChannelMenu},
        {"[!abcde]", "#&", TClickAction::NickMenu},
        {"[&local]", "#", TClickAction::NickMenu},
        {"[#chan]", "#", TClickAction::ChannelMenu},
    };
    for (const Case& c : cases) {
        TClickInput in;
        in.Word = c.word;
        in.Right = true;
        // Square brackets then work without a modifier, so the result depends on the channel
        // characters alone.
        in.Multipage = false;
        in.ChanTypes = c.chanTypes;
        EXPECT_EQ(DecideClick(in).Action, c.action) << c.word << " " << c.chanTypes;
    }
}

} // namespace

namespace {

TEST(FindText, CaseWholeWordAndStart) {
    // Positions are UTF-8 byte offsets: in "аб б" the two letters take four bytes and the space
    // one, so the match is at 5. A whole word must not touch a letter or an underscore, which
    // rules out "cat_x" and gives 6. Ignoring case does not equate ß with SS, so the search skips
    // GRÜSSE and finds the last word at 16. An empty pattern, or a start at the end, beyond it or
    // below zero, gives -1.
    struct Case {
        const char* text;
        const char* what;
        int from;
        bool matchCase, wholeWord;
        int at;
    } cases[] = {
        {"a cat, cat", "cat", 0, false, false, 2},
        {"a cat, cat", "cat", 3, false, true, 7},
        {"concat cat", "cat", 0, false, true, 7},
        {"concat cat", "cat", 0, false, false, 3},
        {"Cat cat", "cat", 0, true, false, 4},
        {"Cat cat", "CAT", 0, false, false, 0},
        {"cat_x cat", "cat", 0, false, true, 6},
        {"аб б", "б", 0, true, true, 5},                      // a Cyrillic letter is part of a word
        {"Grüße GRÜSSE grüße", "GRÜßE", 1, false, false, 16}, // Unicode letters in either case
        {"ΣΟΦΊΑ σοφία", "σοφία", 0, false, false, 0},
        {"Привет, привет", "ПРИВЕТ", 2, false, true, 14},
        {"x😀y 😀", "😀", 0, true, true, 7},            // an emoji is no letter: 7 is whole
        {"x😀y 😀", "😀", 2, true, false, 7},           // from inside a character: the next one
        {"\xE0\xE1 \xE1", "\xE1", 0, true, true, 3}, // bytes that are not UTF-8 count as letters
        {"cat", "cat", 3, false, false, -1},
        {"cat", "", 0, false, false, -1},
        {"cat", "cat", 9, false, false, -1},
        {"cat", "cat", -1, false, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindInText(c.text, c.what, c.from, c.matchCase, c.wholeWord), c.at)
            << c.text << " / " << c.what;
}

} // namespace

namespace {

TEST(StatusHints, ByPanelUnderTheMouse) {
    // The first panel includes x = 26 and the next one starts at 27. At 400 the flags decide:
    // neither gives 28, both give 29 and receive alone gives 30. Positions outside the panels,
    // such as -1 and 527, give key 0 whatever the flags.
    struct Case {
        int x;
        bool send, receive;
        int key;
    } cases[] = {{0, false, false, 26},   {26, false, false, 26},  {27, false, false, 11},
                 {200, false, false, 25}, {400, false, false, 28}, {400, true, true, 29},
                 {400, false, true, 30},  {527, true, false, 0},   {-1, false, false, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(StatusHintFor(c.x, c.send, c.receive).Key, c.key) << c.x;
}

} // namespace
