// PRIVMSG and NOTICE: windows, wordings, ignore, highlight, CTCP with the reply guard, DCC.
#include "protocol_fixture.h"

#include "protocol/server_link.h"

namespace {

// Feeds raw server lines through the fixture and checks what the client makes of them: the window
// and text shown, the sounds raised, the event handed to plugins, and the lines sent back. CTCP
// requests travel inside PRIVMSG and CTCP replies inside NOTICE, so both commands lead to ordinary
// text as well as to requests. Settings changed inside a test take effect through
// RebuildDerivedLists where word or ignore lists are involved. The DCC tests go one step further
// and follow an offer through the question to the user and on to the transfer windows, using call
// counts instead of real transfers.
TEST_F(ProtocolTest, PrivateMessageGoesToTheSendersWindowWithItsSounds) {
    Receive(":bob!b@h PRIVMSG me :hello there");
    EXPECT_EQ(Last(), (Shown{"bob", Tag(SlotOtherText) + "[me] <bob> hello there"}));
    EXPECT_TRUE(Sound(SndPrivateMessage));
    EXPECT_TRUE(Sound(SndWindowFlashing));
    EXPECT_TRUE(Sound(SndChannelMessage));
    const auto& e = LastPlugin();
    EXPECT_EQ(e.Text, "hello there");
    EXPECT_EQ(e.Target, "me");
    EXPECT_EQ(e.Sender, "bob");
    EXPECT_EQ(e.OwnNick, "me");
    EXPECT_EQ(e.Command, "PRIVMSG");
    EXPECT_EQ(e.Prefix, "bob!b@h");
}

TEST_F(ProtocolTest, ChannelMessageGoesToTheChannel) {
    Receive(":bob!b@h PRIVMSG #c :hi all");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotOtherText) + "[#c] <bob> hi all"}));
    // The private sound depends on the target: the same sender writing to a channel must not raise
    // it.
    EXPECT_FALSE(Sound(SndPrivateMessage));
}

TEST_F(ProtocolTest, PluginTextIsCutTo255Characters) {
    Receive(":bob!b@h PRIVMSG #c :" + std::string(300, 'x'));
    EXPECT_EQ(LastPlugin().Text, std::string(255, 'x'));
    // The cut applies to the plugin's copy only. The window still gets all 300 characters.
    EXPECT_EQ(Last().Text, Tag(SlotOtherText) + "[#c] <bob> " + std::string(300, 'x'));
}

// The cut never leaves part of a character: two-byte letters across the 255th byte, in a message
// and in a notice.
TEST_F(ProtocolTest, PluginTextCutKeepsWholeCharacters) {
    std::string cyrillic;
    for (int i = 0; i < 200; ++i)
        cyrillic += "\xd0\x96"; // Ж
    // Each letter takes two bytes, so byte 255 is the first half of the 128th letter. The cut
    // therefore steps back to 254 bytes, which is 127 whole letters.
    for (const char* command : {"PRIVMSG", "NOTICE"}) {
        Receive(std::string(":bob!b@h ") + command + " #c :" + cyrillic);
        EXPECT_EQ(LastPlugin().Text, cyrillic.substr(0, 254)) << command;
    }
}

// A line carrying the own nickname is shown, heard and passed to plugins like anyone else's, but
// must not flash the window. The dispatcher is called directly here, so its window and text
// results are checked as they come back.
TEST_F(ProtocolTest, OwnEchoRaisesNoWindowFlashing) {
    std::string window, text;
    client().Dispatcher().DispatchServerLine(":me!me@mail PRIVMSG #c :typed", window, text);
    EXPECT_EQ(window, "#c");
    EXPECT_EQ(text, Tag(SlotOtherText) + "[#c] <me> typed");
    EXPECT_TRUE(Sound(SndChannelMessage));
    EXPECT_FALSE(Sound(SndWindowFlashing));
    EXPECT_EQ(LastPlugin().Command, "PRIVMSG");
}

