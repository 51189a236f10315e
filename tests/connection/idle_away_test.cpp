// The idle step, the keep-alive ping and away: what is sent and shown, over a recording sink.
#include "connection_fixture.h"
#include "protocol/away.h"
#include "protocol/idle.h"
#include "support/script_server.h"
#include "support/test_client.h"

#include <gtest/gtest.h>

namespace {

// Calls the idle step, the away command and the keep-alive ping by hand, then compares the lines
// collected in Sent and the title and status texts held by the host. A test sets host.Idle, in
// milliseconds, before a step, so none waits for real idleness. No server answers over the sink,
// so tests write a confirmed nickname into Settings themselves. AwayClient starts connected, with
// both the nickname change and the AWAY message switched on. One keep-alive test uses a NetClient
// and a script server instead, because there the timer itself must fire.
struct AwayClient : TestClient {
    AwayClient() {
        auto& s = client.Settings();
        s.Nickname = "ann";
        s.EnableAutoaway = true;
        s.AutoawayTime = 10;
        s.ChangeNick = true;
        s.Autoaway = true;
        client.State().Connected = true;
    }
    void Idle() { client.Link().Idle().IdleStep(); }
    void Away() { client.Link().Away().AwayClick(); }
};

} // namespace

TEST(AutoAway, GoesAwayAfterIdleTimeAndReturnsAtInput) {
    AwayClient c;
    // AutoawayTime is in minutes: 10 * 60 * 1000 = 600000 ms. The comparison is strict, so away
    // starts at 600001.
    c.host.Idle = 600000; // exactly 10 minutes: not yet
    c.Idle();
    EXPECT_TRUE(c.Sent.empty());
    c.host.Idle = 600001;
    c.Idle();
    EXPECT_EQ(c.Sent, (std::vector<std::string>{"NICK ann_away", "AWAY :I'm away"}));
    EXPECT_TRUE(c.client.State().AwayActive);
    c.Idle(); // still idle: nothing more
    EXPECT_EQ(c.Sent.size(), 2u);
    // The idle step does not change Settings().Nickname to the away name by itself here; the test
    // plays the server's reply before the return.
    c.client.Settings().Nickname = "ann_away"; // the server confirmed the away nickname
    c.Sent.clear();
    c.host.Idle = 40;
    c.Idle();
    EXPECT_EQ(c.Sent, (std::vector<std::string>{"NICK ann", "AWAY"}));
    EXPECT_FALSE(c.client.State().AwayActive);
    // The idle time noted at away is cleared on return, so the next away starts from a fresh
    // state.
    EXPECT_EQ(c.client.State().IdleAtAway, 0u);
}

TEST(AutoAway, MixedCaseTokenAndSwitches) {
    AwayClient c;
    // The token is matched without regard to case: "zz%NiCk%" with the nickname "ann" gives
    // "zzann".
    c.client.Settings().AutoNick = "zz%NiCk%";
    c.client.Settings().Autoaway = false;
    // 0xFFFFFFFF ms is about 49.7 days. Adding to it in 32 bits would wrap to a small number and
    // the away would be missed.
    c.host.Idle = 0xFFFFFFFFu; // the largest idle time does not overflow the comparison
    c.Idle();
    // ChangeNick and Autoaway act separately: with Autoaway off the nickname still changes, but no
    // AWAY line goes out.
    EXPECT_EQ(c.Sent, (std::vector<std::string>{"NICK zzann"}));

    AwayClient off;
    // EnableAutoaway is the master switch: with it off neither NICK nor AWAY is sent, although
    // ChangeNick and Autoaway are still on.
    off.client.Settings().EnableAutoaway = false;
    off.host.Idle = 0xFFFFFFFFu;
    off.Idle();
    EXPECT_TRUE(off.Sent.empty());

    AwayClient offline;
    offline.client.State().Connected = false;
    offline.host.Idle = 0xFFFFFFFFu;
    offline.Idle();
    EXPECT_TRUE(offline.Sent.empty());
}

TEST(AwayCommand, ManualAwayAndBack) {
    AwayClient c;
    c.host.Idle = 5;
    c.Away();
    EXPECT_EQ(c.Sent, (std::vector<std::string>{"NICK ann_away", "AWAY :I'm away"}));
    EXPECT_TRUE(c.client.State().ManualAway);
    // Set while the away nickname awaits the server's confirmation; until it is cleared, another
    // Away() is ignored.
    EXPECT_TRUE(c.client.State().AwayNickPending);
    // Unconfirmed nickname: the command does nothing.
    c.Away();
    EXPECT_EQ(c.Sent.size(), 2u);
    c.client.State().AwayNickPending = false; // the NICK handler saw the change
    c.client.Settings().Nickname = "ann_away";
    // Input does not end a manual away.
    c.host.Idle = 0;
    // An idle time of 0 would end an automatic away; ManualAway makes the step leave this one
    // alone.
    c.Idle();
    EXPECT_EQ(c.Sent.size(), 2u);
    c.Away();
    EXPECT_EQ(c.Sent, (std::vector<std::string>{"NICK ann_away", "AWAY :I'm away", "NICK ann", "AWAY"}));
    EXPECT_FALSE(c.client.State().AwayActive);
    EXPECT_FALSE(c.client.State().ManualAway);
}

