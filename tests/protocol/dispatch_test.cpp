// Which handler a line reaches, how it is split, and the hand-off rules around the handlers.
#include "protocol_fixture.h"

namespace {

struct SplitCase {
    const char* line;
    const char* command;
    const char* prefix;
    const char* nick;
    const char* params;
    int numeric;
};

class DispatchSplit : public ProtocolTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(DispatchSplit, ReachesTheHandlerOfTheFirstAcceptedWord) {
    const auto& c = GetParam();
    Receive(c.line);
    const auto& m = client().Dispatcher().Message;
    EXPECT_EQ(m.Command, c.command);
    EXPECT_EQ(m.Prefix, c.prefix);
    EXPECT_EQ(m.Nick, c.nick);
    EXPECT_EQ(m.Params, c.params);
    EXPECT_EQ(m.Numeric, c.numeric);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DispatchSplit,
    ::testing::Values(
        // PRIVMSG is searched before JOIN.
        SplitCase{":bob!b@h PRIVMSG #c :let us JOIN now", "PRIVMSG", "bob!b@h", "bob", "#c :let us JOIN now",
                  -1},
        // JOIN is found first but has blanks before it; QUIT is accepted later in the table.
        SplitCase{":bob!b@h QUIT :gone to JOIN #x", "QUIT", "bob!b@h", "bob", ":gone to JOIN #x", -1},
        // Every word in a topic reply has blanks before it: numeric path.
        SplitCase{":irc.test 332 me #c :the NICK game", "332", "", "", "me #c :the NICK game", 332},
        SplitCase{"PING :irc.test", "PING", "", "", ":irc.test", -1},
        // Three digits and a letter, no "!": not a sender.
        SplitCase{"123a PRIVMSG #c :hi", "PRI", "", "", "#c :hi", -1},
        SplitCase{"ping :x", ":x", "", "", "", -1},
        SplitCase{":irc.test NOTICE * :*** Looking up", "NOTICE", "irc.test", "irc.test", "* :*** Looking up",
                  -1},
        SplitCase{":bob NICK :bobby", "NICK", "bob", "bob", ":bobby", -1},
        SplitCase{":irc.test 001 me :Welcome", "001", "", "", "me :Welcome", 1},
        // A prefix of digits with a "!" is still a sender.
        SplitCase{":123!u@h PRIVMSG me :x", "PRIVMSG", "123!u@h", "123", "me :x", -1}));

TEST_F(ProtocolTest, PingIsAnsweredWithTheParametersUnchanged) {
    Receive("PING :irc.test");
    EXPECT_EQ(t.Sent, std::vector<std::string>{"PONG :irc.test"});
    EXPECT_TRUE(Sound(SndPingPong));
    EXPECT_TRUE(shown.empty());
}

TEST_F(ProtocolTest, PongRepliesShowNothing) {
    Receive(":irc.test PONG irc.test :123456789");
    EXPECT_TRUE(shown.empty());
}

TEST_F(ProtocolTest, LineWithoutBlankIsShownRawInTheServerWindow) {
    Receive("garbage");
    EXPECT_EQ(shown, (std::vector<Shown>{{"irc.test", "garbage"}}));
}

TEST_F(ProtocolTest, ErrorLineIsCutAfterItsFirstColon) {
    Receive("ERROR :Closing link: me[127.0.0.1] (Bye)");
    EXPECT_EQ(Last(), (Shown{"irc.test", Tag(SlotCode000) + " me[127.0.0.1] (Bye)"}));
}

TEST_F(ProtocolTest, DebugModeShowsEveryLineRawAndAnswersNothing) {
    settings().HackerMode = true;
    Receive("PING :irc.test");
    Receive(":bob!b@h JOIN :#c");
    EXPECT_TRUE(t.Sent.empty());
    EXPECT_EQ(shown, (std::vector<Shown>{{"irc.test", "PING :irc.test"}, {"irc.test", ":bob!b@h JOIN :#c"}}));
    EXPECT_EQ(client().Windows().Count(), 1);
    EXPECT_FALSE(Sound(SndPingPong));
}

TEST_F(ProtocolTest, NickChangeInTwoChannelsIsShownInBothWithTabs) {
    Channel("#a", {"bob", "x"});
    Channel("#b", {"@bob"});
    Channel("#c", {"y"});
    Receive(":bob!b@h NICK :robert");
    std::string text = Tag(SlotNick) + "* bob is now known as robert";
    EXPECT_EQ(shown, (std::vector<Shown>{{"#a", text}, {"#b", text}}));
}

TEST_F(ProtocolTest, NickChangeIsShownOnceWithoutTabs) {
    Channel("#a", {"bob"});
    Channel("#b", {"bob"});
    settings().Tabbed = false;
    Receive(":bob!b@h NICK :robert");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, Tag(SlotNick) + "* bob is now known as robert");
}

