#include "config/settings.h"
#include "input/menu_commands.h"
#include "input_fixture.h"

namespace {

using Handler = void (*)(TClient&);

struct MenuCase {
    const char* name;
    Handler handler;
    bool needsChannel;
    std::string sent; // what reaches the server for N "bob" and C "#c"
};

TEST_F(InputTest, NicknameAndChannelMenuItemsRunTheirLines) {
    const std::string soh = "\x01";
    const MenuCase cases[] = {
        {"Whois", Whois1Click, false, "WHOIS bob"},
        {"Whowas", Whowas2Click, false, "WHOWAS bob"},
        {"Op", Op2Click, true, "MODE #c +o bob"},
        {"Deop", Deop1Click, true, "MODE #c -o bob"},
        {"Voice", Voice1Click, true, "MODE #c +v bob"},
        {"Devoice", Devoice1Click, true, "MODE #c -v bob"},
        {"Kick", Kick2Click, true, "KICK #c bob"},
        {"Ban", Ban1Click, true, "MODE #c +b bob"},
        {"Finger", Finger2Click, false, "PRIVMSG bob :" + soh + "FINGER" + soh},
        {"Ping", Ping2Click, false, "PRIVMSG bob :" + soh + "PING 123456789" + soh},
        {"Time", ime2Click, false, "PRIVMSG bob :" + soh + "TIME" + soh},
        {"Version", Version2Click, false, "PRIVMSG bob :" + soh + "VERSION" + soh},
        {"ClientInfo", Client1Click, false, "PRIVMSG bob :" + soh + "CLIENTINFO" + soh},
        {"Sound", Sound2Click, false, "PRIVMSG bob :" + soh + "SOUND" + soh},
        {"ChannelJoin", Join2Click, false, "JOIN bob"},
        {"ChannelPart", Part2Click, false, "PART bob"},
        {"ChannelNames", Names2Click, false, "NAMES bob"},
        {"ChannelMode", Mode3Click, false, "MODE bob"},
        {"ChannelTopic", opic3Click, false, "TOPIC bob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tc.Sent.clear();
        tc.host.InputLine = "typed";
        Client().ActiveWindowName = c.needsChannel ? "" : "#c";
        Client().MenuNick = "";
        c.handler(Client());
        EXPECT_TRUE(tc.Sent.empty()) << "without N";
        if (c.needsChannel) {
            Client().MenuNick = "bob";
            c.handler(Client());
            EXPECT_TRUE(tc.Sent.empty()) << "without C";
            EXPECT_EQ(Client().MenuNick, "bob");
        }
        Client().ActiveWindowName = "#c";
        Client().MenuNick = "bob";
        c.handler(Client());
        EXPECT_EQ(tc.Sent, std::vector<std::string>{c.sent});
        EXPECT_EQ(Client().MenuNick, "");
        EXPECT_EQ(tc.host.InputLine, "");
    }
}

TEST_F(InputTest, BanKickRunsBanThenKick) {
    Client().MenuNick = "bob";
    Client().ActiveWindowName = "#c";
    BanKick1Click(Client());
    EXPECT_EQ(tc.Sent, (std::vector<std::string>{"MODE #c +b bob", "KICK #c bob"}));
    EXPECT_EQ(Client().MenuNick, "");
}

TEST_F(InputTest, MenuItemsSendNothingWhileDisconnectedButStillUseTheName) {
    Client().State().Connected = false;
    Client().MenuNick = "bob";
    Client().ActiveWindowName = "#c";
    Op2Click(Client());
    EXPECT_TRUE(tc.Sent.empty());
    EXPECT_EQ(Client().MenuNick, "");
}

TEST_F(InputTest, BanByAddressAsksWhoisAndKeepsThePendingBan) {
    auto& st = Client().State();
    st.PendingBan = {"#old", "old", true};
    Client().MenuNick = "bob";
    Client().ActiveWindowName = "#c";
    Banadderss1Click(Client());
    EXPECT_TRUE(st.BanByAddressPending);
    EXPECT_EQ(st.PendingBan.BanChannel, "#c");
    EXPECT_EQ(st.PendingBan.BanNick, "bob");
    EXPECT_FALSE(st.PendingBan.BanAndKick);
    EXPECT_EQ(tc.Sent, std::vector<std::string>{"WHOIS bob"});
    EXPECT_EQ(Client().MenuNick, "");

    // A second choice replaces it; the direct write does not depend on Connected.
    st.Connected = false;
    Client().MenuNick = "carol";
    BanKickaddress1Click(Client());
    EXPECT_EQ(st.PendingBan.BanNick, "carol");
    EXPECT_TRUE(st.PendingBan.BanAndKick);
    EXPECT_EQ(tc.Sent.back(), "WHOIS carol");

    // Nothing without C.
    tc.Sent.clear();
    Client().MenuNick = "dave";
    Client().ActiveWindowName = "";
    BanKickaddress1Click(Client());
    EXPECT_TRUE(tc.Sent.empty());
    EXPECT_EQ(st.PendingBan.BanNick, "carol");
    EXPECT_EQ(Client().MenuNick, "dave");
}

TEST_F(InputTest, QueryOpensTheWindowAndSendsNothing) {
    Client().MenuNick = "+bob";
    Query1Click(Client());
    EXPECT_EQ(Client().ActiveWindowName, "bob");
    EXPECT_TRUE(tc.Sent.empty());
    EXPECT_EQ(Client().MenuNick, "");
}

TEST_F(InputTest, IgnoreAndUnignoreKeepTheListClean) {
    auto& s = Settings();
    Client().MenuNick = "Bob";
    Ignore1Click(Client());
    EXPECT_EQ(s.Ignore, "Bob");
    Client().MenuNick = "carol";
    Ignore1Click(Client());
    EXPECT_EQ(s.Ignore, "Bob,carol");
    Client().MenuNick = "BOB";
    Ignore1Click(Client());
    EXPECT_EQ(s.Ignore, "Bob,carol");
    EXPECT_EQ(s.IgnoreMasks, (std::vector<std::string>{"Bob", "carol"}));
    EXPECT_EQ(Client().MenuNick, "BOB");

    s.Ignore = "a,,b, c";
    s.IgnoreMasks = SplitSettingList(s.Ignore);
    Client().MenuNick = "zed";
    Unignore1Click(Client());
    EXPECT_EQ(s.Ignore, "a,b,c");
    Client().MenuNick = "B";
    Unignore1Click(Client());
    EXPECT_EQ(s.Ignore, "a,c");
    EXPECT_EQ(s.IgnoreMasks, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Client().MenuNick, "B");
    EXPECT_TRUE(tc.Sent.empty());
}

TEST_F(InputTest, TabMenuItemsUseTheActiveTabsCaption) {
    int i = AddWindow("#room");
    Client().Windows().SetActive(i);
    Client().MenuNick = "keep";
    Handler handlers[] = {Names3Click, opic1Click, ShowBans1Click, Info1Click, Lusers1Click, MessageoftheDay1Click, ime3Click};
    for (Handler h : handlers)
        h(Client());
    JoinMenuEntryClick(Client(), "#other");
    EXPECT_EQ(tc.Sent, (std::vector<std::string>{"NAMES #room", "TOPIC #room", "MODE #room +b", "INFO", "LUSERS", "MOTD",
                                                  "TIME", "JOIN #other"}));
    EXPECT_EQ(Client().MenuNick, "keep");
    EXPECT_EQ(Client().ActiveWindowName, "#other");
}

} // namespace