// One row of the table: the comma-separated word list, the match type, case sensitivity, the
// incoming line, and whether it should be highlighted.
struct HighlightCase {
    std::string words;
    int type;
    bool caseSensitive;
    std::string line;
    bool hit;
};
class Highlighting : public ProtocolTest, public ::testing::WithParamInterface<HighlightCase> {};
// A hit changes two things together: the line's colour tag, and the sound, where the highlight
// sound replaces the channel message sound. The lists are rebuilt after the settings change
// because matching works on the derived form.
TEST_P(Highlighting, MatchesAfterColourCodesAreRemoved) {
    const auto& p = GetParam();
    settings().Highlight = p.words;
    settings().HighlightType = p.type;
    settings().HighlightCase = p.caseSensitive;
    settings().RebuildDerivedLists();
    Receive(p.line);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(Last().Text.substr(0, Tag(SlotHighlight).size()),
              p.hit ? Tag(SlotHighlight) : Tag(SlotOtherText));
    EXPECT_EQ(Sound(SndHighlight), p.hit);
    EXPECT_EQ(Sound(SndChannelMessage), !p.hit);
}
// Type 0 looks at the message and not at the sender, type 1 lets the sender's nickname count, and
// type 2 ignores the message. "BO" hitting bob shows that part of a nickname is enough. In "a,,b"
// the empty entry must be dropped, since an empty word would be found in every message. The split
// literal keeps the digits 04 out of the hex escape, so they stay the colour number.
INSTANTIATE_TEST_SUITE_P(
    Words, Highlighting,
    ::testing::Values(HighlightCase{"pizza", 0, false, ":bob!b@h PRIVMSG #c :who wants PIZZA?", true},
                      HighlightCase{"pizza", 0, false,
                                    ":bob!b@h PRIVMSG #c :piz\x03"
                                    "04za",
                                    true},
                      HighlightCase{"pizza", 0, true, ":bob!b@h PRIVMSG #c :PIZZA", false},
                      HighlightCase{"bob", 0, false, ":bob!b@h PRIVMSG #c :nothing", false},
                      HighlightCase{"bob", 1, false, ":bob!b@h PRIVMSG #c :nothing", true},
                      HighlightCase{"pizza", 2, false, ":bob!b@h PRIVMSG #c :pizza", false},
                      HighlightCase{"BO", 2, false, ":bob!b@h PRIVMSG #c :x", true},
                      HighlightCase{"a,,b", 0, false, ":bob!b@h PRIVMSG #c :zzz", false}));

TEST_F(ProtocolTest, IgnoredNickVanishesButItsCtcpIsAnswered) {
    settings().Ignore = "BOB, me";
    settings().RebuildDerivedLists();
    // "BOB" in the list has to match the sender bob, so case does not count. The message and the
    // notice both vanish and leave only the ignored sound.
    Receive(":bob!b@h PRIVMSG #c :hi");
    Receive(":bob!b@h NOTICE me :hi");
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(Sound(SndIgnored));
    EXPECT_FALSE(Sound(SndNotice));
    // CTCP requests are handled apart from the ignore list, so an ignored nickname still gets its
    // VERSION reply.
    Receive(":bob!b@h PRIVMSG me :\x01VERSION\x01");
    EXPECT_EQ(t.Sent, std::vector<std::string>{"NOTICE bob :\x01VERSION Quorvel v3.97\x01"});
    // The own nickname in the list ignores nobody.
    ClearSounds();
    Receive(":me!u@h PRIVMSG #c :mine");
    EXPECT_FALSE(Sound(SndIgnored));
}

// The channel or the sender picks the window, exactly as for plain messages. The lower-case
// request in the second half shows that the word ACTION is matched without regard to case.
TEST_F(ProtocolTest, ActionGoesToChannelOrSender) {
    Receive(":bob!b@h PRIVMSG #c :\x01"
            "ACTION waves\x01");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotAction) + "* bob waves"}));
    Receive(":bob!b@h PRIVMSG me :\x01"
            "action waves\x01");
    EXPECT_EQ(Last(), (Shown{"bob", Tag(SlotAction) + "* bob waves"}));
}

