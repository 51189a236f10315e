/*
 * Calls the menu click handlers directly with the fixture's input context and compares the
 * protocol lines collected in tc.Sent. The nickname handlers read the nick from MenuNick and,
 * where the command needs a channel, take it from ActiveWindowName. A handler that runs empties
 * MenuNick, while one refused for want of a channel leaves it for the next choice. The ignore pair
 * changes settings instead of sending and keeps MenuNick, and the tab items work from the active
 * tab's caption.
 */
#include "config/settings.h"
#include "input/menu_commands.h"
#include "input_fixture.h"

namespace {

using Handler = void (*)(const TInputContext&);

struct MenuCase {
    const char* name;
    Handler handler;
    // True where the line names a channel besides the nick. Such a handler must refuse to run
    // while ActiveWindowName is empty.
    bool needsChannel;
    std::string sent; // what reaches the server for N "bob" and C "#c"
};

TEST_F(InputTest, NicknameAndChannelMenuItemsRunTheirLines) {
    // Kept as a separate string because a hex escape takes in every hex digit after it: "\x01"
    // directly followed by the F of FINGER would become the single character 0x1F.
    const std::string soh = "\x01";
    const MenuCase cases[] = {
        {"Whois", WhoisClick, false, "WHOIS bob"},
        {"Whowas", WhowasClick, false, "WHOWAS bob"},
        {"Op", OpClick, true, "MODE #c +o bob"},
        {"Deop", DeopClick, true, "MODE #c -o bob"},
        {"Voice", VoiceClick, true, "MODE #c +v bob"},
        {"Devoice", DevoiceClick, true, "MODE #c -v bob"},
        {"Kick", KickClick, true, "KICK #c bob"},
        {"Ban", BanClick, true, "MODE #c +b bob"},
        {"Finger", CtcpFingerClick, false, "PRIVMSG bob :" + soh + "FINGER" + soh},
        {"Ping", CtcpPingClick, false, "PRIVMSG bob :" + soh + "PING 123456789" + soh},
        {"Time", CtcpTimeClick, false, "PRIVMSG bob :" + soh + "TIME" + soh},
        {"Version", CtcpVersionClick, false, "PRIVMSG bob :" + soh + "VERSION" + soh},
        {"ClientInfo", CtcpClientInfoClick, false, "PRIVMSG bob :" + soh + "CLIENTINFO" + soh},
        {"Sound", CtcpSoundClick, false, "PRIVMSG bob :" + soh + "SOUND" + soh},
        {"ChannelJoin", ChannelJoinClick, false, "JOIN bob"},
        {"ChannelPart", ChannelPartClick, false, "PART bob"},
        {"ChannelNames", ChannelNamesClick, false, "NAMES bob"},
        {"ChannelMode", ChannelModeClick, false, "MODE bob"},
        {"ChannelTopic", ChannelTopicClick, false, "TOPIC bob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tc.Sent.clear();
        // Some content is needed here, so that the empty input line at the end of the round shows
        // that the handler cleared it.
        tc.host.InputLine = "typed";
        // For items that need no channel, "#c" is active, so the empty nick is the one thing
        // missing in the first call.
        Client().ActiveWindowName = c.needsChannel ? "" : "#c";
        Client().MenuNick = "";
        c.handler(Context());
        EXPECT_TRUE(tc.Sent.empty()) << "without N";
        if (c.needsChannel) {
            // Now the nick is there but the channel is not. The refused handler must leave
            // MenuNick alone, or the choice would be lost.
            Client().MenuNick = "bob";
            c.handler(Context());
            EXPECT_TRUE(tc.Sent.empty()) << "without C";
            EXPECT_EQ(Client().MenuNick, "bob");
        }
        Client().ActiveWindowName = "#c";
        Client().MenuNick = "bob";
        c.handler(Context());
        // Compares the whole list, so an additional line fails as well as a wrong one.
        EXPECT_EQ(tc.Sent, std::vector<std::string>{c.sent});
        EXPECT_EQ(Client().MenuNick, "");
        EXPECT_EQ(tc.host.InputLine, "");
    }
}

TEST_F(InputTest, BanKickRunsBanThenKick) {
    Client().MenuNick = "bob";
    Client().ActiveWindowName = "#c";
    BanKickClick(Context());
    // The order matters: after a kick without a ban in place, bob could join again before the ban
    // arrives.
    EXPECT_EQ(tc.Sent, (std::vector<std::string>{"MODE #c +b bob", "KICK #c bob"}));
    EXPECT_EQ(Client().MenuNick, "");
}

TEST_F(InputTest, MenuItemsSendNothingWhileDisconnectedButStillUseTheName) {
    // Being disconnected differs from a missing channel: the line is dropped, yet the handler
    // counts as run and MenuNick is emptied.
    Client().State().Connected = false;
    Client().MenuNick = "bob";
    Client().ActiveWindowName = "#c";
    OpClick(Context());
    EXPECT_TRUE(tc.Sent.empty());
    EXPECT_EQ(Client().MenuNick, "");
}

TEST_F(InputTest, BanByAddressAsksWhoisAndKeepsThePendingBan) {
    auto& st = Client().State();
    // Each field starts with a value other than the expected one, BanAndKick with true, so a field
    // that the handler forgets to overwrite shows up.
    st.PendingBan = {"#old", "old", true};
    Client().MenuNick = "bob";
    Client().ActiveWindowName = "#c";
    BanAddressClick(Context());
    EXPECT_TRUE(st.BanByAddressPending);
    EXPECT_EQ(st.PendingBan.BanChannel, "#c");
    EXPECT_EQ(st.PendingBan.BanNick, "bob");
    EXPECT_FALSE(st.PendingBan.BanAndKick);
    EXPECT_EQ(tc.Sent, std::vector<std::string>{"WHOIS bob"});
    EXPECT_EQ(Client().MenuNick, "");

    // A second choice replaces it; the direct write does not depend on Connected.
    st.Connected = false;
    Client().MenuNick = "carol";
    BanKickAddressClick(Context());
    EXPECT_EQ(st.PendingBan.BanNick, "carol");
    EXPECT_TRUE(st.PendingBan.BanAndKick);
    EXPECT_EQ(tc.Sent.back(), "WHOIS carol");

    // Nothing without C.
    tc.Sent.clear();
    // Without a channel the handler stops before it touches anything: the pending ban for carol
    // stays and MenuNick keeps "dave".
    Client().MenuNick = "dave";
    Client().ActiveWindowName = "";
    BanKickAddressClick(Context());
    EXPECT_TRUE(tc.Sent.empty());
    EXPECT_EQ(st.PendingBan.BanNick, "carol");
    EXPECT_EQ(Client().MenuNick, "dave");
}

TEST_F(InputTest, QueryOpensTheWindowAndSendsNothing) {
    // The leading "+" is a channel status mark, not part of the nick, so the window must open as
    // "bob".
    Client().MenuNick = "+bob";
    QueryClick(Context());
    EXPECT_EQ(Client().ActiveWindowName, "bob");
    EXPECT_TRUE(tc.Sent.empty());
    EXPECT_EQ(Client().MenuNick, "");
}

TEST_F(InputTest, IgnoreAndUnignoreKeepTheListClean) {
    auto& s = Settings();
    Client().MenuNick = "Bob";
    IgnoreClick(Context());
    EXPECT_EQ(s.Ignore, "Bob");
    Client().MenuNick = "carol";
    IgnoreClick(Context());
    EXPECT_EQ(s.Ignore, "Bob,carol");
    // Matching ignores case, so "BOB" counts as the "Bob" already listed and nothing is added. The
    // first spelling stays.
    Client().MenuNick = "BOB";
    IgnoreClick(Context());
    EXPECT_EQ(s.Ignore, "Bob,carol");
    EXPECT_EQ(s.IgnoreMasks, (std::vector<std::string>{"Bob", "carol"}));
    EXPECT_EQ(Client().MenuNick, "BOB");

    // Removing a name that is not listed still rewrites the text: the empty entry and the blank
    // go, and "a,,b, c" becomes "a,b,c".
    s.Ignore = "a,,b, c";
    // Ignore and IgnoreMasks hold the same list as text and as entries. The test writes the text
    // by hand, so it has to rebuild the entries too.
    s.IgnoreMasks = SplitSettingList(s.Ignore);
    Client().MenuNick = "zed";
    UnignoreClick(Context());
    EXPECT_EQ(s.Ignore, "a,b,c");
    Client().MenuNick = "B";
    UnignoreClick(Context());
    EXPECT_EQ(s.Ignore, "a,c");
    EXPECT_EQ(s.IgnoreMasks, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Client().MenuNick, "B");
    EXPECT_TRUE(tc.Sent.empty());
}

TEST_F(InputTest, TabMenuItemsUseTheActiveTabsCaption) {
    int i = AddWindow("#room");
    Client().Windows().SetActive(i);
    // These items work on the tab, not on a nick, so the value must come through unchanged.
    Client().MenuNick = "keep";
    Handler handlers[] = {NamesClick,  TopicClick, ShowBansClick, InfoClick,
                          LusersClick, MotdClick,  TimeClick};
    for (Handler h : handlers)
        h(Context());
    // Has to come last: it makes "#other" the active name, and the handlers before it are expected
    // to use "#room".
    JoinMenuEntryClick(Context(), "#other");
    EXPECT_EQ(tc.Sent, (std::vector<std::string>{"NAMES #room", "TOPIC #room", "MODE #room +b", "INFO",
                                                 "LUSERS", "MOTD", "TIME", "JOIN #other"}));
    EXPECT_EQ(Client().MenuNick, "keep");
    EXPECT_EQ(Client().ActiveWindowName, "#other");
}

} // namespace
