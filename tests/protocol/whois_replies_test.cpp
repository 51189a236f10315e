// WHOIS, WHOWAS and LUSERS replies as sentences, in the window the request was typed in; the topic
// setter's time in local time.
#include "protocol/connect_failure.h"
#include "protocol/protocol_fixture.h"
#include "protocol/whois_replies.h"

namespace {

// The parameters passed here start after the nickname the server addresses: "me" in the raw lines
// of the tests below is not part of them. An empty result means that no sentence could be made.
TEST(ReplySentences, EachReplyReadsAsASentence) {
    // Built with the client's own formatter, so the expected text follows the time zone and date
    // format of the machine running the test.
    const std::string signon = FormatDateTime(QDateTime::fromSecsSinceEpoch(1797810300));
    struct Case {
        int code;
        std::vector<std::string> params;
        std::string sentence;
    };
    // Some codes come in more than one shape. 317 with a sign-on time has 165 seconds, which is 2
    // * 60 + 45 and reads "2 minutes 45 seconds"; without one the sentence ends after the idle
    // time. 338 with one value before the text gives "actually using", with two it gives the host
    // and then the address in brackets. The trailing space of the 319 channel list is dropped. The
    // 265 row shows its text alone, while the 266 row, whose text lacks the numbers, puts "3, 9"
    // in front.
    for (const Case& c : std::vector<Case>{
             {311, {"bob", "~b", "host.x", "*", "Bob Builder"}, "* bob is ~b@host.x (Bob Builder)"},
             {312, {"bob", "irc.test", "Test server"}, "* bob is on irc.test (Test server)"},
             {313, {"bob", "is an IRC operator"}, "* bob is an IRC operator"},
             {317,
              {"bob", "165", "1797810300", "seconds idle, signon time"},
              "* bob has been idle 2 minutes 45 seconds, signed on " + signon},
             {317, {"bob", "3600", "seconds idle"}, "* bob has been idle 1 hour"},
             {318, {"bob", "End of WHOIS list"}, "* End of WHOIS for bob"},
             {319, {"bob", "@#a +#b #c "}, "* bob is on @#a +#b #c"},
             {330, {"bob", "bobby", "is logged in as"}, "* bob is logged in as bobby"},
             {338, {"bob", "10.0.0.1", "actually using host"}, "* bob is actually using 10.0.0.1"},
             {338, {"bob", "b@h.x", "10.0.0.1", "Actually using host"}, "* bob is actually b@h.x (10.0.0.1)"},
             {671, {"bob", "is using a secure connection"}, "* bob is using a secure connection"},
             {314, {"old", "o", "gone.x", "*", "Old One"}, "* old was o@gone.x (Old One)"},
             {369, {"old", "End of WHOWAS"}, "* End of WHOWAS for old"},
             {406, {"nobody", "There was no such nickname"}, "* There was no such nickname: nobody"},
             {251,
              {"There are 3 users and 0 services on 1 servers"},
              "There are 3 users and 0 services on 1 servers"},
             {252, {"2", "operator(s) online"}, "2 operator(s) online"},
             {253, {"1", "unknown connection(s)"}, "1 unknown connection(s)"},
             {254, {"4", "channels formed"}, "4 channels formed"},
             {255, {"I have 3 clients and 0 servers"}, "I have 3 clients and 0 servers"},
             {265, {"3", "9", "Current local users: 3, Max: 9"}, "Current local users: 3, Max: 9"},
             {266, {"3", "9", "Current global users"}, "3, 9 Current global users"},
         }) {
        auto s = ReplySentence(c.code, c.params);
        // Has to stop the test here, because the next line dereferences the result.
        ASSERT_TRUE(s) << c.code;
        EXPECT_EQ(*s, c.sentence) << c.code;
    }
    // Too few parameters, or a number that is none, keep the server's text.
    EXPECT_FALSE(ReplySentence(311, {"bob", "~b"}));
    // The parameter count is enough for 317, so it is the idle time "soon" that makes this one
    // fail.
    EXPECT_FALSE(ReplySentence(317, {"bob", "soon", "1"}));
    EXPECT_FALSE(ReplySentence(252, {}));
    // 322 has its full set of parameters here; it yields nothing because this code gets no
    // sentence at all.
    EXPECT_FALSE(ReplySentence(322, {"#x", "12", "hi"}));
}

TEST(ReplySentences, IdleTimeInUnits) {
    EXPECT_EQ(IdleText(0), "0 seconds");
    EXPECT_EQ(IdleText(1), "1 second");
    EXPECT_EQ(IdleText(165), "2 minutes 45 seconds");
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit, which also shows that each unit is
    // singular at one.
    EXPECT_EQ(IdleText(90061), "1 day 1 hour 1 minute 1 second");
    // A negative time counts as zero instead of printing a minus sign.
    EXPECT_EQ(IdleText(-5), "0 seconds");
}

// The target window is fixed when the request is written, not when the reply arrives. The steps
// therefore run in this order: make #c active, write WHOIS, switch away, then feed the replies.
TEST_F(ProtocolTest, WhoisRepliesGoToTheWindowTheRequestWasTypedIn) {
    Channel("#c");
    client().Windows().SetActive(client().Windows().Find("#c"));
    // This call ties the replies to #c, so #c must already be the active window.
    ASSERT_TRUE(client().Link().WriteLine("WHOIS bob"));
    client().Windows().SetActive(0); // the user looks elsewhere meanwhile
    Receive(":irc.test 311 me bob ~b host.x * :Bob Builder");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotCode300) + "* bob is ~b@host.x (Bob Builder)"}));
    Receive(":irc.test 317 me bob 165 1797810300 :seconds idle, signon time");
    EXPECT_EQ(Last().Window, "#c");
    EXPECT_EQ(Last().Text, Tag(SlotCode300) + "* bob has been idle 2 minutes 45 seconds, signed on " +
                               FormatDateTime(QDateTime::fromSecsSinceEpoch(1797810300)));
    Receive(":irc.test 318 me bob :End of WHOIS list");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotCode300) + "* End of WHOIS for bob"}));
    // Comes after the 318 that ended the WHOIS and still lands in #c, so the end reply does not
    // clear the remembered window. The colour changes with the code's hundreds: 406 takes
    // SlotCode400 where 311 took SlotCode300.
    Receive(":irc.test 406 me nobody :There was no such nickname");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotCode400) + "* There was no such nickname: nobody"}));

    // The window is gone: the server window.
    client().Windows().Destroy(client().Windows().Find("#c"));
    // No new request was written since #c was destroyed, so this reply falls back to tab 0.
    Receive(":irc.test 312 me bob irc.test :Test server");
    EXPECT_EQ(Last(), (Shown{"irc.test", Tag(SlotCode300) + "* bob is on irc.test (Test server)"}));
}

