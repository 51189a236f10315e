// JOIN, NICK, MODE, QUIT, PART, KICK, TOPIC, INVITE: wordings, windows and exact user lists.
#include "protocol_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Feeds membership lines to the client and checks the wording, the window it lands in, the member
// lists and what plugins are told. Channel and Private open tabs behind the server window
// "irc.test" at index 0, and the client's own nickname is "me". State carries over from one
// received line to the next within a test, so the order of the Receive calls matters.
// Parameterised tables cover the mode and kick forms and lines with too few parameters.
TEST_F(ProtocolTest, OwnJoinCreatesAndActivatesTheTabWithoutAddingTheUser) {
    Receive(":me!u@host.x JOIN :#chan");
    ASSERT_NE(List("#chan"), nullptr);
    EXPECT_EQ(client().Windows().Active().WindowName, "#chan");
    EXPECT_EQ(client().ActiveWindowName, "#chan");
    // The own name is not added by the JOIN; it comes with the names reply 353, as the test of
    // one-character channels below shows.
    EXPECT_TRUE(Members("#chan").empty());
    EXPECT_EQ(Last(), (Shown{"#chan", Tag(SlotJoin) + "* me (host.x) joins #chan"}));
    EXPECT_TRUE(Sound(SndJoin));
    const auto& e = LastPlugin();
    EXPECT_EQ(e.Text, "");
    EXPECT_EQ(e.Target, "#chan");
    EXPECT_EQ(e.Sender, "me");
    EXPECT_EQ(e.Command, "JOIN");
    EXPECT_EQ(e.Prefix, "me!u@host.x");
}

TEST_F(ProtocolTest, JoinAddressPartFollowsShowAddress) {
    Channel("#c");
    // Without a "!" or "@" in the prefix there is no host, and the nickname stands in its place.
    Receive(":bob JOIN #c");
    EXPECT_EQ(Last().Text, Tag(SlotJoin) + "* bob (bob) joins #c");
    settings().ShowAddress = false;
    Receive(":ann!a@h JOIN #c");
    EXPECT_EQ(Last().Text, Tag(SlotJoin) + "* ann joins #c");
}

TEST_F(ProtocolTest, JoinOfListedMemberAddsNoSecondItem) {
    Channel("#c", {"@Bob"});
    // The mark counts in this comparison but letter case does not: "bob" differs from "@Bob" and
    // is added, then "BOB" equals "bob" and is not.
    Receive(":bob!b@h JOIN #c");
    Receive(":BOB!b@h JOIN #c");
    Receive(":carl!c@h JOIN #c");
    EXPECT_EQ(Members("#c"), (Names{"@Bob", "bob", "carl"}));
}

TEST_F(ProtocolTest, ShowJoinQuitSendsMemberEventsToTheServerWindowButKeepsLists) {
    // True takes join, part and quit lines out of the channel and private tabs and shows them in
    // the server window.
    settings().ShowJoinQuit = true;
    Channel("#c", {"ann"});
    Private("ann");
    Receive(":bob!b@h JOIN #c");
    EXPECT_EQ(Last().Window, "irc.test");
    EXPECT_EQ(Members("#c"), (Names{"ann", "bob"}));
    Receive(":bob!b@h PART #c :bye");
    EXPECT_EQ(Last().Window, "irc.test");
    Receive(":ann!a@h QUIT :gone");
    EXPECT_EQ(shown.back().Window, "irc.test");
    EXPECT_EQ(shown.size(), 3u); // the quit once, not per window
    EXPECT_TRUE(Members("#c").empty());
}

TEST_F(ProtocolTest, NickRenamesPrivateTabAndListItemsKeepingMarks) {
    auto& a = Channel("#a", {"@bob", "zed"});
    Channel("#b", {"+bob"});
    Private("bob");
    // Slot 0 holds the voice mark and slot 2 the operator mark, while the entry's text shows only
    // the higher one. The rename has to keep both slots, or a later -o could not fall back to "+".
    a.Item(a.IndexOf("@bob")).Modes[0] = '+'; // op and voice
    Receive(":bob!b@h NICK :alf");
    EXPECT_EQ(Members("#a"), (Names{"@alf", "zed"}));
    EXPECT_EQ(a.Item(0).Modes, (TUserModes{'+', 0, '@'}));
    EXPECT_EQ(Members("#b"), (Names{"+alf"}));
    EXPECT_GE(client().Windows().Find("alf", 1), 1);
    EXPECT_LT(client().Windows().Find("bob", 1), 0);
    std::string text = Tag(SlotNick) + "* bob is now known as alf";
    // One line per tab that knew bob, in tab order, with the private tab already under its new
    // name.
    EXPECT_EQ(shown, (std::vector<Shown>{{"#a", text}, {"#b", text}, {"alf", text}}));
}

