// Registration against scripted loopback servers that say what real servers will not on demand:
// a multi-line LS, a long chunked login, each failure reply, silence, no CAP at all, and STS.
#include "connection/connection_fixture.h"
#include "support/inspircd_peer.h"
#include "support/peer_process.h"
#include "support/script_server.h"

#include "protocol/sts_policy.h"

#include <QByteArray>
#include <QDateTime>
#include <gtest/gtest.h>

#include <mutex>

namespace {

// Every line a scripted server read, in order, across its connections.
struct Wire {
    // Guards lines, which the server's script adds to while the test is still polling them.
    std::mutex lock;
    std::vector<std::string> lines;
    void Add(const std::string& l) {
        std::lock_guard<std::mutex> g(lock);
        lines.push_back(l);
    }
    // Returns a copy, so the caller can walk through it without the lock while more lines arrive.
    std::vector<std::string> Get() {
        std::lock_guard<std::mutex> g(lock);
        return lines;
    }
    // Matches whole lines, not parts. It must not take the lock itself: Get does, and a std::mutex
    // cannot be locked twice by one thread.
    bool Has(const std::string& line) {
        auto l = Get();
        return std::find(l.begin(), l.end(), line) != l.end();
    }
};

using Answer = std::function<std::vector<std::string>(const std::string& line)>;

// Reads lines and sends the answer's lines to each, until the client closes.
ScriptServer::Script Irc(Wire& wire, Answer answer) {
    // The wire is held by reference and must outlive the server, which is why the tests declare it
    // first. The answer is copied into the script.
    return [&wire, answer](ScriptConnection& conn) {
        std::string line;
        while (conn.ReadLine(line, 10000)) {
            // Recorded before it is answered, so once a test sees the effect of a reply, the line
            // that caused it is already in the wire.
            wire.Add(line);
            for (const std::string& reply : answer(line))
                conn.Send(reply + "\r\n");
        }
    };
}

// With position 0, rfind tries the start of the line and nowhere else; a line shorter than head
// gives false.
bool Starts(const std::string& line, const std::string& head) {
    return line.rfind(head, 0) == 0;
}

const char* kWelcome = ":irc.test 001 ann :Welcome to the test network";

// A server with SASL: LS over two lines (the last ends in a blank, as InspIRCd's does), tagged
// replies, then `outcome` after the client's last AUTHENTICATE line.
Answer SaslServer(std::vector<std::string> outcome) {
    return [outcome](const std::string& line) -> std::vector<std::string> {
        // Put before replies to check that the client takes the tags off before it looks at the
        // command, even on the ACK that enables them.
        const std::string tag = "@time=2026-12-21T01:02:03.456Z ";
        // USER is the last of the client's three opening lines, so the list arrives once CAP LS
        // and NICK have been read.
        if (Starts(line, "USER "))
            return {":irc.test CAP * LS * :multi-prefix sasl=PLAIN,EXTERNAL message-tags",
                    ":irc.test CAP * LS :server-time draft/other "};
        // "CAP REQ :" is 9 characters long, so the ACK repeats exactly the capabilities that were
        // asked for.
        if (Starts(line, "CAP REQ :"))
            return {tag + ":irc.test CAP ann ACK :" + line.substr(9)};
        // This must be tested before the next condition, which the short mechanism line would also
        // meet.
        if (line == "AUTHENTICATE PLAIN" || line == "AUTHENTICATE EXTERNAL")
            return {tag + "AUTHENTICATE :+"};
        // 13 is the length of "AUTHENTICATE ". A full 400-byte piece means that more follows, so
        // it gets no answer; a shorter one ends the login. For the 544 bytes used below, the first
        // piece of 400 is passed over and the second of 144 brings the outcome. The lone "+" of
        // EXTERNAL is short too and ends it at once.
        if (Starts(line, "AUTHENTICATE ") && line.size() < 13 + 400)
            return outcome;
        // The welcome depends on CAP END, so a client that registers here must have finished its
        // negotiation.
        if (line == "CAP END")
            return {kWelcome};
        return {};
    };
}

// Gives the client two things to do after the welcome. The perform line reaches the server as
// "PRIVMSG bob :after the welcome", which the tests wait for as the sign that registration is
// over.
void SetAutoJoinAndPerform(TSettings& s) {
    s.Channels = {"#room"};
    s.ChannelCount = 1;
    s.HotChannels = {0};
    s.AutoJoin = true;
    s.Perform = {"/MSG bob after the welcome"};
}

// The size is passed on because the login text holds NUL bytes, at which a plain C string would
// end.
std::string B64(const std::string& raw) {
    return QByteArray(raw.data(), static_cast<qsizetype>(raw.size())).toBase64().toStdString();
}

} // namespace