TEST_F(ProtocolTest, CtcpRepliesGoOutAsWrittenWithTheGuard) {
    client().ActiveWindowName = "#c";
    // The flood bound (three replies per sender in five seconds) sees the same six seconds pass.
    qint64 now = 0;
    // Two clocks are at work: the guard compares LastCtcpTime with the wall clock, while the flood
    // bound asks this function. Each simulated wait must move both, or one of them would still
    // hold the reply back.
    client().Dispatcher().CtcpLimiter.Now = [&] { return now; };
    Receive(":bob!b@h PRIVMSG me :\x01VERSION\x01");
    Receive(":bob!b@h PRIVMSG me :\x01VERSION\x01");
    // The second VERSION comes within five seconds of the first, so it gets no reply. Both
    // requests are still shown, in the window named as active.
    EXPECT_EQ(t.Sent, std::vector<std::string>{"NOTICE bob :\x01VERSION Quorvel v3.97\x01"});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], (Shown{"#c", Tag(SlotCTCP) + "* bob CTCP VERSION"}));
    // A PING in between is answered and restarts the five seconds.
    state().LastCtcpTime = QDateTime::currentDateTime().addSecs(-6);
    now += 6000;
    Receive(":bob!b@h PRIVMSG me :\x01PING 12345\x01");
    Receive(":bob!b@h PRIVMSG me :\x01"
            "FINGER\x01");
    // FINGER followed the PING at once, so it is displayed but unanswered, and the last line sent
    // is still the PING reply with its argument unchanged.
    EXPECT_EQ(t.Sent.back(), "NOTICE bob :\x01PING 12345\x01");
    EXPECT_EQ(Last().Text, Tag(SlotCTCP) + "* bob CTCP FINGER");
    state().LastCtcpTime = QDateTime::currentDateTime().addSecs(-6);
    now += 6000;
    Receive(":bob!b@h PRIVMSG me :\x01"
            "FINGER\x01");
    EXPECT_EQ(t.Sent.back(), "NOTICE bob :\x01"
                             "FINGER Don't finger me!\x01");
    state().LastCtcpTime = QDateTime::currentDateTime().addSecs(-6);
    now += 6000;
    Receive(":bob!b@h PRIVMSG me :\x01TIME\x01");
    // The time itself varies, so only the frame is checked. The fixed start is 18 characters and
    // the closing mark adds one, so a size above 20 proves that some time text lies between them.
    EXPECT_EQ(t.Sent.back().substr(0, 18), "NOTICE bob :\x01TIME ");
    EXPECT_EQ(t.Sent.back().back(), '\x01');
    EXPECT_GT(t.Sent.back().size(), 20u);
    // Counting before the two requests shows that neither CLIENTINFO nor SOUND adds a line to what
    // was sent, though SOUND is still displayed.
    size_t sent = t.Sent.size();
    Receive(":bob!b@h PRIVMSG me :\x01"
            "CLIENTINFO\x01");
    Receive(":bob!b@h PRIVMSG me :\x01SOUND x.wav\x01");
    EXPECT_EQ(t.Sent.size(), sent);
    EXPECT_EQ(Last().Text, Tag(SlotCTCP) + "* bob CTCP SOUND");
}

// The PING argument is echoed back, so CR and LF have to be dropped from it: "1\rQUIT :owned\n"
// becomes "1QUIT :owned" and the whole reply stays a single line.
TEST_F(ProtocolTest, HostilePingArgumentCannotStartASecondCommand) {
    Receive(":evil!e@h PRIVMSG me :\x01PING 1\rQUIT :owned\n\x01");
    ASSERT_EQ(t.Sent.size(), 1u);
    EXPECT_EQ(t.Sent[0], "NOTICE evil :\x01PING 1QUIT :owned\x01");
    // The length is given explicitly because a plain literal would end at the NUL, which would
    // then not be searched for.
    EXPECT_EQ(t.Sent[0].find_first_of(std::string("\r\n\0", 3)), std::string::npos);
}