// #c stays open and active throughout, so only the 001 line can account for the later replies
// moving to the server window.
TEST_F(ProtocolTest, LusersRepliesOfTheWelcomeStayInTheServerWindow) {
    Channel("#c");
    client().Windows().SetActive(client().Windows().Find("#c"));
    // Typed in lower case on purpose of the check: the command is recognised whatever its case
    // here, as the 252 reply going to #c shows.
    ASSERT_TRUE(client().Link().WriteLine("lusers"));
    Receive(":irc.test 252 me 2 :operator(s) online");
    EXPECT_EQ(Last(), (Shown{"#c", Tag(SlotCode200) + "2 operator(s) online"}));
    // A new session asked for nothing yet.
    Receive(":irc.test 001 me :Welcome");
    Receive(":irc.test 251 me :There are 3 users and 0 services on 1 servers");
    EXPECT_EQ(Last(),
              (Shown{"irc.test", Tag(SlotCode200) + "There are 3 users and 0 services on 1 servers"}));
    // A second code after the welcome, so the reset is seen to hold for more than the first reply.
    Receive(":irc.test 254 me 4 :channels formed");
    EXPECT_EQ(Last(), (Shown{"irc.test", Tag(SlotCode200) + "4 channels formed"}));
}

TEST_F(ProtocolTest, TopicSetterTimeIsTheUnixTimeInLocalTime) {
    Channel("#c");
    // 2026-12-21 10:00:00 UTC; the old day count showed it three hours later.
    const long long at = 1797847200;
    Receive(":irc.test 333 me #c bob " + std::to_string(at));
    EXPECT_EQ(Last(),
              (Shown{"#c", Tag(SlotTopic) + "* Set by bob (" +
                               FormatDateTime(QDateTime::fromSecsSinceEpoch(at).toLocalTime()) + ")"}));
    // fromSecsSinceEpoch already gives local time, so this text equals the one expected above with
    // toLocalTime, in whatever zone the test runs.
    EXPECT_NE(Last().Text.find(FormatDateTime(QDateTime::fromSecsSinceEpoch(at))), std::string::npos);
    // Adds 3 * 3600 = 10800 seconds to the same moment and requires that text to be absent, which
    // pins down the shift itself.
    EXPECT_EQ(Last().Text.find(FormatDateTime(QDateTime::fromSecsSinceEpoch(at + 3 * 3600))),
              std::string::npos);
}