TEST(SaslOnTheWire, ExactLinesForPlainAndExternalThenTheWelcomeActions) {
    const std::string longPass(400, 'p'); // "\0acct\0" + 400 bytes: 544 Base64 bytes, two lines
    // The length 6 covers NUL, four letters and NUL; without it the string would stop at the first
    // NUL and be empty. With the password that makes 406 bytes, or 136 groups of three with the
    // last one padded, and 136 times 4 is 544.
    const std::string plain = B64(std::string("\0acct\0", 6) + longPass);
    struct Case {
        int sasl;
        // The exact lines in sending order. The one CAP REQ gathers what both LS lines offered, in
        // the client's own order and not the server's, with sasl last and without its value. The
        // unknown draft/other is left out.
        std::vector<std::string> expected;
    } cases[] = {
        {1,
         {"CAP LS 302", "NICK ann", "USER ann \"ann@example.org\" \"127.0.0.1\" :Ann Tester",
          "CAP REQ :multi-prefix server-time message-tags sasl", "AUTHENTICATE PLAIN",
          "AUTHENTICATE " + plain.substr(0, 400), "AUTHENTICATE " + plain.substr(400), "CAP END"}},
        {2,
         {"CAP LS 302", "NICK ann", "USER ann \"ann@example.org\" \"127.0.0.1\" :Ann Tester",
          "CAP REQ :multi-prefix server-time message-tags sasl", "AUTHENTICATE EXTERNAL", "AUTHENTICATE +",
          "CAP END"}},
    };
    for (const auto& cs : cases) {
        // A new wire for each mechanism, so the comparison from the first line on sees this
        // connection alone.
        Wire wire;
        ScriptServer server(
            Irc(wire, SaslServer({":irc.test 900 ann ann!a@h acct :You are now logged in as acct",
                                  ":irc.test 903 ann :SASL authentication successful"})));
        NetClient c;
        c.SetServer(server.Address());
        auto& s = c.client.Settings();
        s.Sasl = cs.sasl;
        // The account and password are set for EXTERNAL as well; the expected "AUTHENTICATE +"
        // shows that they are not sent then.
        s.SaslUser = "acct";
        s.SaslPass = longPass;
        SetAutoJoinAndPerform(s);
        c.client.Link().Connect1Click();
        ASSERT_TRUE(WaitFor([&] { return wire.Has("PRIVMSG bob :after the welcome"); })) << cs.sasl;
        auto lines = wire.Get();
        // Must stop the test when lines are missing, since the range built below would otherwise
        // run past the end of the vector.
        ASSERT_GE(lines.size(), cs.expected.size());
        // Only the beginning is compared: the join and the perform line come after the expected
        // ones and are checked separately.
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + cs.expected.size()), cs.expected);
        EXPECT_TRUE(wire.Has("JOIN #room"));
        EXPECT_TRUE(c.Shows("SASL: logged in as acct"));
        EXPECT_TRUE(c.Shows("SASL login succeeded"));
        EXPECT_EQ(c.client.State().SaslAccount, "acct");
        EXPECT_TRUE(CapEnabled(c.client.State(), "server-time"));
        EXPECT_FALSE(CapEnabled(c.client.State(), "draft/other"));
        // Neither the password nor the raw negotiation lines reach the window.
        EXPECT_FALSE(c.Shows(longPass.substr(0, 20)));
        EXPECT_FALSE(c.Shows("AUTHENTICATE"));
        EXPECT_FALSE(c.Shows("CAP * LS"));
    }
}

