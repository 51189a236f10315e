// Connecting to a real server: ngircd plain and with TLS, directly and through microsocks.
#include "connection_fixture.h"
#include "protocol/reader_thread.h"
#include "support/ngircd_peer.h"
#include "support/peer_process.h"
#include "support/socks_peer.h"

#include <gtest/gtest.h>

namespace {

// Runs the client against live server and proxy processes and checks the window text, the state
// flags and what the host was told. The first Connect1Click connects and returns with the outcome
// already in State, so Connected is checked at once; the server's own lines arrive later through
// the event loop and need WaitShows. A click while connected disconnects. TLS tests choose the
// trusted CA through SSL_CERT_FILE, held by a ScopedEnv that must outlive the connect. The peers
// start first because their ports go into the client's settings.
const char* kWelcome = "Welcome to the Quorvel test server";

// Uses the numeric address, so these tests do not depend on name resolution.
std::string Entry(int port) {
    return "127.0.0.1:" + std::to_string(port);
}

} // namespace

TEST(RealServer, PlainConnectShowsWelcome) {
    NgircdPeer server;
    ASSERT_TRUE(server.Start());
    NetClient c;
    c.SetServer(Entry(server.Port()));
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.client.State().Connected);
    EXPECT_FALSE(c.client.State().Connecting);
    EXPECT_EQ(c.host.StatusTexts[1], " " + Entry(server.Port()));
    EXPECT_EQ(c.host.ConnectCaption, "Disconnect");
    // The hourglass came on while connecting and went off once connected.
    EXPECT_EQ(c.host.BusyCursorChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(c.client.State().CtcpPingCookie.size(), 9u);
    ASSERT_TRUE(c.WaitShows(kWelcome)) << c.ServerText();
    EXPECT_TRUE(c.Shows("Welcome to the Internet Relay Network"));

    // The user's Disconnect: one disconnection line, and no countdown even with Reconnect on.
    c.client.Settings().Reconnect = true;
    // Connected is true here, so this click is a disconnect. Reconnect is on to show that the
    // user's own action suppresses the countdown, not the setting.
    c.client.Link().Connect1Click();
    EXPECT_FALSE(c.client.State().Connected);
    EXPECT_EQ(c.Count("***DISCONNECTED***"), 1);
    EXPECT_EQ(c.host.StatusTexts[1], " Disconnected");
    EXPECT_EQ(c.host.ConnectCaption, "Connect");
    EXPECT_FALSE(c.client.Link().CountdownRunning());
    // The mark of a user's disconnect is cleared once the close has been handled; it does not
    // carry over to the next connection.
    EXPECT_FALSE(c.client.State().UserDisconnect);

    // The next connect works.
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.client.State().Connected);
    // The window keeps its text over a reconnect, so the second welcome brings the count to 2.
    EXPECT_TRUE(WaitFor([&] { return c.Count(kWelcome) == 2; }));
}

TEST(RealServer, ServerPasswordIsSent) {
    NgircdOptions o;
    o.Password = "s3cret";
    NgircdPeer server;
    ASSERT_TRUE(server.Start(o));
    NetClient c;
    c.SetServer(Entry(server.Port()));
    c.client.Settings().Pass = "s3cret";
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.WaitShows(kWelcome)) << c.ServerText();
    // The password never reaches a window.
    EXPECT_FALSE(c.Shows("s3cret"));
}

TEST(RealServer, TlsWithTrustedCa) {
    NgircdOptions o;
    o.Tls = true;
    NgircdPeer server;
    ASSERT_TRUE(server.Start(o)) << server.Log();
    // OpenSSL reads its default CA file from this variable. It is set before the client exists and
    // stays set for both hosts.
    ScopedEnv ca("SSL_CERT_FILE", server.CaFile());
    // A certificate lists names and IP addresses as different kinds of entry, so each form of host
    // takes its own path through the check.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        // The name is checked only where the machine resolves it (a bare root has no /etc/hosts).
        if (std::string(host) == "localhost" && !LocalhostResolves())
            continue;
        NetClient c;
        c.SetServer(std::string(host) + ":" + std::to_string(server.TlsPort()));
        c.client.Settings().UseSSL = true;
        c.client.Link().Connect1Click();
        ASSERT_TRUE(c.client.State().Connected) << host << " " << c.client.Link().Connection().LastError();
        EXPECT_TRUE(c.client.Link().Connection().Channel()->UsesTls());
        EXPECT_TRUE(c.WaitShows(kWelcome)) << c.ServerText();
    }
}