TEST_F(ProtocolTest, OwnNickChangeUpdatesNicknameAndConversation) {
    state().AwayNickPending = true;
    // Written "Me" on purpose: the conversation follows the change although its case differs from
    // the nickname "me".
    client().ActiveWindowName = "Me";
    Receive(":me!u@h NICK new");
    EXPECT_EQ(settings().Nickname, "new");
    EXPECT_EQ(client().ActiveWindowName, "new");
    // The own nickname change also ends the wait for a pending away nickname.
    EXPECT_FALSE(state().AwayNickPending);
    EXPECT_EQ(Last().Window, "irc.test"); // a private conversation is no channel window
}

// A sign holds until the next one, so "-ooo" becomes "-o-o-o". Letters with no sign before them
// stay as they are, and a string already signed throughout gains nothing.
TEST(SignModeString, PutsASignBeforeEveryLetter) {
    EXPECT_EQ(SignModeString("+ov"), "+o+v");
    EXPECT_EQ(SignModeString("+o-v"), "+o-v");
    EXPECT_EQ(SignModeString("-ooo"), "-o-o-o");
    EXPECT_EQ(SignModeString("ov"), "ov");
    EXPECT_EQ(SignModeString("+"), "+");
    EXPECT_EQ(SignModeString(""), "");
    EXPECT_EQ(SignModeString("+o+v-h"), "+o+v-h");
}

// The entries in before and after carry their marks. Those in after stand in list order, where the
// mark sorts as part of the text: "+" comes before "@", so "+bob" precedes "@ann".
struct ModeCase {
    const char* line;
    Names before;
    Names after;
};
class ModeLists : public ProtocolTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeLists, ArgumentsPairWithSignsAndLetters) {
    Channel("#t", GetParam().before);
    Receive(GetParam().line);
    EXPECT_EQ(Members("#t"), GetParam().after);
}

// Letters and arguments pair by position. With "+o-v ann bob", o takes ann and v takes bob, each
// under its own sign. With "+io ann" the i takes ann, o is left without an argument, and the list
// does not change. A letter without an argument, as in "+v", changes nothing either.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeLists,
    ::testing::Values(ModeCase{":op!o@h MODE #t +ov ann bob", {"ann", "bob"}, {"+bob", "@ann"}},
                      ModeCase{":op!o@h MODE #t +o-v ann bob", {"ann", "+bob"}, {"@ann", "bob"}},
                      ModeCase{":op!o@h MODE #t +l 10", {"ann"}, {"ann"}},
                      ModeCase{":op!o@h MODE #t +io ann", {"ann"}, {"ann"}},
                      ModeCase{":op!o@h MODE #t -o ann", {"@ann"}, {"ann"}},
                      ModeCase{":op!o@h MODE #t +h ann", {"ann"}, {"%ann"}},
                      // Another server's wording: a colon before the last argument.
                      ModeCase{":op!o@h MODE #t +o :bob", {"bob"}, {"@bob"}},
                      ModeCase{":op!o@h MODE #t :+v bob", {"bob"}, {"+bob"}},
                      // More arguments than letters change nothing past the end.
                      ModeCase{
                          ":op!o@h MODE #t +o ann bob carl", {"ann", "bob", "carl"}, {"@ann", "bob", "carl"}},
                      ModeCase{":op!o@h MODE #t +v", {"ann"}, {"ann"}}));

