// Numeric replies: welcome actions, clean-up and colour by range, and the special cases.
#include "protocol_fixture.h"

#include <QLocale>

namespace {

using Names = std::vector<std::string>;

// Commands typed through the input line show up as what the placeholder processor sends.
TEST_F(ProtocolTest, WelcomeJoinsHotChannelsFirstOneLast) {
    settings().AutoJoin = true;
    settings().Channels = {"#a", "#b", "#c key"};
    // These are positions in Channels, so 0 and 2 stand for "#a" and "#c key". They are joined
    // from last to first, which leaves the first hot channel as the active window.
    settings().HotChannels = {0, 2};
    Receive(":irc.test 001 me :Welcome");
    EXPECT_EQ(t.Sent, (std::vector<std::string>{"JOIN #c key", "JOIN #a"}));
    EXPECT_EQ(client().ActiveWindowName, "#a");
    EXPECT_EQ(state().Registration, TRegistration::Registered);
    EXPECT_EQ(Last(), (Shown{"irc.test", Tag(SlotCode000) + "Welcome"}));
}

TEST_F(ProtocolTest, WelcomeOrderOfPluginsNickServPerformAndJoins) {
    settings().LastBots = "bot.so";
    settings().EnablePlugin = true;
    settings().Pass = "s3cret";
    settings().NickServerPass = true;
    settings().AutoJoin = true;
    settings().Channels = {"#a"};
    settings().HotChannels = {0};
    // A line starting with "//" is skipped together with its delay. In the last line both delay
    // marks work whatever their case and are removed from the command, which gives the two pauses
    // of 500 checked below.
    settings().Perform = {"/MODE me +i", "//skipped %DELAY%", "/MODE me -w%delay%%DELAY%"};
    // Any early numeric of the welcome range can start the actions, not just 001. The order is
    // plugins, NickServ, joins and then the Perform lines.
    Receive(":irc.test 020 me :Please wait");
    EXPECT_EQ(client().Plugins().ReenableCalls(), 1);
    EXPECT_EQ(t.Sent,
              (std::vector<std::string>{"NICKSERV IDENTIFY s3cret", "JOIN #a", "MODE me +i", "MODE me -w"}));
    EXPECT_EQ(pauses, (std::vector<int>{500, 500}));
    // Only the first numeric runs them.
    t.Sent.clear();
    Receive(":irc.test 001 me :Welcome");
    EXPECT_TRUE(t.Sent.empty());
    EXPECT_EQ(client().Plugins().ReenableCalls(), 1);
}

// Replies before the welcome (SASL's 900s, an unknown command, not registered, a server notice, a
// nickname in use) leave the registration open: the first welcome reply runs the actions, once.
TEST_F(ProtocolTest, RepliesBeforeTheWelcomeDoNotEndRegistration) {
    settings().AutoJoin = true;
    settings().Channels = {"#a"};
    settings().HotChannels = {0};
    settings().Perform = {"/MODE me +i"};
    // Set by hand, because the loop below must show that none of these replies moves the state on.
    state().Registration = TRegistration::Registering;
    for (const char* early :
         {":irc.test NOTICE * :*** Looking up your hostname",
          ":irc.test 900 me me!u@h me :You are now logged in as me",
          ":irc.test 903 me :SASL authentication successful", ":irc.test 421 me CAP :Unknown command",
          ":irc.test 451 * :You have not registered", ":irc.test 433 * me :Nickname is already in use"}) {
        Receive(early);
        EXPECT_EQ(state().Registration, TRegistration::Registering) << early;
    }
    // The 433 in the loop made the client try another nickname, so that line is cleared away. It
    // is also why the replies from here on are addressed to [me].
    t.Sent.clear();
    Receive(":irc.test 001 [me] :Welcome");
    EXPECT_EQ(state().Registration, TRegistration::Registered);
    EXPECT_EQ(t.Sent, (std::vector<std::string>{"JOIN #a", "MODE me +i"}));
    t.Sent.clear();
    // Later replies, even a second 001, find the registration finished and must not join or
    // perform again.
    Receive(":irc.test 002 [me] :Your host is irc.test");
    Receive(":irc.test 005 [me] CHANTYPES=# :are supported");
    Receive(":irc.test 001 [me] :Welcome");
    EXPECT_TRUE(t.Sent.empty());
}

// ExecuteBefore swaps the last two steps, so the Perform lines go out ahead of the joins.
TEST_F(ProtocolTest, PerformBeforeJoinWhenExecuteBefore) {
    settings().ExecuteBefore = true;
    settings().AutoJoin = true;
    settings().Channels = {"#a"};
    settings().HotChannels = {0};
    settings().Perform = {"/PRIVMSG nickserv :hi"};
    Receive(":irc.test 001 me :Welcome");
    EXPECT_EQ(t.Sent, (std::vector<std::string>{"PRIVMSG nickserv :hi", "JOIN #a"}));
}

TEST_F(ProtocolTest, StaleHotChannelEndsTheWelcomeActionsThere) {
    settings().AutoJoin = true;
    settings().Channels = {"#a"};
    // Position 5 does not exist in Channels. The list is walked from the end, so it is met first
    // and stops everything after it: neither #a nor the Perform line is sent. Registration still
    // completes and the welcome is still shown.
    settings().HotChannels = {0, 5};
    settings().Perform = {"/MODE me +i"};
    Receive(":irc.test 001 me :Welcome");
    EXPECT_TRUE(t.Sent.empty());
    EXPECT_EQ(state().Registration, TRegistration::Registered);
    EXPECT_EQ(Last().Text, Tag(SlotCode000) + "Welcome");
}

// A refused nickname is retried with brackets around it, and the new form is stored, so a second
// refusal wraps it again. The Perform line must not run, because the server has not accepted us
// yet.
TEST_F(ProtocolTest, FirstReplyNickInUseRunsNoWelcome) {
    settings().Perform = {"/MODE me +i"};
    Receive(":irc.test 433 * me :Nickname is already in use");
    EXPECT_TRUE(state().NickRejected);
    EXPECT_EQ(t.Sent, std::vector<std::string>{"NICK [me]"});
    EXPECT_EQ(settings().Nickname, "[me]");
    Receive(":irc.test 433 * [me] :Nickname is already in use");
    EXPECT_EQ(t.Sent.back(), "NICK [[me]]");
    EXPECT_EQ(Last().Text.substr(0, 4), Tag(SlotCode400));
}

TEST_F(ProtocolTest, NickInUseIsCutTo30AndStopsWhenNothingChanges) {
    settings().Nickname = std::string(30, 'n');
    Receive(":irc.test 433 * x :in use");
    // Brackets around 30 letters make 32 characters. Cut to 30, that leaves the opening bracket
    // and 29 letters.
    EXPECT_EQ(t.Sent.back(), "NICK [" + std::string(29, 'n'));
    // Wrapping 30 opening brackets and cutting to 30 gives the same nickname back. Sending it
    // would only bring the same refusal, so nothing is sent.
    settings().Nickname = std::string(30, '[');
    size_t sent = t.Sent.size();
    Receive(":irc.test 433 * x :in use");
    EXPECT_EQ(t.Sent.size(), sent); // no endless NICK/433 exchange
}

// One reply, the colour slot expected for it, and the text left after clean-up.
struct RangeCase {
    const char* line;
    int slot; // -1: no colour tag
    const char* text;
};
class ColourByRange : public ProtocolTest, public ::testing::WithParamInterface<RangeCase> {};
TEST_P(ColourByRange, TagsTheCleanedReply) {
    // Marked as registered so that the replies are only displayed and the 001 row does not start
    // the welcome actions.
    state().Registration = TRegistration::Registered;
    Receive(GetParam().line);
    std::string tag = GetParam().slot < 0 ? "" : Tag(GetParam().slot);
    EXPECT_EQ(Last(), (Shown{"irc.test", tag + GetParam().text}));
}
// The rows at 198, 199 and 400 pin the edges: 198 still has a colour, 199 and 400 have none.
// Clean-up removes the own nickname and a colon at the very start, so ":Welcome" becomes
// "Welcome", while a colon further in, as after "CHANTYPES=#", stays.
INSTANTIATE_TEST_SUITE_P(
    Codes, ColourByRange,
    ::testing::Values(RangeCase{":irc.test 001 me :Welcome", SlotCode000, "Welcome"},
                      RangeCase{":irc.test 005 me CHANTYPES=# :are supported", SlotCode000,
                                "CHANTYPES=# :are supported"},
                      RangeCase{":irc.test 198 me x", SlotCode000, "x"},
                      RangeCase{":irc.test 199 me x", -1, "x"},
                      RangeCase{":irc.test 251 me :There are 2 users", SlotCode200, "There are 2 users"},
                      RangeCase{":irc.test 375 me :- motd", SlotCode300, "- motd"},
                      RangeCase{":irc.test 400 me x", -1, "x"},
                      RangeCase{":irc.test 421 me FOO :Unknown command", SlotCode400, "FOO :Unknown command"},
                      // the target is removed only when it is the own nickname
                      RangeCase{":irc.test 372 other :- hi", SlotCode300, "other :- hi"}));

TEST_F(ProtocolTest, NumericIsPassedToPluginsWithThreeDigits) {
    Receive(":irc.test 005 me A B :are supported");
    const auto& e = LastPlugin();
    // Plugins get the code as text with its leading zeros, not as the number 5.
    EXPECT_EQ(e.Command, "005");
    EXPECT_EQ(e.Text, "A B :are supported");
    // For numerics the sender field carries the target of the reply, here the own nickname, and
    // not the server's name.
    EXPECT_EQ(e.Sender, "me");
    EXPECT_EQ(e.OwnNick, "me");
    Receive(":irc.test 372 me :" + std::string(400, 'm'));
    EXPECT_EQ(LastPlugin().Text, std::string(255, 'm'));
}

TEST_F(ProtocolTest, TopicRepliesGoToTheChannelTabElseTheActiveTab) {
    // There is no tab for #c yet, so the topic falls back to the active tab, which is the server
    // window. The word NICK inside the topic must come through as plain text.
    Receive(":irc.test 332 me #c :the NICK game");
    EXPECT_EQ(Last(), (Shown{"irc.test", Tag(SlotTopic) + "* Topic #c: the NICK game"}));
    Channel("#c");
    Receive(":irc.test 332 me #c :the NICK game");
    EXPECT_EQ(Last().Window, "#c");
    Receive(":irc.test 333 me #c bob 0");
    // The Unix time in local time (no longer three hours ahead).
    QDateTime at = QDateTime::fromSecsSinceEpoch(0);
    // The expected text goes through the same formatting function, so the check holds in any time
    // zone.
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotTopic) + "* Set by bob (" + FormatDateTime(at) + ")"}));
    size_t count = shown.size();
    // "soon" is not a number, so the reply is dropped instead of being shown with a made-up time.
    Receive(":irc.test 333 me #c bob soon");
    EXPECT_EQ(shown.size(), count); // dropped
}

