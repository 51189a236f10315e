// The capability negotiation and SASL exchange line by line, without a socket: what the client sends
// for each server line, what it shows, and when it ends the negotiation.
#include "app/client.h"
#include "protocol/capabilities.h"
#include "protocol/irc_line.h"
#include "protocol/sasl.h"
#include "support/fake_host.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

// Holds a TCapNegotiation whose actions only record: lines to send, texts to show, disconnects and
// STS results go into the members below, which tests compare after feeding server lines. The
// actions capture this, so an instance must stay where it was built. The members are declared in
// the order they depend on each other: client is built from host, env from needs and client.
struct Negotiation {
    Negotiation()
        : client(host), env(needs, client.Settings(), client.State(), client.Windows(), client.Language()) {
        client.Settings().Nickname = "ann";
        TCapNegotiation::TActions a;
        a.Send = [this](const std::string& l) { sent.push_back(l); };
        a.Show = [this](const std::string& t) { shown.push_back(t); };
        a.Disconnect = [this] { ++disconnects; };
        a.StsUpgrade = [this](int port) { upgradePort = port; };
        a.StsPolicy = [this](long long d) { policy = d; };
        caps = std::make_unique<TCapNegotiation>(env, a);
    }
    bool Feed(const std::string& line) { return caps->HandleLine(ParseIrcLine(line)); }
    bool Showed(const std::string& part) const {
        for (const auto& s : shown)
            if (s.find(part) != std::string::npos)
                return true;
        return false;
    }

    FakeHost host;
    TClient client;
    IProtocolNeeds needs;
    TProtocolEnv env;
    std::unique_ptr<TCapNegotiation> caps;
    std::vector<std::string> sent, shown;
    int disconnects = 0;
    int upgradePort = 0;
    // Starts at -1 because 0 is a real result, from duration=0; an unchanged value shows that no
    // policy was reported.
    long long policy = -1;
};

// Passing the size keeps the NUL bytes of a PLAIN message from cutting the text short.
std::string B64(const std::string& raw) {
    return QByteArray(raw.data(), static_cast<qsizetype>(raw.size())).toBase64().toStdString();
}

} // namespace

TEST(CapList, ParsesNamesValuesAndStrayBlanks) {
    // Leading, doubled and trailing blanks make no entry, hence three names. Only the first =
    // splits, so sts keeps port=6697 inside its value. The size is checked first because looking
    // up a missing name with [] would add it.
    auto caps = ParseCapList(" multi-prefix  sasl=PLAIN,EXTERNAL sts=port=6697,duration=60 ");
    EXPECT_EQ(caps.size(), 3u);
    EXPECT_EQ(caps["multi-prefix"], "");
    EXPECT_EQ(caps["sasl"], "PLAIN,EXTERNAL");
    EXPECT_EQ(caps["sts"], "port=6697,duration=60");
    EXPECT_TRUE(ParseCapList("").empty());
}

TEST(CapList, AsksOnlyForWhatItUsesInItsOwnOrder) {
    // draft/foo and echo-message are offered but not used, so they are left out. The result keeps
    // the client's order whatever the server's is, and the second argument decides whether sasl is
    // asked for.
    auto offered = ParseCapList("batch draft/foo sasl server-time multi-prefix echo-message cap-notify");
    EXPECT_EQ(WantedCaps(offered, false),
              (std::vector<std::string>{"multi-prefix", "server-time", "cap-notify", "batch"}));
    EXPECT_EQ(WantedCaps(offered, true),
              (std::vector<std::string>{"multi-prefix", "server-time", "cap-notify", "batch", "sasl"}));
    EXPECT_TRUE(WantedCaps(ParseCapList("foo bar"), true).empty());
}