TEST(RealServer, TlsRefusesUnknownCaAndWrongHost) {
    NgircdOptions o;
    o.Tls = true;
    NgircdPeer server;
    ASSERT_TRUE(server.Start(o));
    // Another CA, which did not sign the server's certificate.
    std::string other = MakeTempDir("quorvel-otherca");
    // Only the CA file of this set is used. The server goes on presenting its own certificate,
    // whose issuer is not in that file.
    ASSERT_TRUE(MakeTestCertificates(other, "DNS:localhost,IP:127.0.0.1"));
    {
        // The inner block puts the variable back before the directory is removed, so it never
        // names a deleted file.
        ScopedEnv ca("SSL_CERT_FILE", other + "/ca.pem");
        NetClient c;
        c.SetServer("127.0.0.1:" + std::to_string(server.TlsPort()));
        c.client.Settings().UseSSL = true;
        c.client.Settings().Reconnect = true;
        c.client.Link().Connect1Click();
        EXPECT_FALSE(c.client.State().Connected);
        EXPECT_EQ(c.Count("***DISCONNECTED***"), 1);
        EXPECT_FALSE(c.Shows(kWelcome));
        // A refused certificate is a failed connect: the countdown starts.
        EXPECT_TRUE(c.client.Link().CountdownRunning());
        // Stopped so that no further attempt is made against the same server.
        c.client.Link().CountdownTimer()->stop();
    }
    RemoveTree(other);

    // A certificate for another name, from the trusted CA.
    NgircdOptions wrong;
    wrong.Tls = true;
    wrong.SubjectAltName = "DNS:irc.elsewhere.test";
    NgircdPeer impostor;
    ASSERT_TRUE(impostor.Start(wrong));
    ScopedEnv ca("SSL_CERT_FILE", impostor.CaFile());
    // No resolver check is needed here: a localhost that does not resolve also ends in a failed
    // connect, which is what the loop expects.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        NetClient c;
        c.SetServer(std::string(host) + ":" + std::to_string(impostor.TlsPort()));
        c.client.Settings().UseSSL = true;
        c.client.Link().Connect1Click();
        EXPECT_FALSE(c.client.State().Connected) << host;
        EXPECT_TRUE(c.Shows("***DISCONNECTED***"));
    }
    // Never a fallback to plain text: the plain port refuses TLS, and nothing is sent in clear.
    NetClient c;
    c.SetServer("127.0.0.1:" + std::to_string(impostor.Port()));
    c.client.Settings().UseSSL = true;
    // A plain server may never answer a TLS greeting, so the wait for the handshake is cut to two
    // seconds.
    c.client.Link().ConnectTimeoutMs = 2000;
    c.client.Link().Connect1Click();
    EXPECT_FALSE(c.client.State().Connected);
}

