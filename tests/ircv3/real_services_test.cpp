// SASL against a real network: InspIRCd 3 linked to Atheme, with accounts made through NickServ.
#include "connection/connection_fixture.h"
#include "support/inspircd_peer.h"
#include "support/peer_process.h"

#include "protocol/sts_policy.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Logs the client in to a live server and its services, by password and by certificate, and
// follows an STS upgrade from the plain port to TLS. The password tests share one peer and its
// account, started once for the suite, and SetUp fails each of them if that start failed. The TLS
// tests start a peer of their own because they need other start options. Every test fills in the
// settings before Connect1Click, then polls with WaitFor and reads the result from the client's
// state and the text it shows.
class RealServices : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        peer = new InspircdPeer;
        // The account is registered only once the server has started. The result is kept rather
        // than asserted here, so that SetUp can report it with both logs.
        up = peer->Start() && peer->RegisterAccount("acct1", "right-pass");
    }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(up) << peer->ServerLog() << peer->ServicesLog(); }

    // Static because gtest makes a new fixture object for each test, while the peer and the result
    // of its start must last for the whole suite.
    static InspircdPeer* peer;
    static bool up;
};
InspircdPeer* RealServices::peer = nullptr;
bool RealServices::up = false;

} // namespace

TEST_F(RealServices, PlainLoginWithTheRightPasswordAndFailureWithAWrongOne) {
    struct Case {
        std::string pass;
        bool loggedIn;
    } cases[] = {{"right-pass", true}, {"wrong-pass", false}};
    for (const auto& cs : cases) {
        // A new client for each password, so the account or text left by the good login cannot
        // satisfy the checks of the bad one.
        NetClient c;
        c.SetServer(peer->Address());
        auto& s = c.client.Settings();
        s.Nickname = "ann";
        s.Sasl = 1;
        s.SaslUser = "acct1";
        s.SaslPass = cs.pass;
        s.Channels = {"#quorvel"};
        s.ChannelCount = 1;
        s.HotChannels = {0};
        s.AutoJoin = true;
        c.client.Link().Connect1Click();
        // Connect1Click returns with the connection already up; registration goes on afterwards
        // and has to be waited for.
        ASSERT_TRUE(c.client.State().Connected);
        // Registered and joined in either case: SaslFail 0 goes on without the login. The names
        // reply shows the join (in the channel's tab, or the server's while the tab is not made).
        auto joined = [&] {
            return c.client.Windows().Find("#quorvel", 1) >= 0 || c.Shows("Users on #quorvel");
        };
        ASSERT_TRUE(WaitFor(joined, 15000)) << cs.pass << "\n" << c.ServerText();
        EXPECT_EQ(c.client.State().Registration, TRegistration::Registered);
        // The capability stays enabled after a refused login too: it says what was negotiated,
        // while SaslAccount says whether the login worked.
        EXPECT_TRUE(CapEnabled(c.client.State(), "sasl"));
        EXPECT_TRUE(CapEnabled(c.client.State(), "server-time"));
        EXPECT_TRUE(CapEnabled(c.client.State(), "multi-prefix"));
        if (cs.loggedIn) {
            EXPECT_TRUE(c.Shows("SASL: logged in as acct1")) << c.ServerText();
            EXPECT_TRUE(c.Shows("SASL login succeeded"));
            EXPECT_EQ(c.client.State().SaslAccount, "acct1");
        } else {
            EXPECT_TRUE(c.Shows("did not accept the account or password")) << c.ServerText();
            EXPECT_TRUE(c.Shows("going on without logging in"));
            EXPECT_TRUE(c.client.State().SaslAccount.empty());
        }
        c.client.Link().Disconnect();
    }
}