// The base64 text is cut into pieces of 400 characters. 301 bytes become 404 characters, sent as
// 400 and 4; 300 bytes become exactly 400, and because a full piece means that more follows, a
// lone + has to end it. An empty message is just the +.
TEST(Sasl, AuthenticateChunksFollowTheFinalPlusRule) {
    struct Case {
        size_t rawSize;
        std::vector<size_t> pieces; // lengths after "AUTHENTICATE "; 1 is the final "+"
    } cases[] = {
        {0, {1}}, {12, {16}}, {297, {396}}, {300, {400, 1}}, {301, {400, 4}}, {600, {400, 400, 1}},
    };
    for (const auto& cs : cases) {
        std::string raw(cs.rawSize, 'x');
        auto lines = AuthenticateLines(raw);
        ASSERT_EQ(lines.size(), cs.pieces.size()) << cs.rawSize;
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].rfind("AUTHENTICATE ", 0), 0u);
            std::string piece = lines[i].substr(13);
            EXPECT_EQ(piece.size(), cs.pieces[i]) << cs.rawSize << " line " << i;
            // The + carries no data and is left out of the joined text. Base64 comes in groups of
            // four characters, so a payload piece can't be mistaken for it.
            if (piece != "+")
                joined += piece;
        }
        EXPECT_EQ(joined, B64(raw));
    }
}

TEST(Sasl, PlainMessageAndOfferedMechanisms) {
    // The explicit length is 1 + 4 + 1 + 2 = 8; without it the expected string would end at its
    // leading NUL.
    EXPECT_EQ(SaslPlainMessage("", "acct", "pw"), std::string("\0acct\0pw", 8));
    // An empty list, as from sasl without a value, rules no mechanism out, so PLAIN may be tried.
    EXPECT_TRUE(SaslMechanismOffered("", TSaslMechanism::Plain));
    EXPECT_TRUE(SaslMechanismOffered("EXTERNAL,PLAIN", TSaslMechanism::Plain));
    EXPECT_FALSE(SaslMechanismOffered("EXTERNAL,SCRAM-SHA-256", TSaslMechanism::Plain));
    EXPECT_TRUE(SaslMechanismOffered("external", TSaslMechanism::External));
}

TEST(Negotiation, MultiLineLsTaggedAckAndPlainLogin) {
    Negotiation n;
    n.client.Settings().Sasl = 1;
    n.client.Settings().SaslPass = "secret";
    n.caps->Start(false);
    // The * after LS announces another line, so the names are collected first and a single request
    // covers both lines.
    EXPECT_TRUE(n.Feed(":irc.test CAP * LS * :multi-prefix sasl=PLAIN,EXTERNAL account-notify"));
    EXPECT_TRUE(n.sent.empty()); // more to come
    EXPECT_TRUE(n.Feed(":irc.test CAP * LS :server-time chghost "));
    ASSERT_EQ(n.sent,
              (std::vector<std::string>{"CAP REQ :multi-prefix server-time account-notify chghost sasl"}));
    EXPECT_TRUE(n.Feed("@time=2026-12-21T00:00:00.000Z :irc.test CAP ann ACK :multi-prefix server-time "
                       "account-notify chghost sasl"));
    EXPECT_TRUE(CapEnabled(n.client.State(), "server-time"));
    EXPECT_TRUE(CapEnabled(n.client.State(), "sasl"));
    EXPECT_FALSE(CapEnabled(n.client.State(), "batch"));
    EXPECT_EQ(n.sent.back(), "AUTHENTICATE PLAIN");
    EXPECT_TRUE(n.Feed("@time=2026-12-21T00:00:00.000Z AUTHENTICATE :+"));
    // No SaslUser: the account is the nickname.
    EXPECT_EQ(n.sent.back(), "AUTHENTICATE " + B64(std::string("\0ann\0secret", 11)));
    EXPECT_TRUE(n.caps->Pending());
    // 900 fills in SaslAccount; once 903 has come, the negotiation is closed with CAP END.
    EXPECT_TRUE(n.Feed(":irc.test 900 ann ann!a@h ann :You are now logged in as ann"));
    EXPECT_EQ(n.client.State().SaslAccount, "ann");
    EXPECT_TRUE(n.Feed(":irc.test 903 ann :SASL authentication successful"));
    EXPECT_EQ(n.sent.back(), "CAP END");
    EXPECT_FALSE(n.caps->Pending());
    EXPECT_TRUE(n.Showed("SASL: logged in as ann"));
    EXPECT_TRUE(n.Showed("SASL login succeeded"));
    // Other lines are the dispatcher's.
    EXPECT_FALSE(n.Feed(":irc.test 001 ann :Welcome"));
    EXPECT_FALSE(n.Feed(":bob!b@h PRIVMSG ann :CAP LS"));
}