TEST(AwayCommand, DoesNothingDuringAutomaticAwayOrOffline) {
    AwayClient c;
    // 700000 ms is past the 600000 ms limit, so this away is automatic. The command must neither
    // end it nor turn it into a manual one, which is why Sent is emptied before the call.
    c.host.Idle = 700000;
    c.Idle();
    c.Sent.clear();
    c.Away();
    EXPECT_TRUE(c.Sent.empty());
    EXPECT_FALSE(c.client.State().ManualAway);

    AwayClient offline;
    offline.client.State().Connected = false;
    offline.Away();
    EXPECT_TRUE(offline.Sent.empty());
    EXPECT_FALSE(offline.client.State().AwayActive);

    // Empty message and blank away nickname send nothing of their kind.
    AwayClient blank;
    blank.client.Settings().AutoNick = "  ";
    blank.client.Settings().AutoawayMsg = " ";
    blank.Away();
    EXPECT_TRUE(blank.Sent.empty());
    // The away state is entered even when there was nothing to send, and with no NICK sent there
    // is no confirmation to wait for.
    EXPECT_TRUE(blank.client.State().AwayActive);
    EXPECT_FALSE(blank.client.State().AwayNickPending);
}

TEST(IdleStep, WindowTitleForms) {
    TestClient c;
    c.client.Settings().Nickname = "ann";
    c.client.Settings().Servers = {"irc.example.org:6667"};
    c.client.Link().Idle().IdleStep();
    // Without a conversation name the title is the bare program name, even though nickname and
    // server are set.
    EXPECT_EQ(c.host.Title, "Quorvel v3.97");
    int chan = c.client.Windows().Create("#chan");
    // The number in the title is the size of this list, so the 12 names added below appear as
    // "(12)".
    c.client.Windows().At(chan).UserList = std::make_unique<TUserList>();
    for (int i = 0; i < 12; ++i)
        c.client.Windows().At(chan).UserList->Add("u" + std::to_string(i));
    c.client.Windows().SetActive(chan);
    c.client.ActiveWindowName = "#chan";
    c.client.Link().Idle().IdleStep();
    EXPECT_EQ(c.host.Title, "#chan (12) - Quorvel v3.97 [ann@irc.example.org:6667]");
    EXPECT_EQ(c.host.StatusTexts[2], " #chan");
    // The server window is active while the conversation is still the channel: no count.
    c.client.Windows().SetActive(0);
    // ActiveWindowName still says "#chan" but window 0 is active. The title takes its name from
    // the former and adds the count only when the channel's own window is active.
    c.client.Link().Idle().IdleStep();
    EXPECT_EQ(c.host.Title, "#chan - Quorvel v3.97 [ann@irc.example.org:6667]");
}

TEST(IdleStep, UnchangedTitleAndPanelTwoAreNotSetAgain) {
    TestClient c;
    c.client.Settings().Nickname = "ann";
    c.client.Settings().Servers = {"irc.example.org:6667"};
    c.client.Windows().Create("#chan");
    c.client.ActiveWindowName = "#chan";
    c.client.Link().Idle().IdleStep();
    ASSERT_EQ(c.host.Title, "#chan - Quorvel v3.97 [ann@irc.example.org:6667]");
    ASSERT_EQ(c.host.StatusTexts[2], " #chan");
    // Marks that only a new call would overwrite.
    c.host.Title = "untouched";
    c.host.StatusTexts[2] = "untouched";
    c.host.StatusTexts[1] = "panel one";
    c.client.Link().Idle().IdleStep();
    EXPECT_EQ(c.host.Title, "untouched");
    EXPECT_EQ(c.host.StatusTexts[2], "untouched");
    EXPECT_EQ(c.host.StatusTexts[1], " Disconnected") << "other writers share panel 1: it is always set";
    // A new conversation name changes both texts, which shows that the skipped calls above came
    // from equal values and not from a step that had stopped writing.
    c.client.ActiveWindowName = "bob";
    c.client.Link().Idle().IdleStep();
    EXPECT_EQ(c.host.Title, "bob - Quorvel v3.97 [ann@irc.example.org:6667]");
    EXPECT_EQ(c.host.StatusTexts[2], " bob");
}