TEST_F(ProtocolTest, VoiceRemovedFromOperatorKeepsOperatorPrefix) {
    Channel("#t", {"ann"});
    // Both marks go to ann, but the entry shows only "@". Taking op away then uncovers the voice
    // mark, so the result is "+ann" and not "ann".
    Receive(":op!o@h MODE #t +ov ann ann");
    EXPECT_EQ(Members("#t"), (Names{"@ann"}));
    Receive(":op!o@h MODE #t -o ann");
    EXPECT_EQ(Members("#t"), (Names{"+ann"}));
}

TEST_F(ProtocolTest, ModeIsShownInTheTargetTabOrTheConversation) {
    Channel("#t");
    Receive(":op!o@h MODE #t +m");
    EXPECT_EQ(Last(), (Shown{"#t", Tag(SlotMode) + "* op sets mode #t +m"}));
    // A mode set on a user names no channel, so the line goes to the current conversation. Its
    // parameters are shown as received, with the colon before "+i".
    client().ActiveWindowName = "#t";
    Receive(":me MODE me :+i");
    EXPECT_EQ(Last(), (Shown{"#t", Tag(SlotMode) + "* me sets mode me :+i"}));
    EXPECT_EQ(LastPlugin().Command, "MODE");
    EXPECT_EQ(LastPlugin().Target, "me");
}

TEST_F(ProtocolTest, QuitRemovesTheMemberEverywhereAndShowsWhereItWas) {
    Channel("#a", {"@bob", "x"});
    Channel("#b", {"x"});
    Private("bob");
    Receive(":bob!b@h QUIT :Quit: bye");
    // A bare \x03, which ends a colour in IRC text, follows the reason so that a colour opened in
    // it does not run on into the parenthesis. The plugin text below carries it too.
    std::string text = Tag(SlotQuit) + "* bob (h) quits (Quit: bye\x03)";
    // Bob's private tab counts as a place where he was; #b does not, as he was not in its list.
    EXPECT_EQ(shown, (std::vector<Shown>{{"#a", text}, {"bob", text}}));
    EXPECT_EQ(Members("#a"), (Names{"x"}));
    EXPECT_EQ(Members("#b"), (Names{"x"}));
    EXPECT_TRUE(Sound(SndQuit));
    EXPECT_EQ(LastPlugin().Text, "Quit: bye\x03");
}

TEST_F(ProtocolTest, QuitWithEmptyReasonShowsColourCodeInParentheses) {
    Receive(":bob!b@h QUIT :");
    EXPECT_EQ(Last().Text, Tag(SlotQuit) + "* bob (h) quits (\x03)");
}

// An entry matches when it equals the name without regard to case, either whole or with its first
// character left out, whatever that character is. So "anna" matches "nna", and the PART of nna
// below takes anna off the list.
TEST_F(ProtocolTest, MatchingRuleIgnoresTheFirstCharacter) {
    EXPECT_TRUE(UserEntryMatches("anna", "nna"));
    EXPECT_TRUE(UserEntryMatches("@Bob", "bob"));
    EXPECT_TRUE(UserEntryMatches("BOB", "bob"));
    EXPECT_FALSE(UserEntryMatches("bob", "bo"));
    EXPECT_FALSE(UserEntryMatches("", "x"));
    Channel("#c", {"anna", "zz"});
    Receive(":nna!n@h PART #c");
    EXPECT_EQ(Members("#c"), (Names{"zz"}));
}

TEST_F(ProtocolTest, PartWordingsForEveryServerForm) {
    Channel("#c", {"a", "b", "d"});
    Receive(":a!u@h PART #c :see you");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotPart) + "* a (h) parts channel #c (see you\x03)"}));
    Receive(":b!u@h PART #c");
    // With no reason the parentheses stay empty, without the \x03 that follows a given one.
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotPart) + "* b (h) parts channel #c ()"}));
    // Some servers put a colon before the channel; it must still be read as the channel and not as
    // a reason.
    Receive(":d!u@h PART :#c");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotPart) + "* d (h) parts channel #c ()"}));
    EXPECT_TRUE(Members("#c").empty());
    EXPECT_EQ(LastPlugin().Target, "#c");
}