TEST_F(ProtocolTest, ChannelListRepliesAndState) {
    Receive(":irc.test 321 me Channel :Users  Name");
    EXPECT_TRUE(state().ChannelListActive);
    // The reader's priority goes down while the channel list pours in, and the 323 below has to
    // bring it back to Lower.
    EXPECT_EQ(state().ReaderPriority, TReaderPriority::Lowest);
    EXPECT_EQ(
        Last().Text,
        Tag(SlotCode300) +
            "* Channel list (point to the channel name and press CTRL+Right Mouse Button to popup menu):");
    Receive(":irc.test 322 me #x 12 :hi");
    EXPECT_EQ(Last().Text, Tag(SlotCode300) + "* #x (12) - hi");
    // An empty topic and a missing one look the same: the dash is left out but the space after the
    // count stays. If the count is missing too, nothing but the "* " remains.
    Receive(":irc.test 322 me #x 12 :");
    EXPECT_EQ(Last().Text, Tag(SlotCode300) + "* #x (12) ");
    Receive(":irc.test 322 me #x 12");
    EXPECT_EQ(Last().Text, Tag(SlotCode300) + "* #x (12) ");
    Receive(":irc.test 322 me #x");
    EXPECT_EQ(Last().Text, Tag(SlotCode300) + "* ");
    Receive(":irc.test 323 me :End of LIST");
    EXPECT_FALSE(state().ChannelListActive);
    EXPECT_EQ(state().ReaderPriority, TReaderPriority::Lower);
    EXPECT_EQ(Last().Text, Tag(SlotCode300) + "* End of channel list");
}

