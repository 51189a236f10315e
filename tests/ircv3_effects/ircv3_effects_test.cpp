// What the IRCv3 capabilities and the 005 tokens change in what is shown and in the user lists.
#include "display/memory_output_view.h"
#include "protocol/idle.h"
#include "protocol/protocol_fixture.h"

#include <QDateTime>

namespace {

using Names = std::vector<std::string>;

// Feeds raw server lines to the client and checks what it shows, what the user lists hold and what
// the connection state remembers. Caps enables capabilities directly in the state instead of
// through a CAP exchange, while the 005 tokens arrive as received lines. Channels, settings and
// capabilities are set up first, since the lines that follow are handled according to them. The
// text comes from shown and Last or from a window's own lines, and Member reaches the details that
// a list entry does not display.
class Ircv3Test : public ProtocolTest {
protected:
    void Caps(std::initializer_list<const char*> caps) {
        for (const char* cap : caps)
            state().EnabledCaps.insert(cap);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing nick
    // falls back to item 0, so the failure is reported without a negative index. The reference
    // points into the list, so ask again after a line that changes the list.
    const TUserItem& Member(const std::string& channel, const std::string& nick) {
        TUserList* list = List(channel);
        EXPECT_NE(list, nullptr);
        int i = list->FindMember(nick);
        EXPECT_GE(i, 0) << nick;
        return list->Item(i < 0 ? 0 : i);
    }
    // Converts to the zone of the machine, as the window shows local time; a fixed text would fail
    // in other zones.
    static std::string LocalTime(int64_t msecs) {
        return QDateTime::fromMSecsSinceEpoch(msecs).toLocalTime().toString("HH:mm:ss").toStdString();
    }
};

TEST_F(Ircv3Test, TaggedPrivmsgShowsAsTheUntaggedOneWithTheServerTime) {
    Caps({"server-time", "message-tags"});
    Channel("#c");
    settings().Timestamp = true;
    settings().TimeMask = "hh:mm:ss";
    settings().SaveLog = true;
    std::vector<std::string> logged;
    client().Output().LogTap = [&](const std::string&, const std::string& line) { logged.push_back(line); };
    const int64_t now = QDateTime(QDate(2026, 12, 21), QTime(1, 2, 3), Qt::UTC).toMSecsSinceEpoch();
    // A fixed clock gives the untagged message a known time, a day away from the tagged one, so
    // the two stamps cannot be confused.
    client().Output().Clock.Now = [now] { return now; };

    Receive(":bob!b@h PRIVMSG #c :hi there");
    // The same message again, with an escaped blank in msgid and a client tag besides the time, so
    // the parser has more than one kind of tag to take off.
    Receive("@time=2026-12-20T10:20:30.456Z;msgid=a\\sb;+draft/x=y :bob!b@h PRIVMSG #c :hi there");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], shown[1]); // the tags reach no text rule

    const int64_t tagged =
        QDateTime(QDate(2026, 12, 20), QTime(10, 20, 30, 456), Qt::UTC).toMSecsSinceEpoch();
    // The last two lines are the untagged and the tagged message. "HH:mm:ss" and a blank make 9
    // characters, so substr(0, 9) is the stamp and substr(9) the text that must be equal.
    auto lines = t.View("#c")->Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 9), LocalTime(now) + " ");
    EXPECT_EQ(lines.back().substr(0, 9), LocalTime(tagged) + " ");
    EXPECT_EQ(lines.back().substr(9), lines[lines.size() - 2].substr(9));
    // The log must use the server's time too, not just the window.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[1].find(LocalTime(tagged) + " "), std::string::npos);
}

