// The echo of the user's own CTCP request is shown but never answered: answering would send the
// user a reply to their own request.
#include "display/output_pipeline.h"
#include "support/test_client.h"

#include <gtest/gtest.h>

TEST(OwnCtcpEcho, RequestsTheUserSendsAreNotAnswered) {
    for (const char* request : {"PING 123", "VERSION", "FINGER", "TIME"}) {
        TestClient t;
        t.client.Settings().Nickname = "me";
        t.client.State().Connected = true;
        const std::string line = std::string("PRIVMSG bob :\x01") + request + "\x01";
        t.client.Output().SendLine(*t.client.Windows().At(0).OutputView, line);
        EXPECT_EQ(t.Sent, std::vector<std::string>{line}) << request;
        EXPECT_FALSE(t.client.Dispatcher().Echoing);
    }
}

TEST(OwnCtcpEcho, RequestsFromOthersAreStillAnswered) {
    TestClient t;
    t.client.Settings().Nickname = "me";
    t.client.State().Connected = true;
    t.Receive(":bob!b@h PRIVMSG me :\x01VERSION\x01");
    ASSERT_EQ(t.Sent.size(), 1u);
    EXPECT_EQ(t.Sent[0].rfind("NOTICE bob :\x01VERSION ", 0), 0u);
}