TEST(IdleStep, StatusPanelAndDeferredFocus) {
    TestClient c;
    c.client.Settings().Servers = {"irc.example.org:6667"};
    auto& st = c.client.State();
    c.client.Link().Idle().IdleStep();
    EXPECT_EQ(c.host.StatusTexts[1], " Disconnected");
    // Panel 1 follows the two flags: neither set gives Disconnected, Connecting alone gives the
    // progress text, Connected alone gives the server entry.
    st.Connecting = true;
    c.client.Link().Idle().IdleStep();
    EXPECT_EQ(c.host.StatusTexts[1], " Connecting...");
    st.Connecting = false;
    st.Connected = true;
    c.client.Link().Idle().IdleStep();
    EXPECT_EQ(c.host.StatusTexts[1], " irc.example.org:6667");
    // The opacity value shown a moment ago stays.
    c.host.StatusTexts[1] = " 80%";
    c.client.Link().Idle().OpacityShownRecently = [] { return true; };
    c.client.Link().Idle().IdleStep();
    EXPECT_EQ(c.host.StatusTexts[1], " 80%");

    int bob = c.client.Windows().Create("bob");
    c.client.PendingFocusIndex = bob;
    // Text in the input line holds the switch back so that typing is not interrupted. The pending
    // index survives this step and is used by the next one, once the line is empty.
    c.host.InputLine = "typing";
    c.client.Link().Idle().IdleStep();
    EXPECT_EQ(c.client.Windows().ActiveIndex(), 0);
    c.host.InputLine.clear();
    c.client.Link().Idle().IdleStep();
    EXPECT_EQ(c.client.Windows().ActiveIndex(), bob);
    EXPECT_EQ(c.client.ActiveWindowName, "bob");
    // Back to 0 after the switch, so the same request is not carried out twice.
    EXPECT_EQ(c.client.PendingFocusIndex, 0);
}

TEST(KeepAlive, PingOnlyWhenEnabledAndConnected) {
    TestClient c;
    c.client.State().Connected = true;
    // Connected but with PingServer not yet set: the ping stays silent by default.
    c.client.Link().KeepAlivePing();
    EXPECT_TRUE(c.Sent.empty());
    c.client.Settings().PingServer = true;
    c.client.Link().KeepAlivePing();
    ASSERT_EQ(c.Sent.size(), 1u);
    EXPECT_EQ(c.Sent[0].substr(0, 6), "PING :");
    // Six characters of "PING :" and a nine-character token, 15 in all.
    EXPECT_EQ(c.Sent[0].size(), 6u + 9);
    c.client.State().Connected = false;
    c.client.Link().KeepAlivePing();
    EXPECT_EQ(c.Sent.size(), 1u);
}

TEST(KeepAlive, TimerRunsWhileConnected) {
    // The lock guards lines, which the server's handler fills while the test reads it. Both are
    // declared before the server so that they are destroyed after it.
    std::mutex lock;
    std::vector<std::string> lines;
    ScriptServer server([&](ScriptConnection& conn) {
        std::string line;
        while (conn.ReadLine(line, 3000)) {
            std::lock_guard<std::mutex> g(lock);
            lines.push_back(line);
        }
    });
    NetClient c;
    c.SetServer(server.Address());
    c.client.Settings().PingServer = true;
    c.client.Settings().PingTime = 1;
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.client.State().Connected);
    // PingTime is in seconds: 1 becomes an interval of 1000 ms.
    EXPECT_EQ(c.client.Link().KeepAliveTimer()->interval(), 1000);
    ASSERT_TRUE(WaitFor(
        [&] {
            std::lock_guard<std::mutex> g(lock);
            // Only the newest line is tested, since registration lines reach the server before the
            // first ping. The rfind call with position 0 is a prefix test.
            return !lines.empty() && lines.back().rfind("PING :", 0) == 0;
        },
        3000));
    c.client.Link().Connect1Click();
    EXPECT_FALSE(c.client.Link().KeepAliveTimer()->isActive());
}

TEST(KeepAlive, OfferQuestionSetsThirtySecondsForAWhile) {
    TestClient c;
    QTimer* timer = c.client.Link().KeepAliveTimer();
    // A known starting interval, so the last check can tell a restored value from the 30000 of the
    // override.
    timer->setInterval(60000);
    c.client.Link().SetKeepAliveOverride(true);
    EXPECT_EQ(timer->interval(), 30000);
    c.client.Link().SetKeepAliveOverride(false);
    EXPECT_EQ(timer->interval(), 60000);
}