TEST(SaslOnTheWire, FailureGoesOnOrDisconnectsAsSet) {
    struct Case {
        std::string reply;
        std::string text;
    } cases[] = {
        {":irc.test 904 ann :SASL authentication failed", "did not accept the account or password"},
        {":irc.test 905 ann :SASL message too long", "the login message was too long"},
        {":irc.test 906 ann :SASL authentication aborted", "SASL login aborted"},
        {":irc.test 902 ann :You must use a nick assigned to you", "the account is locked or held"},
    };
    for (const auto& cs : cases) {
        // Every failure reply is tried with both settings, which makes eight connections, each
        // with its own server and client.
        for (bool disconnect : {false, true}) {
            Wire wire;
            // The 908 comes first and must only be reported, not end the login; the reply after it
            // decides what happens.
            ScriptServer server(Irc(
                wire,
                SaslServer({":irc.test 908 ann PLAIN,EXTERNAL :are available SASL mechanisms", cs.reply})));
            NetClient c;
            c.SetServer(server.Address());
            auto& s = c.client.Settings();
            s.Sasl = 1;
            s.SaslPass = "wrong";
            s.SaslFail = disconnect;
            // Turned on so that the missing countdown below means something: without it there
            // would be none in any case.
            s.Reconnect = true;
            SetAutoJoinAndPerform(s);
            c.client.Link().Connect1Click();
            ASSERT_TRUE(c.WaitShows(cs.text)) << cs.reply;
            EXPECT_TRUE(c.Shows("mechanisms PLAIN,EXTERNAL"));
            if (disconnect) {
                // The text can be shown before the connection is down, so the end is waited for
                // separately. Once it is down, the client can send no late CAP END or JOIN.
                ASSERT_TRUE(WaitFor([&] { return !c.client.State().Connected; })) << cs.reply;
                EXPECT_FALSE(wire.Has("CAP END"));
                EXPECT_FALSE(wire.Has("JOIN #room"));
                // A login refused once would be refused again: no reconnect countdown.
                EXPECT_FALSE(c.client.Link().CountdownRunning());
            } else {
                ASSERT_TRUE(WaitFor([&] { return wire.Has("PRIVMSG bob :after the welcome"); })) << cs.reply;
                EXPECT_TRUE(wire.Has("CAP END"));
                EXPECT_TRUE(wire.Has("JOIN #room"));
                EXPECT_TRUE(c.Shows("going on without logging in"));
                EXPECT_EQ(c.client.State().Registration, TRegistration::Registered);
            }
        }
    }
}

// Each server ends the negotiation in its own way: with an error to CAP, with a welcome that comes
// unasked, or not at all until the client gives up. SASL is set in all three, and the client must
// still register, join and perform without it.
TEST(CapOnTheWire, ServersWithoutCapRegisterAsBefore) {
    struct Case {
        const char* name;
        Answer answer;
    } cases[] = {
        {"421",
         [](const std::string& line) -> std::vector<std::string> {
             // The error to CAP and the welcome are separate answers, so the client meets the 421
             // first and the 001 after its USER line.
             if (line == "CAP LS 302")
                 return {":irc.test 421 * CAP :Unknown command"};
             if (Starts(line, "USER "))
                 return {kWelcome};
             return {};
         }},
        {"straight 001",
         [](const std::string& line) -> std::vector<std::string> {
             if (Starts(line, "USER "))
                 return {kWelcome};
             return {};
         }},
        // Holds the registration until CAP END and never answers CAP: the client's limit ends it.
        {"silent",
         [](const std::string& line) -> std::vector<std::string> {
             if (line == "CAP END")
                 return {kWelcome};
             return {};
         }},
    };
    for (const auto& cs : cases) {
        Wire wire;
        ScriptServer server(Irc(wire, cs.answer));
        NetClient c;
        c.SetServer(server.Address());
        SetAutoJoinAndPerform(c.client.Settings());
        c.client.Settings().Sasl = 1;
        c.client.Settings().SaslPass = "pw";
        // Only the silent server is meant to meet the limit; under load a short one would also cut
        // the others short.
        const bool silent = std::string(cs.name) == "silent";
        // Set before connecting, so that it is in place when the wait for the CAP answer begins.
        c.client.Link().CapTimeoutMs = silent ? 300 : 10000;
        c.client.Link().Connect1Click();
        // The join and the perform line may reach the server in two reads.
        ASSERT_TRUE(WaitFor([&] {
            return wire.Has("JOIN #room") && wire.Has("PRIVMSG bob :after the welcome");
        })) << cs.name;
        EXPECT_EQ(c.client.State().Registration, TRegistration::Registered) << cs.name;
        // Without a CAP answer there is no sasl to enable, so the login is left out although it is
        // set, and registration does not fail for it.
        EXPECT_FALSE(wire.Has("AUTHENTICATE PLAIN")) << cs.name;
        // CAP END is the client's way out when its limit passes. A 421 or a welcome ends the
        // negotiation without it, so only the silent server may receive one.
        EXPECT_EQ(wire.Has("CAP END"), silent) << cs.name;
    }
}