TEST_F(Ircv3Test, TimeTagThatIsNoTimeLeavesTheClockTime) {
    Channel("#c");
    settings().Timestamp = true;
    settings().TimeMask = "hh:mm:ss";
    const int64_t now = QDateTime(QDate(2026, 12, 21), QTime(5, 6, 7), Qt::UTC).toMSecsSinceEpoch();
    client().Output().Clock.Now = [now] { return now; };
    // A word, an empty value and a date with month 13 are all refused as times, and the message is
    // still shown.
    for (const char* tag : {"@time=yesterday", "@time=", "@time=2026-13-45T99:99:99Z"}) {
        Receive(std::string(tag) + " :bob!b@h PRIVMSG #c :x");
        EXPECT_EQ(t.View("#c")->LastLine().substr(0, 9), LocalTime(now) + " ") << tag;
    }
}

TEST_F(Ircv3Test, PrefixWithOwnerAndAdminMarks) {
    Channel("#c");
    // Letters and marks pair up by position: q with ~, a with &, o with @, h with %, v with +. The
    // highest rank comes first.
    Receive(":irc.test 005 me PREFIX=(qaohv)~&@%+ CHANTYPES=# :are supported by this server");
    EXPECT_EQ(state().PrefixMarks, "~&@%+");
    Receive(":irc.test 353 me = #c :~owner &admin @op %half +voice plain");
    // The expected names stand in byte order with their marks, not by rank: % and & come before +
    // and @, and ~ comes after the letters.
    EXPECT_EQ(Members("#c"), (Names{"%half", "&admin", "+voice", "@op", "plain", "~owner"}));
    EXPECT_EQ(Member("#c", "owner").Marks, "~");

    // The mark moves with the mode: plain gains ~, and owner, who had nothing else, is left
    // without a mark.
    Receive(":owner!o@h MODE #c +q plain");
    Receive(":owner!o@h MODE #c -q owner");
    EXPECT_EQ(Members("#c"), (Names{"%half", "&admin", "+voice", "@op", "owner", "~plain"}));
    // op holds @ and & at once and the entry shows the higher one. When & is taken away, the @
    // beneath shows again, so both must be remembered.
    Receive(":owner!o@h MODE #c +a op");
    EXPECT_EQ(Member("#c", "op").Text, "&op"); // & ranks above @
    Receive(":owner!o@h MODE #c -a op");
    EXPECT_EQ(Member("#c", "op").Text, "@op");

    // A new nick keeps the marks: plain, made owner above, becomes ~fresh. The part takes the
    // admin out of the list.
    Receive(":plain!p@h NICK :fresh");
    Receive(":admin!a@h PART #c :bye");
    EXPECT_EQ(Members("#c"), (Names{"%half", "+voice", "@op", "owner", "~fresh"}));
}

TEST_F(Ircv3Test, BadPrefixValueKeepsTheMarksThereWere) {
    // The first and last values have two letters for one mark, and the middle one has no brackets.
    // Any of them would leave letters and marks unpaired, so the pair that was there stays whole.
    for (const char* value : {"PREFIX=(qa)~", "PREFIX=qaohv", "PREFIX=(ov)@ "}) {
        Receive(std::string(":irc.test 005 me ") + value + " :are supported");
        EXPECT_EQ(state().PrefixMarks, "@%+") << value;
        EXPECT_EQ(state().PrefixModes, "ohv") << value;
    }
}

TEST_F(Ircv3Test, MultiPrefixAndUserhostInNamesEntries) {
    Channel("#c");
    // The entries carry two marks, one mark, no mark, and marks without any nick, the first three
    // with an address behind the nick.
    Receive(":irc.test 353 me = #c :@+ann!a@ann.host +bob!b@h carl!c@x.y @+");
    // The list shows just the highest mark, so @+ann becomes @ann. The entry of marks alone is
    // kept as it came.
    EXPECT_EQ(Members("#c"), (Names{"+bob", "@+", "@ann", "carl"}));
    // The names line keeps both marks of ann but leaves the addresses out.
    EXPECT_EQ(Last().Text, Tag(SlotCode300) + "* Users on #c: @+ann +bob carl @+ ");
    const TUserItem& ann = Member("#c", "ann");
    // One slot for each mark, lowest rank first: voice is set, half-operator is 0 for unset,
    // operator is set.
    EXPECT_EQ(ann.Modes, (TUserModes{'+', 0, '@'}));
    EXPECT_EQ(ann.Address, "a@ann.host");
    EXPECT_EQ(Member("#c", "carl").Address, "c@x.y");
    // Taking the operator mark shows the voice mark that was there all along.
    Receive(":op!o@h MODE #c -o ann");
    EXPECT_EQ(Member("#c", "ann").Text, "+ann");
}