TEST(Negotiation, ExternalSendsTheEmptyResponse) {
    Negotiation n;
    // Sasl 2 selects EXTERNAL, and no password is set for it. The answer to the server's + is a +
    // as well, the form of an empty message.
    n.client.Settings().Sasl = 2;
    n.caps->Start(true);
    n.Feed(":irc.test CAP * LS :sasl=EXTERNAL");
    n.Feed(":irc.test CAP ann ACK :sasl");
    n.Feed("AUTHENTICATE +");
    n.Feed(":irc.test 903 ann :ok");
    EXPECT_EQ(n.sent, (std::vector<std::string>{"CAP REQ :sasl", "AUTHENTICATE EXTERNAL", "AUTHENTICATE +",
                                                "CAP END"}));
}

TEST(Negotiation, EveryFailureEndsOrDisconnectsAsSet) {
    // Each numeric runs with SaslFail off and on. Off, CAP END is sent and the connection goes on
    // without a login; on, Disconnect is called once and the last line sent is not CAP END. The
    // 908 before it lists the mechanisms to show and does not settle the outcome.
    struct Case {
        std::string line;
        std::string text;
    } cases[] = {
        {":s 902 ann :You must use a nick assigned to you", "the account is locked or held"},
        {":s 904 ann :SASL authentication failed", "did not accept the account or password"},
        {":s 905 ann :SASL message too long", "the login message was too long"},
        {":s 906 ann :SASL authentication aborted", "SASL login aborted"},
    };
    for (const auto& cs : cases) {
        for (bool disconnect : {false, true}) {
            Negotiation n;
            n.client.Settings().Sasl = 1;
            n.client.Settings().SaslPass = "pw";
            n.client.Settings().SaslFail = disconnect;
            n.caps->Start(false);
            n.Feed(":s CAP * LS :sasl");
            n.Feed(":s CAP ann ACK :sasl");
            n.Feed("AUTHENTICATE +");
            EXPECT_TRUE(n.Feed(":s 908 ann PLAIN,EXTERNAL :are available SASL mechanisms"));
            EXPECT_TRUE(n.Showed("mechanisms PLAIN,EXTERNAL"));
            EXPECT_TRUE(n.Feed(cs.line));
            EXPECT_TRUE(n.Showed(cs.text)) << cs.line;
            EXPECT_EQ(n.disconnects, disconnect ? 1 : 0) << cs.line;
            EXPECT_EQ(n.sent.back() == "CAP END", !disconnect) << cs.line;
            EXPECT_EQ(n.Showed("going on without logging in"), !disconnect) << cs.line;
            EXPECT_FALSE(n.caps->Pending());
        }
    }
}

TEST(Negotiation, LoginThatCannotStartStillEndsTheNegotiation) {
    // With sasl=EXTERNAL or a missing password, sasl is still requested, and after the ACK comes
    // CAP END in place of AUTHENTICATE. In the last case nothing offered is wanted, so CAP END
    // goes out without a request.
    struct Case {
        std::string ls;
        int sasl;
        std::string pass;
        std::vector<std::string> sent;
        std::string text;
    } cases[] = {
        {"multi-prefix", 1, "pw", {"CAP REQ :multi-prefix", "CAP END"}, "offers no SASL"},
        {"sasl=EXTERNAL", 1, "pw", {"CAP REQ :sasl", "CAP END"}, "does not offer PLAIN"},
        {"sasl", 1, "", {"CAP REQ :sasl", "CAP END"}, "no SASL password"},
        {"foo", 0, "", {"CAP END"}, ""},
    };
    for (const auto& cs : cases) {
        Negotiation n;
        n.client.Settings().Sasl = cs.sasl;
        n.client.Settings().SaslPass = cs.pass;
        n.caps->Start(false);
        n.Feed(":s CAP * LS :" + cs.ls);
        // An ACK is due only if a request went out. Cutting off the 9 characters of "CAP REQ :"
        // leaves the list to confirm.
        if (n.sent.size() == 1 && n.sent[0] != "CAP END")
            n.Feed(":s CAP ann ACK :" + n.sent[0].substr(9));
        EXPECT_EQ(n.sent, cs.sent) << cs.ls;
        if (!cs.text.empty())
            EXPECT_TRUE(n.Showed(cs.text)) << cs.ls;
    }
}