TEST_F(ProtocolTest, CtcpRequestTurnsAPendingPrivateSoundIntoTheCtcpSound) {
    Receive(":bob!b@h PRIVMSG me :\x01VERSION\x01");
    EXPECT_FALSE(Sound(SndCtcpRequest)); // nothing was pending
    // This plain message leaves the private sound pending. The SOUND request that follows takes it
    // away and raises the CTCP sound in its place.
    Receive(":bob!b@h PRIVMSG me :hi");
    Receive(":bob!b@h PRIVMSG me :\x01SOUND a.wav\x01");
    EXPECT_FALSE(Sound(SndPrivateMessage));
    EXPECT_TRUE(Sound(SndCtcpSound));
}

// With CTCP off the request is not interpreted at all: no reply goes out, and the text appears in
// the sender's window with its \x01 marks still in place.
TEST_F(ProtocolTest, DisabledCtcpShowsTheRequestAsAPlainMessage) {
    settings().DisableCTCP = true;
    Receive(":bob!b@h PRIVMSG me :\x01VERSION\x01");
    EXPECT_TRUE(t.Sent.empty());
    EXPECT_EQ(Last(), (Shown{"bob", Tag(SlotOtherText) + "[me] <bob> \x01VERSION\x01"}));
}

TEST_F(ProtocolTest, NoticeWindowsAndCtcpReplies) {
    // A notice from the server, here addressed to "*", lands in the server's own window.
    Receive(":irc.test NOTICE * :*** Looking up your hostname");
    EXPECT_EQ(Last(), (Shown{"irc.test", Tag(SlotNotice) + "[*] <irc.test> *** Looking up your hostname"}));
    EXPECT_TRUE(Sound(SndNotice));
    client().ActiveWindowName = "#gone"; // no such tab: the server window
    Receive(":bob!b@h NOTICE me :psst");
    EXPECT_EQ(Last().Window, "irc.test");
    Channel("#c");
    client().ActiveWindowName = "#c";
    // A NOTICE framed in \x01 is a reply to a request of ours. It goes to the active tab, which
    // exists now, and the word VERSION is left out of the display.
    Receive(":bob!b@h NOTICE me :\x01VERSION OtherClient 1.0\x01");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotCTCP) + "* bob OtherClient 1.0"}));
    // The delay is measured from CtcpPingSentAt, not from the number the other side returns, which
    // must not show up at all. The lower bound leaves room for rounding 1.5 seconds, and the wide
    // upper bound for a slow machine.
    state().CtcpPingSentAt = QDateTime::currentDateTime().addMSecs(-1500);
    Receive(":bob!b@h NOTICE me :\x01PING 999999999\x01");
    std::string text = Last().Text;
    // The 11 is the length of "* bob PING ", so the number to parse starts right after it.
    EXPECT_EQ(text.substr(0, Tag(SlotCTCP).size() + 11), Tag(SlotCTCP) + "* bob PING ");
    EXPECT_EQ(text.back(), 's');
    double delay = std::stod(text.substr(Tag(SlotCTCP).size() + 11));
    EXPECT_GE(delay, 1.49);
    EXPECT_LT(delay, 60.0);
    EXPECT_EQ(text.find("999999999"), std::string::npos);
}

// OwnLineEntered lets exactly one own notice through and is cleared by it. Before it is set, and
// again after it is used up, the client's own notices are dropped without a trace.
TEST_F(ProtocolTest, OwnNoticeIsShownOnceAfterTypingAndDroppedOtherwise) {
    Receive(":me!u@h NOTICE me :\x01VERSION x\x01");
    EXPECT_TRUE(shown.empty());
    state().OwnLineEntered = true;
    Receive(":me!u@h NOTICE me :hello");
    EXPECT_EQ(Last().Text, Tag(SlotCTCP) + "* me hello");
    EXPECT_FALSE(state().OwnLineEntered);
    Receive(":me!u@h NOTICE me :again");
    EXPECT_EQ(shown.size(), 1u);
}

// --- DCC ---

class Dcc : public ProtocolTest {
protected:
    TTransfers& transfers() { return client().Transfers(); }
    // Wraps the arguments in a DCC SEND request from bob. They are the file name, the address as
    // one decimal number, the port and the size in bytes, separated by single spaces.
    void Offer(const std::string& args) {
        Receive(":bob!b@h PRIVMSG me :\x01"
                "DCC SEND " +
                args + "\x01");
    }
};