TEST_F(Ircv3Test, AwayNotifyMarksAndUnmarksTheMemberInEveryChannel) {
    Caps({"away-notify"});
    Channel("#a", {"@bob", "carl"});
    // Each channel has its own entry for bob, so one AWAY line has to reach both.
    Channel("#b", {"bob"});
    Receive(":bob!b@h AWAY :gone fishing");
    EXPECT_TRUE(Member("#a", "bob").Away);
    EXPECT_TRUE(Member("#b", "bob").Away);
    EXPECT_FALSE(Member("#a", "carl").Away);
    // The change goes into the lists without a line of text.
    EXPECT_TRUE(shown.empty());
    // An AWAY without a text means that the user is back.
    Receive(":bob!b@h AWAY");
    EXPECT_FALSE(Member("#a", "bob").Away);
    EXPECT_FALSE(Member("#b", "bob").Away);
    Receive(":nobody!n@h AWAY :x"); // not a member anywhere: nothing changes, nothing is shown
    EXPECT_TRUE(shown.empty());
}

TEST_F(Ircv3Test, ChghostAccountAndExtendedJoinKeepTheDetails) {
    Caps({"extended-join", "account-notify", "chghost"});
    Channel("#c");
    // The account and the real name follow the channel in an extended join. The shown line stays
    // that of a normal join, while the account and address go into the entry.
    Receive(":bob!b@old.host JOIN #c bobacct :Bob the Builder");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotJoin) + "* bob (old.host) joins #c"}));
    EXPECT_EQ(Members("#c"), (Names{"bob"}));
    EXPECT_EQ(Member("#c", "bob").Account, "bobacct");
    EXPECT_EQ(Member("#c", "bob").Address, "b@old.host");
    // A * means not logged in, and it is stored as an empty account, not as the star itself.
    // ACCOUNT below follows the same rule.
    Receive(":ann!a@h JOIN #c * :Ann");
    EXPECT_EQ(Member("#c", "ann").Account, "");

    // Both halves of the address are replaced, user and host, while the nick stays the key to the
    // entry.
    Receive(":bob!b@old.host CHGHOST bobby new.host");
    EXPECT_EQ(Member("#c", "bob").Address, "bobby@new.host");
    Receive(":bob!b@new.host ACCOUNT *");
    EXPECT_EQ(Member("#c", "bob").Account, "");
    Receive(":ann!a@h ACCOUNT annacct");
    EXPECT_EQ(Member("#c", "ann").Account, "annacct");
    Receive(":ann!a@h CHGHOST onlyuser"); // too few parameters: nothing changes
    EXPECT_EQ(Member("#c", "ann").Address, "a@h");
}

TEST_F(Ircv3Test, InviteNotifyIsShownInTheChannel) {
    Caps({"invite-notify"});
    Channel("#c");
    // Sets where an invitation goes when its channel has no tab: #c is open and gets its own line,
    // #elsewhere is not and falls to this window.
    client().ActiveWindowName = "irc.test";
    Receive(":op!o@h INVITE bob #c");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotInvite) + "* op invites bob to join #c"}));
    Receive(":op!o@h INVITE me #elsewhere");
    EXPECT_EQ(Last(), (Shown{"irc.test", Tag(SlotInvite) + "* op invites me to join #elsewhere"}));
}