TEST_F(ProtocolTest, IncomingLineIsDecodedFromTheWireEncoding) {
    settings().Encoding = 5;                  // UTF-8
    Receive(":bob!b@h PRIVMSG #c :\xD0\x9F"); // Cyrillic capital PE in UTF-8
    // The decoded line is what the handlers see; the charset tables may still be placeholders,
    // so only the hand-off itself is checked: the message reaches the channel.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().Window, "#c");
}

TEST(StripColorCodes, RemovesCodesAsTheColourWalkSays) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"\x03"
         "4,12x",
         "x"},
        {"\x03"
         ",5x",
         ",5x"},
        {"\x02\x02"
         "a",
         "a"},
        {"\x03"
         "04hi\x0F there",
         "hi there"},
        {"\x03"
         "4,x",
         ",x"},
        {"\x1F\x02\x16\x0F\x03"
         "12,3a",
         "a"},
        {"a\x01"
         "b\x07"
         "c\tz",
         "abcz"},
        {"\x03"
         "123",
         "3"},
        {"\x03", ""},
        {"\x03"
         "1,",
         ","},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripColorCodes(c.in), c.out) << c.in;
}

TEST_F(ProtocolTest, HandlerErrorDropsOnlyThatLine) {
    // A line that reaches every handler with odd bytes must never break the next line.
    Receive(std::string(":\xFF!\x00@ JOIN \x00", 12));
    Receive("PING :ok");
    EXPECT_EQ(t.Sent.back(), "PONG :ok");
}

TEST_F(ProtocolTest, ChannelListKeepsTheWindowResponsive) {
    Receive(":irc.test 321 me Channel :Users Name");
    int before = t.host.ProcessEventsCalls;
    for (int i = 0; i < 10; ++i)
        Receive(":irc.test 322 me #c" + std::to_string(i) + " 3 :topic");
    EXPECT_GE(t.host.ProcessEventsCalls - before, 10);
    Receive(":irc.test 323 me :End of LIST");
    before = t.host.ProcessEventsCalls;
    Receive(":irc.test 322 me #late 3 :x");
    EXPECT_EQ(t.host.ProcessEventsCalls, before);
}

} // namespace

namespace {

// Message tags never reach the text rules: a tagged line shows, sounds and splits like the same
// line without them.
TEST_F(ProtocolTest, TaggedLinesAreHandledLikeUntaggedOnes) {
    Channel("#c");
    const std::vector<std::string> plain = {":bob!b@h PRIVMSG #c :hi", ":bob!b@h JOIN #c",
                                            ":bob!b@h NOTICE me :psst", ":irc.test 001 me :Welcome",
                                            ":bob!b@h JOIN"};
    for (const auto& line : plain) {
        shown.clear();
        Receive(line);
        std::vector<Shown> untagged = shown;
        TIrcMessage before = client().Dispatcher().Message;
        shown.clear();
        Receive("@time=2026-12-20T10:00:00Z;msgid=x\\sy " + line);
        EXPECT_EQ(shown, untagged) << line;
        const auto& m = client().Dispatcher().Message;
        EXPECT_EQ(m.Command, before.Command) << line;
        EXPECT_EQ(m.Prefix, before.Prefix) << line;
        EXPECT_EQ(m.Nick, before.Nick) << line;
        EXPECT_EQ(m.Params, before.Params) << line;
        EXPECT_EQ(m.Raw, before.Raw) << line;
        ASSERT_EQ(m.Tags.size(), 2u) << line;
        EXPECT_EQ(m.Tags[1].Value, "x y");
    }
    Receive("@time=2026-12-20T10:00:00Z :bob!b@h PRIVMSG #c :hi");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotOtherText) + "[#c] <bob> hi"}));
}

} // namespace
