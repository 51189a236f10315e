// Automatic private windows are bounded: beyond the limit of new ones within a minute, further
// senders' lines go to the server window, which says so once.
#include "display/window_manager.h"
#include "support/test_client.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

struct Flood {
    TestClient t;
    qint64 now = 1000000;
    Flood() {
        t.client.WindowManager().PrivateWindowClock = [this] { return now; };
        t.Receive(":irc.test 001 ann :Welcome");
    }
    void From(const std::string& nick, const std::string& text) {
        t.Receive(":" + nick + "!u@h PRIVMSG ann :" + text);
        QCoreApplication::processEvents();
    }
    size_t Count(const std::string& text) {
        const std::string shown = t.ServerView()->Text();
        size_t n = 0;
        for (size_t at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1))
            ++n;
        return n;
    }
};

const char* kNotice = "private windows opened within a minute";

} // namespace

TEST(PrivateWindowBound, SendersBeyondTheLimitGoToTheServerWindowWithOneNotice) {
    Flood f;
    for (int i = 0; i < kAutoPrivateLimit; ++i)
        f.From("p" + std::to_string(i), "hello");
    EXPECT_EQ(f.t.client.Windows().Count(), 1 + kAutoPrivateLimit);
    EXPECT_EQ(f.Count(kNotice), 0u);

    f.From("late1", "first late line");
    f.From("late2", "second late line");
    EXPECT_EQ(f.t.client.Windows().Count(), 1 + kAutoPrivateLimit);
    EXPECT_EQ(f.t.client.Windows().Find("late1"), -1);
    EXPECT_EQ(f.Count("first late line"), 1u) << f.t.ServerView()->Text();
    EXPECT_EQ(f.Count("late1"), 1u) << "the line names its sender: " << f.t.ServerView()->Text();
    EXPECT_EQ(f.Count("second late line"), 1u);
    EXPECT_EQ(f.Count(kNotice), 1u) << f.t.ServerView()->Text();

    // A sender whose window is open still gets it; channels and the user's own query are not bounded.
    f.From("p7", "again");
    EXPECT_NE(f.t.View("p7")->Text().find("again"), std::string::npos);
    f.t.Receive(":ann!u@h JOIN :#chan");
    EXPECT_GE(f.t.client.Windows().Find("#chan"), 0);
    f.t.client.WindowManager().OpenPrivateWindow("carol");
    EXPECT_GE(f.t.client.Windows().Find("carol"), 0);

    // A minute after the first ones, new senders get windows again; a later flood says so again.
    f.now += 60000;
    f.From("fresh", "hi");
    EXPECT_GE(f.t.client.Windows().Find("fresh"), 0);
    for (int i = 0; i < kAutoPrivateLimit; ++i)
        f.From("q" + std::to_string(i), "hello");
    EXPECT_EQ(f.Count(kNotice), 2u);
}
