// The reconnect countdown: what it draws, when it connects, how the Connect command cancels it.
#include "connection_fixture.h"
#include "support/script_server.h"

#include <gtest/gtest.h>

namespace {

// A port where nothing listens: every attempt is a quick failed connect.
int ClosedPort() {
    ScriptServer gone([](ScriptConnection&) {});
    return gone.Port();
}

struct CountdownClient : NetClient {
    CountdownClient() {
        client.Settings().Reconnect = true;
        client.Link().CountdownPainter = [this](int n) { Drawn.push_back(n); };
        // Ticks are driven by hand; the timer only has to be running.
        client.Link().SetCountdownInterval(1000000);
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            client.Link().CountdownTick();
    }
    std::vector<int> Drawn;
};

} // namespace

TEST(Countdown, FirstNumberIsReconnectTimeAndAttemptFollowsTheLast) {
    CountdownClient c;
    c.SetServer("127.0.0.1:" + std::to_string(ClosedPort()));
    c.client.Settings().ReconnectTime = 21;
    c.client.Link().Connect1Click(); // fails: the countdown starts
    ASSERT_TRUE(c.client.Link().CountdownRunning());
    ASSERT_EQ(c.Count("***DISCONNECTED***"), 1);
    c.Tick(21);
    std::vector<int> expected;
    for (int n = 21; n >= 1; --n)
        expected.push_back(n);
    EXPECT_EQ(c.Drawn, expected);
    EXPECT_EQ(c.Count("***DISCONNECTED***"), 1); // no attempt yet
    c.Tick();                                    // the 22nd second: erase and connect
    EXPECT_EQ(c.Drawn.back(), 0);
    EXPECT_EQ(c.client.State().ReconnectCountdown, 0);
    EXPECT_EQ(c.Count("***DISCONNECTED***"), 2);     // the attempt failed again...
    EXPECT_TRUE(c.client.Link().CountdownRunning()); // ...and counting starts over
}

TEST(Countdown, ConnectCancelsRunningCountThenConnects) {
    ScriptServer server([](ScriptConnection& conn) { conn.WaitClosed(); });
    CountdownClient c;
    c.SetServer(server.Address());
    c.client.Settings().ReconnectTime = 5;
    c.client.Link().CountdownTimer()->start();
    c.Tick(2);
    c.client.Link().Connect1Click(); // cancels, does not connect
    EXPECT_FALSE(c.client.Link().CountdownRunning());
    EXPECT_EQ(c.client.State().ReconnectCountdown, 0);
    EXPECT_EQ(c.Drawn, (std::vector<int>{5, 4, 0}));
    EXPECT_FALSE(c.client.State().Connected);
    Pump(150);
    EXPECT_EQ(server.Accepted(), 0);
    c.client.Link().Connect1Click(); // connects
    EXPECT_TRUE(c.client.State().Connected);
}

TEST(Countdown, ConnectBeforeFirstTickKeepsTimerForNextDisconnection) {
    ScriptServer server([](ScriptConnection& conn) { conn.WaitClosed(); });
    CountdownClient c;
    c.SetServer(server.Address());
    c.client.Settings().ReconnectTime = 2;
    c.client.Link().CountdownTimer()->start();
    c.client.Link().Connect1Click(); // count is 0: connects at once
    ASSERT_TRUE(c.client.State().Connected);
    EXPECT_TRUE(c.client.Link().CountdownRunning());
    c.Tick(5); // the count runs out while connected; then the ticks do nothing
    EXPECT_TRUE(c.client.State().Connected);
    EXPECT_TRUE(WaitFor([&] { return server.Accepted() == 1; }));
    // The server goes: the next tick reconnects without counting down.
    c.client.Link().Disconnect();
    EXPECT_FALSE(c.client.State().Connected);
    size_t drawnBefore = c.Drawn.size();
    c.Tick();
    EXPECT_TRUE(c.client.State().Connected);
    EXPECT_EQ(c.Drawn.size(), drawnBefore + 1); // only the erase
    EXPECT_EQ(c.Drawn.back(), 0);
    EXPECT_TRUE(WaitFor([&] { return server.Accepted() == 2; }));
}

TEST(Countdown, RunsOnItsTimer) {
    CountdownClient c;
    c.SetServer("127.0.0.1:" + std::to_string(ClosedPort()));
    c.client.Settings().ReconnectTime = 3;
    c.client.Link().SetCountdownInterval(10);
    c.client.Link().Connect1Click();
    ASSERT_TRUE(WaitFor([&] { return c.Count("***DISCONNECTED***") == 2; }, 3000));
    ASSERT_GE(c.Drawn.size(), 4u);
    EXPECT_EQ(std::vector<int>(c.Drawn.begin(), c.Drawn.begin() + 4), (std::vector<int>{3, 2, 1, 0}));
    c.client.Link().CountdownTimer()->stop();
}

TEST(Countdown, UserDisconnectNeverCountsDown) {
    ScriptServer server([](ScriptConnection& conn) { conn.WaitClosed(); });
    CountdownClient c;
    c.SetServer(server.Address());
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.client.State().Connected);
    c.client.Link().Connect1Click();
    EXPECT_FALSE(c.client.Link().CountdownRunning());
    // A quit in progress keeps UserDisconnect for the close that follows.
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.client.State().Connected);
    c.client.State().Quitting = true;
    c.client.State().UserDisconnect = true;
    c.client.Link().Disconnect();
    EXPECT_FALSE(c.client.Link().CountdownRunning());
    EXPECT_TRUE(c.client.State().UserDisconnect);
}

TEST(Disconnection, ClosesEveryTabButTheServerWindow) {
    ScriptServer server([](ScriptConnection& conn) { conn.WaitClosed(); });
    NetClient c;
    c.SetServer(server.Address());
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.client.State().Connected);
    c.client.Windows().Create("#one");
    c.client.Windows().Create("bob");
    c.client.Windows().SetActive(2);
    c.client.ActiveWindowName = "bob";
    c.client.State().Registration = TRegistration::Registered;
    c.client.Link().Connect1Click();
    EXPECT_EQ(c.client.Windows().Count(), 1);
    EXPECT_EQ(c.client.ActiveWindowName, "");
    EXPECT_EQ(c.client.State().Registration, TRegistration::Connecting);
    EXPECT_FALSE(c.client.Link().KeepAliveTimer()->isActive());
}
