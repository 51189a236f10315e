/*
 * Checks the path of a typed line: SendLine writes it to the link, and a written message or notice
 * comes back through the real dispatcher as an echo that is shown and logged. The tests of the
 * echo first ask whether the dispatcher formats messages and skip themselves otherwise.
 */
#include "pipeline_fixture.h"

namespace {

class SendLineTest : public PipelineTest {
protected:
    // The echo is made by the dispatcher's message handler; without it there is nothing to check.
    void RequireEchoDispatcher() {
        std::string w, t;
        client.Dispatcher().DispatchServerLine(":me!me@h PRIVMSG #x :y", w, t);
        if (t.find("[#x]") == std::string::npos)
            GTEST_SKIP() << "the dispatcher does not format messages yet";
    }
    MemoryOutputView& Active() {
        return static_cast<MemoryOutputView&>(*client.Windows().Active().OutputView);
    }
};

TEST_F(SendLineTest, WritesEveryLineEncoded) {
    s.Encoding = 0;
    out.SendLine(Server(), "JOIN #chan");
    ASSERT_EQ(tc.Sent, std::vector<std::string>{"JOIN #chan"});
    EXPECT_EQ(Server().Length(), 0); // only messages and notices are echoed
    EXPECT_FALSE(out.OutputBusy);
}

TEST_F(SendLineTest, FailedWriteShowsAndLogsNothing) {
    // The sink refuses the line, which stands for a failed write; no echo may suggest it was sent.
    client.Link().SetTestSink([](const std::string&) { return false; });
    s.SaveLog = true;
    out.SendLine(Server(), "PRIVMSG #chan :hi");
    EXPECT_EQ(Server().Length(), 0);
    EXPECT_TRUE(logs.empty());
    EXPECT_FALSE(out.OutputBusy);
}

TEST_F(SendLineTest, EchoInActiveChannelDropsItsTag) {
    RequireEchoDispatcher();
    // A skip inside the helper only returns from the helper, so the test has to leave by itself.
    if (IsSkipped())
        return;
    Show("#chan", ":02:[#chan] <bob> hi");
    client.Windows().SetActive(Index("#chan"));
    client.ActiveWindowName = "#chan";
    s.Nickname = "me";
    s.SaveLog = true;
    out.SendLine(Active(), "PRIVMSG #chan :\x02hello");
    EXPECT_EQ(Active().LastLine(), "<me> hello");
    // "<me> hello" is 10 characters and the line end 1, so start is the line's first character and
    // start + 5 is the h, where bold begins.
    const int start = Active().Length() - 11;
    EXPECT_EQ(Active().FormatAt(start).Foreground, TextColor());
    EXPECT_TRUE(Active().FormatAt(start + 5).Style.Bold);
    ASSERT_FALSE(logs.empty());
    // The log keeps the channel tag that the view drops, has no control codes and ends in CR LF.
    EXPECT_EQ(logs.back(), (std::pair<std::string, std::string>{"#chan", "[#chan] <me> hello\r\n"}));
}

TEST_F(SendLineTest, EchoForAnotherChannelKeepsItsTag) {
    RequireEchoDispatcher();
    if (IsSkipped())
        return;
    Show("#chan", ":02:[#chan] <bob> hi");
    s.Nickname = "me";
    s.Timestamp = true;
    s.SaveLog = true;
    s.SeparateLogs = true;
    // With no active channel the tag is needed to tell where the line went, so view and log both
    // keep it.
    client.ActiveWindowName = "";
    out.SendLine(Server(), "PRIVMSG #chan :yo");
    EXPECT_EQ(Server().LastLine(), "03:04:05 [#chan] <me> yo");
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().second, "03:04:05 [#chan] <me> yo\r\n");
}

} // namespace