TEST(RealServer, ThroughSocksWithAndWithoutAuthentication) {
    NgircdPeer server;
    ASSERT_TRUE(server.Start());
    {
        SocksPeer proxy;
        ASSERT_TRUE(proxy.Start());
        NetClient c;
        c.SetServer(Entry(server.Port()));
        c.client.Settings().EnableSocks = true;
        // The server entry still names the IRC server; the proxy's address is a separate setting,
        // and the proxy is asked to reach the entry.
        c.client.Settings().SocksHost = proxy.Address();
        c.client.Link().Connect1Click();
        ASSERT_TRUE(c.client.State().Connected);
        EXPECT_FALSE(c.client.State().SocksNegotiating.load());
        EXPECT_TRUE(c.Shows("***SOCKS request succeeded***"));
        // A proxy that asks for no login leaves no authentication line of either kind, passed or
        // error.
        EXPECT_FALSE(c.Shows("authentication"));
        EXPECT_TRUE(c.WaitShows(kWelcome)) << c.ServerText();
    }
    {
        SocksPeer proxy;
        // This proxy serves both clients below, so the password is the only thing that differs
        // between success and failure.
        ASSERT_TRUE(proxy.Start("bob", "pr0xy"));
        NetClient c;
        c.SetServer("127.0.0.1:" + std::to_string(server.Port()));
        c.client.Settings().EnableSocks = true;
        c.client.Settings().SocksHost = proxy.Address();
        c.client.Settings().EnableSocksAuth = true;
        c.client.Settings().SocksUser = "bob";
        c.client.Settings().SocksPass = "pr0xy";
        c.client.Link().Connect1Click();
        ASSERT_TRUE(c.client.State().Connected);
        EXPECT_TRUE(c.Shows("***SOCKS authentication passed***"));
        EXPECT_TRUE(c.WaitShows(kWelcome)) << c.ServerText();
        EXPECT_FALSE(c.Shows("pr0xy"));

        // A wrong password: the error line, the connection stays, nothing is read.
        NetClient bad;
        bad.SetServer(Entry(server.Port()));
        bad.client.Settings().EnableSocks = true;
        bad.client.Settings().SocksHost = proxy.Address();
        bad.client.Settings().EnableSocksAuth = true;
        bad.client.Settings().SocksUser = "bob";
        bad.client.Settings().SocksPass = "wrong";
        bad.client.Link().Connect1Click();
        EXPECT_TRUE(bad.Shows("***SOCKS authentication error***"));
        // Stays true because the exchange never got to its success reply, whereas the clients
        // above see it false or go on to the welcome.
        EXPECT_TRUE(bad.client.State().SocksNegotiating.load());
        // The button is not switched to Disconnect, yet the hourglass has been taken away.
        EXPECT_EQ(bad.host.ConnectCaption, "Connect");
        EXPECT_FALSE(bad.host.BusyCursor);
    }
}

TEST(RealServer, TlsThroughSocks) {
    NgircdOptions o;
    o.Tls = true;
    NgircdPeer server;
    ASSERT_TRUE(server.Start(o));
    SocksPeer proxy;
    ASSERT_TRUE(proxy.Start());
    ScopedEnv ca("SSL_CERT_FILE", server.CaFile());
    NetClient c;
    c.SetServer("127.0.0.1:" + std::to_string(server.TlsPort()));
    c.client.Settings().UseSSL = true;
    c.client.Settings().EnableSocks = true;
    c.client.Settings().SocksHost = proxy.Address();
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.client.State().Connected) << c.client.Link().Connection().LastError();
    // The proxy only carries bytes, so the TLS session is with the IRC server itself and is
    // checked against that server's CA.
    EXPECT_TRUE(c.client.Link().Connection().Channel()->UsesTls());
    EXPECT_TRUE(c.WaitShows(kWelcome)) << c.ServerText();
}

TEST(RealServer, StoppedServerCountsDownAndReconnects) {
    NgircdPeer server;
    ASSERT_TRUE(server.Start());
    NetClient c;
    c.SetServer(Entry(server.Port()));
    c.client.Settings().Reconnect = true;
    c.client.Settings().ReconnectTime = 3;
    // Ticks of 50 ms instead of the normal pace: a ReconnectTime of 3 draws 3, 2, 1 and then 0 on
    // the fourth tick, about 200 ms in all.
    c.client.Link().SetCountdownInterval(50);
    std::vector<int> drawn;
    c.client.Link().CountdownPainter = [&](int n) { drawn.push_back(n); };
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.WaitShows(kWelcome));

    server.Stop();
    // No click this time: the loss is noticed while WaitFor runs the event loop, and because the
    // user did not ask for it the countdown starts.
    ASSERT_TRUE(WaitFor([&] { return !c.client.State().Connected; }, 3000));
    EXPECT_EQ(c.Count("***DISCONNECTED***"), 1);
    EXPECT_TRUE(c.client.Link().CountdownRunning());
    EXPECT_EQ(c.client.State().Registration, TRegistration::Connecting);
    // The server must be back before the count runs out. A failed attempt would add a second
    // disconnection line and start the drawing again at 3.
    ASSERT_TRUE(server.Restart());
    ASSERT_TRUE(WaitFor([&] { return c.client.State().Connected; }, 3000));
    // The 0 is the erase that comes just before the connect, so the list also proves that one
    // countdown was enough.
    EXPECT_EQ(drawn, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_FALSE(c.client.Link().CountdownRunning());
    EXPECT_TRUE(WaitFor([&] { return c.Count(kWelcome) == 2; }));
    // Exactly one disconnection handling for the stopped server.
    EXPECT_EQ(c.Count("***DISCONNECTED***"), 1);
}