TEST(CapOnTheWire, NewAndDelAfterRegistration) {
    Wire wire;
    // The script keeps no state: each client line calls up the next stage, from LS over REQ and
    // CAP END to NEW, a second REQ, and DEL.
    ScriptServer server(Irc(wire, [](const std::string& line) -> std::vector<std::string> {
        if (Starts(line, "USER "))
            return {":irc.test CAP * LS :cap-notify"};
        if (line == "CAP REQ :cap-notify")
            return {":irc.test CAP ann ACK :cap-notify"};
        // NEW offers a capability the client knows and one it does not. The request must name
        // away-notify alone, because the server acknowledges just that exact line and the wait
        // below would otherwise fail.
        if (line == "CAP END")
            return {kWelcome, ":irc.test CAP ann NEW :away-notify unknown"};
        if (line == "CAP REQ :away-notify")
            return {":irc.test CAP ann ACK :away-notify"};
        // The script can speak only in reply to a line, so the test sends this PING as the cue for
        // DEL.
        if (line == "PING :del")
            return {":irc.test CAP ann DEL :away-notify"};
        return {};
    }));
    NetClient c;
    c.SetServer(server.Address());
    c.client.Link().Connect1Click();
    ASSERT_TRUE(WaitFor([&] { return CapEnabled(c.client.State(), "away-notify"); }));
    EXPECT_TRUE(CapEnabled(c.client.State(), "cap-notify"));
    c.client.Link().WriteLine("PING :del");
    ASSERT_TRUE(WaitFor([&] { return !CapEnabled(c.client.State(), "away-notify"); }));
    EXPECT_TRUE(c.Shows("Capabilities off: away-notify"));
    c.client.Link().Disconnect();
    // Disconnecting clears the capabilities, so a later connection does not start with those of
    // this one.
    EXPECT_TRUE(c.client.State().EnabledCaps.empty());
}

// STS against a TLS peer (InspIRCd with a test CA, offering no STS itself) behind a plain scripted
// server that offers it.
class StsTest : public ::testing::Test {
protected:
    // The order matters: the directory, the CA file and the TLS port are read from the peer after
    // it has started.
    void SetUp() override {
        ASSERT_TRUE(tlsPeer.Start(true, false, false)) << tlsPeer.ServerLog();
        policyFile = QString::fromStdString(tlsPeer.Dir() + "/sts_policies.txt");
        trust = std::make_unique<ScopedEnv>("SSL_CERT_FILE", tlsPeer.CaFile());
    }
    void TearDown() override {
        // Puts the environment back before the peer is stopped, so the test CA does not stay
        // trusted in later tests.
        trust.reset();
        tlsPeer.Stop();
    }
    // The port is copied into the answer, but welcomed is a pointer and must outlive the server
    // that uses it.
    Answer OffersSts(bool* welcomed) {
        int port = tlsPeer.TlsPort();
        return [port, welcomed](const std::string& line) -> std::vector<std::string> {
            if (Starts(line, "USER "))
                return {":irc.test CAP * LS :multi-prefix sts=port=" + std::to_string(port) +
                        ",duration=300"};
            if (Starts(line, "CAP REQ :"))
                return {":irc.test CAP ann ACK :" + line.substr(9)};
            // The flag is set before the welcome is returned, so a client registered by this
            // server implies that it is set.
            if (line == "CAP END") {
                *welcomed = true;
                return {kWelcome};
            }
            return {};
        };
    }

    QString policyFile;
    InspircdPeer tlsPeer;
    // A pointer because the variable can be set only in SetUp, once the CA file is known, and not
    // when the fixture is built.
    std::unique_ptr<ScopedEnv> trust;
};

TEST_F(StsTest, PlainConnectionMovesToTlsAtOnceWithoutStoringAPolicy) {
    Wire wire;
    bool welcomed = false;
    ScriptServer plain(Irc(wire, OffersSts(&welcomed)));
    NetClient c;
    c.SetServer(plain.Address());
    c.client.Link().SetStsPolicyFile(policyFile);
    c.client.Link().Connect1Click();
    // The port is checked before the registration, so that the Registered state waited for next is
    // that of the TLS connection.
    ASSERT_TRUE(WaitFor([&] { return c.client.Link().Connection().Port() == tlsPeer.TlsPort(); }));
    ASSERT_TRUE(WaitFor([&] { return c.client.State().Registration == TRegistration::Registered; }, 10000));
    // This greeting is the TLS peer's; the scripted server's welcome says "the test network", so
    // the text shows which of the two completed the registration.
    EXPECT_TRUE(c.Shows("Welcome to the QuorvelNet IRC Network"));
    EXPECT_TRUE(c.Shows("STS: the server asks for TLS on port " + std::to_string(tlsPeer.TlsPort())));
    EXPECT_FALSE(welcomed);            // the plain connection never finished its registration
    EXPECT_FALSE(wire.Has("CAP END")); // nor asked for anything
    // Dropping the plain connection on purpose must not count as a lost one, which would start the
    // reconnect countdown.
    EXPECT_FALSE(c.client.Link().CountdownRunning());
    // Only a TLS connection's duration stores a policy; this plain offer did not.
    EXPECT_EQ(TStsPolicies(policyFile).Lookup("127.0.0.1", QDateTime::currentSecsSinceEpoch()), 0);
}