TEST_F(Ircv3Test, ChantypesDecideWhatAChannelIs) {
    // The + is a channel prefix here although it is also the voice mark, so +plus must be read as
    // a channel name and not as a voiced nick.
    Receive(":irc.test 005 me CHANTYPES=#+ :are supported");
    Receive(":me!u@h JOIN +plus");
    ASSERT_NE(List("+plus"), nullptr);
    Receive(":bob!b@h JOIN +plus");
    EXPECT_EQ(Members("+plus"), (Names{"bob"}));
    Receive(":bob!b@h PRIVMSG +plus :hello");
    EXPECT_EQ(Last().Window, "+plus");
    // "&" is no channel on this server: a message to it is a private one from bob.
    Receive(":bob!b@h PRIVMSG &amp :hi");
    EXPECT_EQ(Last().Window, "bob");
    // A new connection forgets it.
    state().Registration = TRegistration::Registering;
    Receive(":irc.other 001 me :Welcome");
    // The welcome of a new registration puts back the default "#&", so + no longer starts a
    // channel.
    EXPECT_EQ(state().ChanTypes, "#&");
    EXPECT_FALSE(client().Windows().IsChannel("+x"));
}

TEST_F(Ircv3Test, NetworkNameInTheTitleAndOnTheServerTab) {
    // Puts the client back before its welcome, so that the 001 below is taken as the start of a
    // new connection.
    state().Registration = TRegistration::Registering;
    Receive(":irc.test 001 me :Welcome");
    client().ActiveWindowName = "irc.test";
    // Taken before the 005, to show that the network name was not in the title already.
    const std::string before = client().Link().Idle().WindowTitle();
    // The client gets \x20 as four characters and turns them into a blank; a real blank would end
    // the token.
    Receive(":irc.test 005 me NETWORK=Example\\x20Net CASEMAPPING=ascii :are supported");
    EXPECT_EQ(state().Network, "Example Net");
    EXPECT_EQ(state().CaseMapping, "ascii");
    EXPECT_EQ(client().Windows().At(0).Label, "Example Net");
    EXPECT_EQ(client().Windows().At(0).WindowName, "irc.test"); // lines still find the tab by name
    const std::string title = client().Link().Idle().WindowTitle();
    EXPECT_NE(title.find("Example Net"), std::string::npos) << title;
    EXPECT_EQ(before.find("Example Net"), std::string::npos);

    // A second welcome must clear what the first server said: the network name and the label go,
    // and the case mapping returns to rfc1459.
    state().Registration = TRegistration::Registering;
    Receive(":irc.test 001 me :Welcome");
    EXPECT_EQ(state().Network, "");
    EXPECT_EQ(state().CaseMapping, "rfc1459");
    EXPECT_EQ(client().Windows().At(0).Label, "");
}

TEST_F(Ircv3Test, Utf8OnlySendsUtf8WhateverTheEncodingAndSaysSoOnce) {
    settings().Encoding = 1; // CP866 on the wire
    Channel("#c");
    const std::string pri = "\xD0\x9F\xD1\x80\xD0\xB8"; // Cyrillic "Pri", UTF-8 as inside
    client().Output().SendLine(*t.View("#c"), "PRIVMSG #c :" + pri);
    ASSERT_FALSE(t.Sent.empty());
    // Shows that the encoding really changes the bytes at first, so the equality further down is
    // the work of UTF8ONLY.
    EXPECT_NE(t.Sent.back(), "PRIVMSG #c :\xD0\x9F\xD1\x80\xD0\xB8");

    Receive(":irc.test 005 me UTF8ONLY :are supported");
    // The token comes twice because a server may send several 005 lines; the note must still
    // appear once.
    Receive(":irc.test 005 me UTF8ONLY NETWORK=x :are supported");
    int notes = 0;
    for (const auto& s : t.ServerView()->Lines())
        notes += s.find("UTF-8 only") != std::string::npos;
    EXPECT_EQ(notes, 1);
    // The Encoding setting is still 1; the server's token overrides it.
    client().Output().SendLine(*t.View("#c"), "PRIVMSG #c :" + pri);
    EXPECT_EQ(t.Sent.back(), "PRIVMSG #c :\xD0\x9F\xD1\x80\xD0\xB8");
    // What comes in is read as UTF-8 too.
    Receive(":bob!b@h PRIVMSG #c :\xD0\x9F\xD1\x80\xD0\xB8");
    EXPECT_NE(Last().Text.find(pri), std::string::npos);
}