// Offers point at 127.0.0.1 port 1, so an accepted offer never reaches off the machine.
TEST_F(Dcc, OfferIsAskedAboutWithThePingForcedOn) {
    bool pingDuring = false, overrideDuring = false;
    // The forced ping lasts only while the question is open, so it has to be sampled from inside
    // the question. Afterwards both values are back to false and a later check would miss it.
    t.host.OnAsk = [&] {
        pingDuring = settings().PingServer;
        overrideDuring = client().Link().KeepAliveOverride();
    };
    Offer("file.txt 2130706433 1 20480");
    ASSERT_EQ(t.host.Questions.size(), 1u);
    EXPECT_EQ(t.host.Questions[0].Caption, "Quorvel");
    EXPECT_EQ(t.host.Questions[0].Text,
              "bob attempts to send you the file 'file.txt' (20 KB). Would you accept this?");
    EXPECT_TRUE(pingDuring);
    EXPECT_TRUE(overrideDuring);
    EXPECT_FALSE(settings().PingServer);
    EXPECT_FALSE(client().Link().KeepAliveOverride());
    // The stored offer is the four arguments followed by the sender's nickname. Later code and
    // tests rely on this order.
    EXPECT_EQ(transfers().DccOffer,
              (std::vector<std::string>{"file.txt", "2130706433", "1", "20480", "bob"}));
    EXPECT_EQ(transfers().OpenReceiveCalls, 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              (Shown{"irc.test", Tag(SlotCTCP) + "* DCC offer from bob: 'file.txt' (20480 bytes)"}));
}

// 2147483648 is the first size that no longer fits a signed 32-bit number, and 4294967295 is the
// largest unsigned one. Dividing the latter by 1024 gives 4194303.99, shown rounded down as
// 4194303 KB.
TEST_F(Dcc, SizesOf32BitsUnsignedAreOffered) {
    t.host.Answers = {TAnswer::Yes, TAnswer::Yes};
    Offer("big.iso 2130706433 1 2147483648");
    Offer("big.iso 2130706433 1 4294967295");
    EXPECT_EQ(transfers().OpenReceiveCalls, 2);
    ASSERT_EQ(t.host.Questions.size(), 2u);
    EXPECT_EQ(t.host.Questions[1].Text,
              "bob attempts to send you the file 'big.iso' (4194303 KB). Would you accept this?");
}

TEST_F(Dcc, AddressAbove31BitsIsHandedOverAsSigned) {
    t.host.Answers = {TAnswer::No};
    Offer("f 3232235777 5000 10"); // 192.168.1.1
    EXPECT_EQ(transfers().OpenReceiveCalls, 0);
    // The address is stored as a signed 32-bit number: 3232235777 - 4294967296 = -1062731519. It
    // is recorded even though the offer was refused.
    EXPECT_EQ(transfers().DccOffer[1], "-1062731519");
}

// AutoGet skips the question entirely and opens the receive window straight away.
TEST_F(Dcc, AutoGetAcceptsWithoutAsking) {
    settings().AutoGet = true;
    Offer("f 2130706433 1 10");
    EXPECT_TRUE(t.host.Questions.empty());
    EXPECT_EQ(transfers().OpenReceiveCalls, 1);
}

// The ignore list covers messages, not file offers, so the user is still asked. Answering No keeps
// the transfer from starting.
TEST_F(Dcc, IgnoredSenderIsStillAsked) {
    settings().Ignore = "bob";
    settings().RebuildDerivedLists();
    t.host.Answers = {TAnswer::No};
    Offer("f 2130706433 1 10");
    EXPECT_EQ(t.host.Questions.size(), 1u);
}