TEST_F(RealServices, WrongPasswordWithSaslFailDisconnectsBeforeJoining) {
    NetClient c;
    c.SetServer(peer->Address());
    auto& s = c.client.Settings();
    s.Sasl = 1;
    s.SaslUser = "acct1";
    s.SaslPass = "wrong-pass";
    s.SaslFail = true;
    s.Channels = {"#quorvel"};
    s.ChannelCount = 1;
    s.HotChannels = {0};
    s.AutoJoin = true;
    c.client.Link().Connect1Click();
    // State is also not connected when no connection was ever made, so the text check below is
    // what shows that the failed login ended it.
    ASSERT_TRUE(WaitFor([&] { return !c.client.State().Connected; }, 15000)) << c.ServerText();
    EXPECT_TRUE(c.Shows("disconnecting, as set in the options"));
    EXPECT_NE(c.client.State().Registration, TRegistration::Registered);
    // Find gives a negative index for a window that does not exist, so no channel tab was made.
    EXPECT_LT(c.client.Windows().Find("#quorvel", 1), 0);
    EXPECT_FALSE(c.Shows("Users on #quorvel"));
}

TEST(RealServicesTls, ExternalLoginWithTheCertificateOfTheAccount) {
    InspircdPeer peer;
    ASSERT_TRUE(peer.Start(true)) << peer.ServerLog() << peer.ServicesLog();
    std::string fingerprint;
    // Made before the account is touched because its fingerprint is what AddCertificate ties to
    // the account. The account must exist by then as well, hence the order of these three steps.
    ASSERT_TRUE(MakeClientCertificate(peer.Dir(), "Quorvel client acct2", &fingerprint));
    ASSERT_TRUE(peer.RegisterAccount("acct2", "cert-pass"));
    ASSERT_TRUE(peer.AddCertificate("acct2", "cert-pass", fingerprint)) << peer.ServicesLog();
    // OpenSSL reads its CA file from this variable, so it must be set before the client connects.
    // It is declared before the client and so outlives it.
    ScopedEnv trust("SSL_CERT_FILE", peer.CaFile());
    NetClient c;
    c.SetServer("127.0.0.1:" + std::to_string(peer.TlsPort()));
    auto& s = c.client.Settings();
    s.Nickname = "bea";
    s.UseSSL = true;
    s.ClientCert = peer.Dir() + "/client.pem";
    // 2 selects EXTERNAL. No SaslUser or SaslPass is given: the server finds acct2 through the
    // certificate alone.
    s.Sasl = 2;
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.client.State().Connected);
    ASSERT_TRUE(WaitFor([&] { return c.client.State().Registration == TRegistration::Registered; }, 15000))
        << c.ServerText();
    EXPECT_TRUE(c.Shows("SASL: logged in as acct2")) << c.ServerText();
    EXPECT_TRUE(c.Shows("SASL login succeeded"));
    EXPECT_EQ(c.client.State().SaslAccount, "acct2");
}

TEST(RealServicesTls, StsMovesToTlsAndTheTlsConnectionStoresThePolicy) {
    InspircdPeer peer;
    ASSERT_TRUE(peer.Start(true, true)) << peer.ServerLog();
    ScopedEnv trust("SSL_CERT_FILE", peer.CaFile());
    const QString policyFile = QString::fromStdString(peer.Dir() + "/sts_policies.txt");
    for (int run = 0; run < 2; ++run) {
        NetClient c; // the second run is a restart: only the file remembers
        // Both runs are given the plain port, so ending up on the TLS port can only come from STS.
        // The host is a name here, the same one the policy is looked up under below.
        c.SetServer("localhost:" + std::to_string(peer.Port()));
        c.client.Link().SetStsPolicyFile(policyFile);
        c.client.Link().Connect1Click();
        ASSERT_TRUE(
            WaitFor([&] { return c.client.State().Registration == TRegistration::Registered; }, 15000))
            << c.ServerText() << peer.ServerLog();
        EXPECT_EQ(c.client.Link().Connection().Port(), peer.TlsPort()) << run;
        // The first run learns of TLS from the plain port; the second goes there at once.
        EXPECT_EQ(c.Shows("STS: the server asks for TLS"), run == 0) << c.ServerText();
        EXPECT_EQ(c.Shows("is reached with TLS on port " + std::to_string(peer.TlsPort())), true) << run;
        long long now = QDateTime::currentSecsSinceEpoch();
        EXPECT_EQ(TStsPolicies(policyFile).Lookup("localhost", now), peer.TlsPort()) << run;
        // The policy must hold now and be gone 301 seconds later, which proves that an expiry was
        // stored with the port.
        EXPECT_EQ(TStsPolicies(policyFile).Lookup("localhost", now + 301), 0) << run;
        c.client.Link().Disconnect();
    }
}
