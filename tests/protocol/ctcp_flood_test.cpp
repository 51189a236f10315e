// A flood of CTCP requests draws a bounded number of replies: three per sender and ten in all
// within five seconds; a person's PING is still answered. The clock is the limiter's own, set here.
#include "protocol_fixture.h"

#include "protocol/ctcp_limiter.h"
#include "protocol/dispatcher.h"

namespace {

class CtcpFlood : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        client().Dispatcher().CtcpLimiter.Now = [this] { return now; };
    }
    int Replies() { return static_cast<int>(t.Sent.size()); }
    qint64 now = 100000;
};

TEST_F(CtcpFlood, OneSenderGetsThreeRepliesOfAnyKindPerFiveSeconds) {
    for (int i = 0; i < 50; ++i)
        Receive(":evil!e@h PRIVMSG me :\x01PING " + std::to_string(i) + "\x01");
    ASSERT_EQ(Replies(), 3);
    EXPECT_EQ(t.Sent[0], "NOTICE evil :\x01PING 0\x01");
    EXPECT_EQ(t.Sent[2], "NOTICE evil :\x01PING 2\x01");
    // The requests are still shown; only the answers stop. The same nickname in other letters
    // is the same sender.
    EXPECT_EQ(Last().Text, Tag(SlotCTCP) + "* evil CTCP PING");
    state().LastCtcpTime = QDateTime::currentDateTime().addSecs(-6);
    Receive(":EVIL!e@h PRIVMSG me :\x01VERSION\x01");
    EXPECT_EQ(Replies(), 3);
    // Five seconds after the first answer there is room for one more.
    now += 4999;
    Receive(":evil!e@h PRIVMSG me :\x01PING x\x01");
    EXPECT_EQ(Replies(), 3);
    now += 1;
    Receive(":evil!e@h PRIVMSG me :\x01PING y\x01");
    EXPECT_EQ(Replies(), 4);
    EXPECT_EQ(t.Sent.back(), "NOTICE evil :\x01PING y\x01");
}

TEST_F(CtcpFlood, ManySendersShareTenRepliesAndAPersonIsAnsweredAfterwards) {
    for (int i = 0; i < 40; ++i) {
        state().LastCtcpTime = QDateTime::currentDateTime().addSecs(-6);
        const std::string kind = i % 2 ? "TIME" : "PING 1";
        Receive(":bot" + std::to_string(i) + "!b@h PRIVMSG me :\x01" + kind + "\x01");
    }
    EXPECT_EQ(Replies(), 10);
    now += 5000;
    Receive(":bob!b@h PRIVMSG me :\x01PING 42\x01");
    ASSERT_EQ(Replies(), 11);
    EXPECT_EQ(t.Sent.back(), "NOTICE bob :\x01PING 42\x01");
}

} // namespace