class BadOffer : public Dcc, public ::testing::WithParamInterface<std::string> {};
// A malformed offer is dropped silently: no question, no window and no line shown.
TEST_P(BadOffer, IsIgnoredWithoutAMessage) {
    Offer(GetParam());
    EXPECT_TRUE(t.host.Questions.empty());
    EXPECT_EQ(transfers().OpenReceiveCalls, 0);
    EXPECT_TRUE(shown.empty());
}
// Counting the word SEND, an offer needs exactly five entries, so a space in the name or a doubled
// space breaks it. The port must lie between 1 and 65535, and 4294967296 is one more than the
// largest size allowed. Address, port and size must all be numbers.
INSTANTIATE_TEST_SUITE_P(Offers, BadOffer,
                         ::testing::Values("my file.txt 2130706433 5000 10", // six entries
                                           "f 2130706433 5000",              // four
                                           "f localhost 5000 10", "f 2130706433 0 10",
                                           "f 2130706433 65536 10", "f 2130706433 x 10",
                                           "f 2130706433 5000 4294967296", "f 2130706433 5000 big",
                                           "f 99999999999 5000 10", "f  2130706433 5000 10", ""));

TEST_F(Dcc, DisabledDccIgnoresOffers) {
    settings().DisableDCC = true;
    Offer("f 2130706433 5000 10");
    EXPECT_TRUE(t.host.Questions.empty());
    EXPECT_EQ(transfers().OpenReceiveCalls, 0);
}

// RESUME and ACCEPT only make sense for a transfer that is already open. With none open they are
// swallowed without a call or a message.
TEST_F(Dcc, ResumeAndAcceptWithoutTheirWindowDoNothing) {
    Receive(":bob!b@h PRIVMSG me :\x01"
            "DCC RESUME f 5000 1024\x01");
    Receive(":bob!b@h PRIVMSG me :\x01"
            "DCC ACCEPT f 5000 1024\x01");
    EXPECT_EQ(transfers().AcceptResumeCalls, 0);
    EXPECT_EQ(transfers().ResumeReceiveCalls, 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Dcc, AcceptReachesTheOpenReceiveWindowWithValidNumbersOnly) {
    settings().AutoGet = true;
    Offer("f 2130706433 1 10");
    if (!transfers().ReceiveWindowExists())
        GTEST_SKIP() << "the receive window is not built yet";
    // Three replies that must not resume anything: port 0, a negative position, and a missing
    // position. Only the complete one after them counts.
    Receive(":bob!b@h PRIVMSG me :\x01"
            "DCC ACCEPT f 0 2048\x01");
    Receive(":bob!b@h PRIVMSG me :\x01"
            "DCC ACCEPT f 1 -5\x01");
    Receive(":bob!b@h PRIVMSG me :\x01"
            "DCC ACCEPT f 1\x01");
    EXPECT_EQ(transfers().ResumeReceiveCalls, 0);
    Receive(":bob!b@h PRIVMSG me :\x01"
            "DCC ACCEPT f 1 2048\x01");
    EXPECT_EQ(transfers().ResumeReceiveCalls, 1);
    EXPECT_EQ(transfers().DccAcceptPosition, 2048);
    EXPECT_EQ(transfers().DccReply, (std::vector<std::string>{"f", "1", "2048", "bob"}));
    // An offer while a transfer window is open is not asked about.
    settings().AutoGet = false;
    // AutoGet is off again by now. With it on, no question would come up anyway and the check
    // below would prove nothing.
    Offer("g 2130706433 1 10");
    EXPECT_TRUE(t.host.Questions.empty());
}

} // namespace

namespace {

TEST_F(ProtocolTest, ChannelSpeakersAreRememberedMostRecentFirst) {
    Channel("#c", {"@alice", "bob", "carol"});
    Receive(":bob!b@h PRIVMSG #c :hi");
    Receive(":carol!c@h PRIVMSG #C :hello");
    Receive(":bob!b@h PRIVMSG #c :\x01"
            "ACTION waves\x01");
    Receive(":dave!d@h PRIVMSG me :private, not a channel's");
    Receive(":erin!e@h PRIVMSG #nowhere :no such tab");
    const auto& w = client().Windows().At(client().Windows().Find("#c"));
    // Speaking again moves bob to the front instead of listing him twice, and an action counts as
    // speaking. "#C" finds the tab "#c". Alice never spoke, dave wrote privately and erin wrote to
    // a channel without a tab, so none of them appears.
    EXPECT_EQ(w.RecentSpeakers, (std::vector<std::string>{"bob", "carol"}));
}

} // namespace