TEST_F(Ircv3Test, NetsplitBatchIsOneLinePerChannelAndOtherBatchesKeepTheirOrder) {
    Caps({"batch"});
    Channel("#a", {"ann", "bob", "carl"});
    Channel("#b", {"bob"});
    // Opens batch s1 with its type and the two server names, which reappear in the summary. Lines
    // tagged batch=s1 belong to it until the line with -s1.
    Receive(":irc.test BATCH +s1 netsplit hub.net leaf.net");
    Receive("@batch=s1 :ann!a@h QUIT :hub.net leaf.net");
    Receive("@batch=s1 :bob!b@h QUIT :hub.net leaf.net");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Members("#a"), (Names{"carl"})); // the lists follow at once
    Receive(":irc.test BATCH -s1");
    // Closing the batch gives one line for each channel that lost someone, with the nicks in the
    // order they quit. bob was in both channels and is named in both; carl stayed.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (Shown{"#a", Tag(SlotQuit) + "* Netsplit (hub.net leaf.net): ann, bob"}));
    EXPECT_EQ(shown[1], (Shown{"#b", Tag(SlotQuit) + "* Netsplit (hub.net leaf.net): bob"}));

    shown.clear();
    Receive(":irc.test BATCH +h1 chathistory #a");
    Receive("@batch=h1 :carl!c@h PRIVMSG #a :one");
    Receive("@batch=h1 :carl!c@h PRIVMSG #a :two");
    // Sent while h1 is still open. If the history lines were held until the close, this one would
    // be shown first, so the order below proves that they are shown as they come.
    Receive("@batch=zz :carl!c@h PRIVMSG #a :three"); // a batch never opened: shown as usual
    Receive(":irc.test BATCH -h1");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].Text.find("one"), std::string::npos);
    EXPECT_NE(shown[1].Text.find("two"), std::string::npos);
    EXPECT_NE(shown[2].Text.find("three"), std::string::npos);
    // Closing took s1 and h1 out, and the unknown reference zz left no entry behind.
    EXPECT_TRUE(client().Dispatcher().Batches.empty());
}

TEST_F(Ircv3Test, NetjoinBatchIsOneLine) {
    // No capability is enabled here, and the batch is followed all the same.
    Channel("#a");
    Receive(":irc.test BATCH +j1 netjoin hub.net leaf.net");
    Receive("@batch=j1 :ann!a@h JOIN #a");
    Receive("@batch=j1 :bob!b@h JOIN #a");
    Receive(":irc.test BATCH -j1");
    // Both joins go into the list one by one; just their lines are gathered into a single one.
    EXPECT_EQ(Members("#a"), (Names{"ann", "bob"}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (Shown{"#a", Tag(SlotJoin) + "* Netjoin (hub.net leaf.net): ann, bob"}));
}

TEST_F(Ircv3Test, OpenBatchesAreBounded) {
    // A thousand batches with different references are opened and none is closed, so without a
    // limit each would leave an entry.
    for (int i = 0; i < 1000; ++i)
        Receive(":irc.test BATCH +r" + std::to_string(i) + " netsplit a b");
    // At most 64 may be kept, so a server that does not close its batches cannot make the table
    // grow on.
    EXPECT_LE(client().Dispatcher().Batches.size(), 64u);
}

} // namespace