TEST_F(StsTest, StoredPolicySurvivesARestartAndUseStsOffIgnoresIt) {
    // What an earlier run learnt from a TLS connection.
    TStsPolicies(policyFile).Store("localhost", tlsPeer.TlsPort(), 300, QDateTime::currentSecsSinceEpoch());
    Wire wire;
    bool welcomed = false;
    ScriptServer plain(Irc(wire, OffersSts(&welcomed)));
    // The run with STS on must come first: wire and welcomed are shared by both runs, and the
    // second one fills them, after which the check for an empty wire could not hold.
    for (bool useSts : {true, false}) {
        NetClient c; // a fresh client: the policy comes from the file
        // The address names the plain port both times. The policy was stored for the host without
        // that port, and still applies to it.
        c.SetServer("localhost:" + std::to_string(plain.Port()));
        c.client.Settings().UseSTS = useSts;
        c.client.Link().SetStsPolicyFile(policyFile);
        c.client.Link().Connect1Click();
        ASSERT_TRUE(
            WaitFor([&] { return c.client.State().Registration == TRegistration::Registered; }, 10000))
            << useSts;
        if (useSts) {
            EXPECT_EQ(c.client.Link().Connection().Port(), tlsPeer.TlsPort());
            EXPECT_TRUE(c.Shows("Welcome to the QuorvelNet IRC Network"));
            EXPECT_TRUE(wire.Get().empty()); // the plain port was never used
        } else {
            // Off: the plain server is used, its offer ignored, and the registration ends there.
            EXPECT_EQ(c.client.Link().Connection().Port(), plain.Port());
            EXPECT_TRUE(welcomed);
            EXPECT_FALSE(c.Shows("STS"));
        }
    }
}

TEST(Sts, FailedTlsUnderAPolicyNeverFallsBackToPlain) {
    std::string dir = MakeTempDir("quorvel-sts-fail");
    const QString policyFile = QString::fromStdString(dir + "/sts_policies.txt");
    // Guards firstBytes, which the server's script writes while the test polls it.
    std::mutex lock;
    std::string firstBytes;
    // A plain server where the policy says TLS: the handshake fails on it.
    ScriptServer plain([&](ScriptConnection& conn) {
        // One byte is enough to tell the two apart: a TLS handshake record starts with 0x16, a
        // plain registration with the C of "CAP LS".
        std::string b = conn.Read(1, 3000);
        {
            std::lock_guard<std::mutex> g(lock);
            firstBytes += b;
        }
        // Text in place of a server hello makes the handshake fail at once instead of waiting. The
        // script then keeps its end open, so it is the client that has to give up.
        conn.Send("this is not TLS\r\n");
        conn.WaitClosed(5000);
    });
    TStsPolicies(policyFile).Store("localhost", plain.Port(), 300, QDateTime::currentSecsSinceEpoch());
    NetClient c;
    // The client is given port 1, or 2 if the server itself has 1, so whatever reaches this server
    // got there through the stored policy and not through the address.
    c.SetServer("localhost:" + std::to_string(plain.Port() == 1 ? 2 : 1));
    c.client.Link().SetStsPolicyFile(policyFile);
    c.client.Link().Connect1Click();
    EXPECT_FALSE(c.client.State().Connected);
    // The script may store its byte a little later than the client fails. Waiting for it also
    // makes the index 0 below valid.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> g(lock);
        return !firstBytes.empty();
    }));
    {
        std::lock_guard<std::mutex> g(lock);
        EXPECT_EQ(firstBytes[0], '\x16'); // a TLS handshake record, never "CAP LS"
    }
    // A second connection would mean another try after the failed handshake.
    EXPECT_EQ(plain.Accepted(), 1);
    RemoveTree(dir);
}