TEST_F(ProtocolTest, NamesSequenceFillsTheListExactly) {
    auto& list = Channel("#c", {"stale"});
    // The first 353 of a sequence empties the list, which removes "stale". The next one adds to
    // it, so names spread over several replies all end up in the list.
    Receive(":irc.test 353 me = #c :@op %half +voice plain");
    Receive(":irc.test 353 me = #c :zed  ");
    EXPECT_EQ(Last(), (Shown{"irc.test", Tag(SlotCode300) + "* Users on #c: zed "}));
    size_t count = shown.size();
    // Ends the sequence without showing anything. It also makes the next 353 start a fresh list
    // instead of adding to this one.
    Receive(":irc.test 366 me #c :End of NAMES list");
    EXPECT_EQ(shown.size(), count);
    EXPECT_EQ(Members("#c"), (Names{"%half", "+voice", "@op", "plain", "zed"}));
    // Each rank has its own place in Modes: "%" in the middle and "@" at the end. The places a
    // user does not hold stay zero.
    EXPECT_EQ(list.Item(list.IndexOf("%half")).Modes, (TUserModes{0, '%', 0}));
    EXPECT_EQ(list.Item(list.IndexOf("@op")).Modes, (TUserModes{0, 0, '@'}));
    // A new sequence starts over.
    Receive(":irc.test 353 me = #c :only");
    EXPECT_EQ(Members("#c"), (Names{"only"}));
}