// Two functions are checked on the same input: one sorts the error text into a kind, the other
// words it for the user.
TEST(ConnectFailure, TheReasonInOneLine) {
    struct Case {
        const char* error;
        bool tls;
        TConnectFailure kind;
        const char* text;
    };
    // The kind depends on the error text and on whether TLS was in use. A timeout wins over TLS:
    // "TLS handshake timed out" with tls set is TimedOut, not Tls. Certificate errors such as
    // "hostname mismatch" get a kind of their own, and the OpenSSL "wrong version number" error is
    // Tls. Refused, HostNotFound and TimedOut replace the raw error with fixed wording, while the
    // other kinds keep it in the sentence.
    for (const Case& c : std::vector<Case>{
             {"Connection refused", false, TConnectFailure::Refused,
              "Connection to irc.x:6667 failed: refused (no server listens on that port)"},
             {"cannot resolve irc.x", false, TConnectFailure::HostNotFound,
              "Connection to irc.x:6667 failed: host irc.x not found"},
             {"connect timed out", false, TConnectFailure::TimedOut,
              "Connection to irc.x:6667 failed: timed out"},
             {"TLS handshake timed out", true, TConnectFailure::TimedOut,
              "Connection to irc.x:6667 failed: timed out"},
             {"self-signed certificate", true, TConnectFailure::Certificate,
              "Connection to irc.x:6667 failed: the TLS certificate was rejected (self-signed certificate)"},
             {"hostname mismatch", true, TConnectFailure::Certificate,
              "Connection to irc.x:6667 failed: the TLS certificate was rejected (hostname mismatch)"},
             {"error:0A00010B:SSL routines::wrong version number", true, TConnectFailure::Tls,
              "Connection to irc.x:6667 failed: TLS handshake failed (error:0A00010B:SSL routines::wrong "
              "version number)"},
             {"Network is unreachable", false, TConnectFailure::Other,
              "Connection to irc.x:6667 failed: Network is unreachable"},
         }) {
        EXPECT_EQ(ClassifyConnectError(c.error, c.tls), c.kind) << c.error;
        EXPECT_EQ(ConnectFailureText(c.error, c.tls, "irc.x", 6667), c.text) << c.error;
    }
    // No error gives no sentence, even with TLS on, so a caller can test the text for emptiness.
    EXPECT_EQ(ConnectFailureText("", true, "irc.x", 6667), "");
}

} // namespace