TEST_F(ProtocolTest, OwnPartClosesTheTabAndActivatesTheOneBefore) {
    Channel("#a");
    Channel("#b");
    client().Windows().SetActive(2);
    // The tabs are irc.test 0, #a 1 and #b 2. "#B" finds #b without regard to case, closing index
    // 2 activates index 1, and the part line falls to the server window because its tab is gone.
    Receive(":me!u@h PART #B :bye");
    EXPECT_LT(client().Windows().Find("#b"), 0);
    EXPECT_EQ(client().Windows().ActiveIndex(), 1);
    EXPECT_EQ(client().ActiveWindowName, "#a");
    EXPECT_EQ(client().Windows().At(1).TabImage, 2);
    EXPECT_EQ(Last().Window, "irc.test");
}

TEST_F(ProtocolTest, OwnPartNeverClosesTheServerWindow) {
    settings().Servers = {"#srv:6667"};
    // The server window now bears a channel-like name, so a search for "#srv" could find index 0.
    // That window must survive even then.
    client().Windows().SetCaption(0, "#srv");
    Receive(":me!u@h PART #srv");
    EXPECT_EQ(client().Windows().Count(), 1);
}

struct KickCase {
    const char* line;
    const char* text;
};
class KickWording : public ProtocolTest, public ::testing::WithParamInterface<KickCase> {};
TEST_P(KickWording, ShowsReasonPartOnlyWhenGiven) {
    Channel("#c", {"bob"});
    Receive(GetParam().line);
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotKick) + GetParam().text}));
    EXPECT_TRUE(Members("#c").empty());
}
// An empty reason after the colon counts as none and drops the parentheses, unlike QUIT, which
// keeps them around the \x03.
INSTANTIATE_TEST_SUITE_P(
    Kicks, KickWording,
    ::testing::Values(KickCase{":op!o@h KICK #c bob :flood", "* op kicks bob from channel #c (flood\x03)"},
                      KickCase{":op!o@h KICK #c bob", "* op kicks bob from channel #c"},
                      KickCase{":op!o@h KICK #c bob :", "* op kicks bob from channel #c"}));

TEST_F(ProtocolTest, OwnKickWithRejoinClosesTabAndJoinsWithoutKey) {
    settings().Rejoin = true;
    // The saved entry holds a key after the channel name, yet the JOIN expected below carries the
    // channel alone.
    settings().Channels = {"#c secret"};
    Channel("#c", {"me", "op"});
    Receive(":op!o@h KICK #c me :out");
    EXPECT_LT(client().Windows().Find("#c"), 0);
    EXPECT_EQ(t.Sent, std::vector<std::string>{"JOIN #c"});
    // The tab is closed before the line is shown, so the line lands in the server window.
    EXPECT_EQ(Last(), (Shown{"irc.test", Tag(SlotKick) + "* op kicks me from channel #c (out\x03)"}));
}

TEST_F(ProtocolTest, OwnKickWithoutTabClosesNothingAndSendsNoJoin) {
    // Rejoin is on, so the missing JOIN is due only to there being no tab for the channel.
    settings().Rejoin = true;
    Receive(":op!o@h KICK #none me");
    EXPECT_TRUE(t.Sent.empty());
    // The kick line itself opens a tab for the channel (as any channel line does); nothing closed.
    EXPECT_EQ(Last().Window, "#none");
    EXPECT_EQ(client().Windows().At(0).WindowName, "irc.test");
}

TEST_F(ProtocolTest, TopicAndInviteWordings) {
    Receive(":bob!b@h TOPIC #c :new topic");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotTopic) + "* bob changes #c topic: new topic"}));
    EXPECT_EQ(LastPlugin().Text, "new topic");
    // An invitation is shown in the current conversation; the channel it names is not open and is
    // not joined.
    client().ActiveWindowName = "#here";
    Receive(":bob!b@h INVITE me :#c");
    EXPECT_EQ(Last(), (Shown{"#here", Tag(SlotInvite) + "* bob invites me to join #c"}));
    EXPECT_TRUE(Sound(SndInvite));
    EXPECT_TRUE(t.Sent.empty()); // nothing joined
}