TEST(Negotiation, NakNewDelAndServersWithoutCap) {
    Negotiation n;
    n.caps->Start(false);
    n.Feed(":s CAP * LS :batch chghost");
    n.Feed(":s CAP ann NAK :batch chghost");
    EXPECT_EQ(n.sent.back(), "CAP END");
    EXPECT_TRUE(n.client.State().EnabledCaps.empty());
    // NEW after the end makes a request of its own, for the one name the client uses. That gives
    // three lines in all: the refused request, CAP END and this request.
    n.Feed(":s CAP ann NEW :invite-notify foo");
    EXPECT_EQ(n.sent.back(), "CAP REQ :invite-notify");
    n.Feed(":s CAP ann ACK :invite-notify");
    EXPECT_TRUE(CapEnabled(n.client.State(), "invite-notify"));
    n.Feed(":s CAP ann DEL :invite-notify");
    EXPECT_FALSE(CapEnabled(n.client.State(), "invite-notify"));
    EXPECT_EQ(n.sent.size(), 3u); // no second CAP END

    // Both replies show that the server did not take up CAP. Feed gives false, so the dispatcher
    // still gets the line, yet the negotiation is over and a late TimeOut must not send CAP END.
    for (const char* reply : {":s 421 ann CAP :Unknown command", ":s 001 ann :Welcome"}) {
        Negotiation old;
        old.caps->Start(false);
        EXPECT_FALSE(old.Feed(reply));
        EXPECT_FALSE(old.caps->Pending()) << reply;
        old.caps->TimeOut();
        EXPECT_TRUE(old.sent.empty()) << reply;
    }
    // Start empties what the previous connection enabled.
    n.Feed(":s CAP ann ACK :batch");
    n.caps->Start(false);
    EXPECT_TRUE(n.client.State().EnabledCaps.empty());
}

TEST(Negotiation, TimeOutEndsASilentNegotiationAndAStalledLogin) {
    // With 0 the server never answers at all; with 1 it goes quiet after the ACK, when the login
    // has begun. TimeOut is called directly, so the test does not wait.
    for (int sasl : {0, 1}) {
        Negotiation n;
        n.client.Settings().Sasl = sasl;
        n.client.Settings().SaslPass = "pw";
        n.caps->Start(false);
        if (sasl) {
            n.Feed(":s CAP * LS :sasl");
            n.Feed(":s CAP ann ACK :sasl");
        }
        n.caps->TimeOut();
        EXPECT_EQ(n.sent.back(), "CAP END");
        EXPECT_FALSE(n.caps->Pending());
        if (sasl)
            EXPECT_TRUE(n.Showed("did not answer in time"));
    }
}

TEST(Negotiation, StsUpgradesPlainAndStoresOnlyFromTls) {
    // The port counts only on a plain connection and the duration only under TLS: the first row
    // moves to 6697 and stores nothing, the third stores 300 and stays. duration=0 is passed on as
    // 0. With UseSTS off both are ignored, and 99999 lies above the highest port, 65535.
    struct Case {
        bool tls;
        bool useSts;
        std::string value;
        int upgrade;
        long long policy;
    } cases[] = {
        {false, true, "port=6697,duration=300", 6697, -1},
        {false, true, "duration=300", 0, -1},
        {true, true, "port=6697,duration=300", 0, 300},
        {true, true, "duration=0", 0, 0},
        {false, false, "port=6697", 0, -1},
        {true, false, "duration=300", 0, -1},
        {false, true, "port=99999", 0, -1},
    };
    for (const auto& cs : cases) {
        Negotiation n;
        n.client.Settings().UseSTS = cs.useSts;
        n.caps->Start(cs.tls);
        n.Feed(":s CAP * LS :multi-prefix sts=" + cs.value);
        EXPECT_EQ(n.upgradePort, cs.upgrade) << cs.value;
        EXPECT_EQ(n.policy, cs.policy) << cs.value;
        // Moving to TLS asks for nothing on the plain connection.
        EXPECT_EQ(n.sent.empty(), cs.upgrade != 0) << cs.value;
    }
}