TEST_F(ProtocolTest, NamesForUnknownChannelChangeNoList) {
    Channel("#c", {"a"});
    // The names are still displayed, but with no tab for #other there is no list to fill, and the
    // list of #c must stay as it was.
    Receive(":irc.test 353 me = #other :x y");
    EXPECT_EQ(Last(), (Shown{"irc.test", Tag(SlotCode300) + "* Users on #other: x y "}));
    EXPECT_EQ(Members("#c"), (Names{"a"}));
}

TEST_F(ProtocolTest, WhoisReplyCompletesABanByAddress) {
    state().BanByAddressPending = true;
    // Holds the channel, the nickname and whether a kick should follow the ban. The host is still
    // unknown and has to come from the WHOIS reply.
    state().PendingBan = {"#c", "Bob", true};
    // A reply about somebody else must neither send the ban nor use it up.
    Receive(":irc.test 311 me carl c host.a * :Carl");
    EXPECT_TRUE(t.Sent.empty());
    Receive(":irc.test 311 me bob b host.b * :Bob");
    // "bob" matches the stored "Bob" whatever the case. The ban takes its host from the reply,
    // while the kick uses the nickname as stored. The ban goes first, so the user cannot rejoin
    // between the two.
    EXPECT_EQ(t.Sent, (std::vector<std::string>{"MODE #c +b *!*@host.b", "KICK #c Bob"}));
    EXPECT_FALSE(state().BanByAddressPending);
    EXPECT_EQ(Last().Text, Tag(SlotCode300) + "* bob is b@host.b (Bob)");
}

TEST_F(ProtocolTest, NoSuchNickGoesToTheActiveTab) {
    Channel("#c");
    // Tab 0 is the server window, so the new channel is tab 1.
    client().Windows().SetActive(1);
    Receive(":irc.test 401 me bob :No such nick");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotCode400) + "bob :No such nick"}));
}

// A session against the client's own user lists: joins, modes, nick changes, kicks and quits.
TEST_F(ProtocolTest, UserListStaysExactThroughASession) {
    // The client's own JOIN opens the tab. The channel name is accepted with a leading colon, as
    // here, and without one, as in dave's JOIN below.
    Receive(":me!u@h JOIN :#s");
    Receive(":irc.test 353 me = #s :@me ann bob");
    Receive(":irc.test 366 me #s :End");
    Receive(":carl!c@h JOIN :#s");
    // The letters take the nicknames in order: o goes to ann and v to carl. Ann must keep her "@"
    // through the nickname change that follows.
    Receive(":me!u@h MODE #s +ov ann carl");
    Receive(":ann!a@h NICK :anna");
    Receive(":me!u@h KICK #s bob :bye");
    Receive(":dave!d@h JOIN #s");
    Receive(":dave!d@h PART #s");
    Receive(":carl!c@h QUIT :later");
    // Bob was kicked, dave left and carl quit. A QUIT names no channel, so carl has to be found in
    // the list by nickname.
    EXPECT_EQ(Members("#s"), (Names{"@anna", "@me"}));
    // Leaving the channel ourselves removes the tab together with its user list.
    Receive(":me!u@h PART #s");
    EXPECT_EQ(List("#s"), nullptr);
}

} // namespace