// Every handler with missing parameters shows the raw line and changes nothing else.
struct FewCase {
    const char* line;
    bool raw; // shown raw (no colour tag)
};
class TooFewParameters : public ProtocolTest, public ::testing::WithParamInterface<FewCase> {};
TEST_P(TooFewParameters, GivesADefinedResult) {
    Channel("#c", {"bob"});
    Receive(GetParam().line);
    // For rows with raw false the output is left open; only the list, the tab and the nickname
    // below have to hold.
    if (GetParam().raw) {
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(Last(), (Shown{"irc.test", GetParam().line}));
    }
    EXPECT_EQ(Members("#c"), (Names{"bob"}));
    // No tab is closed (a shown line may open one, as the output pipeline does for any line).
    EXPECT_EQ(client().Windows().Find("#c"), 1);
    // Guards the rows with an empty sender: ":!u@h NICK :x" must not be taken for the own user and
    // rename it to "x".
    EXPECT_EQ(settings().Nickname, "me");
}
// Nothing but blanks after the command means no parameters, and the line is shown raw, trailing
// blanks included. A lone ":" is a parameter that happens to be empty, so it takes the normal path
// with an empty channel or name and must not touch bob in #c.
INSTANTIATE_TEST_SUITE_P(
    Handlers, TooFewParameters,
    ::testing::Values(
        FewCase{":bob!b@h PRIVMSG ", true}, FewCase{":bob!b@h NOTICE ", true},
        FewCase{":bob!b@h JOIN ", true}, FewCase{":bob!b@h NICK ", true}, FewCase{":bob!b@h MODE ", true},
        FewCase{":bob!b@h QUIT ", true}, FewCase{":bob!b@h PART ", true}, FewCase{":bob!b@h KICK ", true},
        FewCase{":bob!b@h TOPIC ", true}, FewCase{":bob!b@h INVITE ", true}, FewCase{"JOIN ", true},
        FewCase{"NICK  ", true},
        // a lone ":"
        FewCase{":bob!b@h PRIVMSG :", false}, FewCase{":bob!b@h NOTICE :", false},
        FewCase{":bob!b@h JOIN :", false}, FewCase{":bob!b@h NICK :", false},
        FewCase{":bob!b@h MODE :", false}, FewCase{":bob!b@h PART :", false},
        FewCase{":bob!b@h KICK :", false}, FewCase{":bob!b@h TOPIC :", false},
        FewCase{":bob!b@h INVITE :", false},
        // no prefix, empty nick
        FewCase{"PRIVMSG #c :hi", false}, FewCase{"NOTICE #c :hi", false}, FewCase{"PART #c", false},
        FewCase{"KICK #c", false}, FewCase{"MODE #c +o", false}, FewCase{"QUIT :x", false},
        FewCase{":!u@h NICK :x", false}, FewCase{":!u@h JOIN #c", false}, FewCase{": MODE #c +x bob", false},
        FewCase{":!@ KICK #c :", false}, FewCase{":x INVITE", false}, FewCase{":x TOPIC #", false}));

} // namespace

namespace {

TEST_F(ProtocolTest, OneCharacterChannelNamesWorkLikeOthers) {
    Receive(":me!u@h JOIN :#");
    ASSERT_NE(List("#"), nullptr);
    // The names reply fills the list, own name included; the "=" before the channel is the channel
    // type and must not be read as its name.
    Receive(":irc.test 353 me = # :@me a");
    Receive(":a!u@h MODE # +v a");
    EXPECT_EQ(Members("#"), (Names{"+a", "@me"}));
    Receive(":a!u@h PART #");
    Receive(":me!u@h PART :#");
    EXPECT_EQ(List("#"), nullptr);
    // Only the server window is left after the own PART, so the short name neither kept its tab
    // nor closed another.
    EXPECT_EQ(client().Windows().Count(), 1);
}

TEST_F(ProtocolTest, JoinWithoutTabsActivatesTheServerWindowOnly) {
    settings().Tabbed = false;
    client().Windows().Create("bob");
    // Makes a window other than the server's active, so the index 0 expected below must come from
    // the JOIN.
    client().Windows().SetActive(1);
    Receive(":me!u@h JOIN :#c");
    EXPECT_EQ(client().Windows().Count(), 2);
    EXPECT_EQ(client().Windows().ActiveIndex(), 0);
    // The line is still addressed to "#c", although no window of that name was created.
    EXPECT_EQ(Last().Window, "#c");
}

} // namespace
