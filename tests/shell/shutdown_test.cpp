/*
 * Runs the shell's shutdown and first activation against stub callbacks that do no real work and
 * append a short label to one shared list. The tests then compare that list with the expected
 * labels, so they check which steps ran, in what order and how often. Questions put to the user
 * are recorded by the test host, which can also be given answers in advance. Each test or table
 * row builds its own fixture, since a shutdown that has been completed is not repeated.
 */
#include "app/shell.h"
#include "display/window_manager.h"
#include "support/test_client.h"

#include <gtest/gtest.h>

namespace {

struct ShellFixture {
    ShellFixture() : shell(t.client) {
        shell.CloseConnection = [this](bool quit) { order.push_back(quit ? "quit" : "close"); };
        shell.StopReader = [this] { order.push_back("reader"); };
        shell.StopPluginWatch = [this] { order.push_back("watch"); };
        shell.SaveSettings = [this] {
            // The count is taken when the callback runs, so the label shows whether the windows
            // still existed at the time of saving.
            order.push_back("save:" + std::to_string(t.client.Windows().Count()));
        };
        shell.ReleaseSound = [this] { order.push_back("sound"); };
        shell.ReleasePlugins = [this] { order.push_back("plugins"); };
        shell.Connect = [this] { order.push_back("connect"); };
    }
    // Must stay above the shell: members are built in declaration order and the shell's
    // constructor takes this client.
    TestClient t;
    TShell shell;
    std::vector<std::string> order;
};

} // namespace

TEST(Shutdown, ConnectedAnsweringNoChangesNothing) {
    ShellFixture f;
    f.t.client.State().Connected = true;
    f.t.client.Windows().Create("#chan");
    f.t.host.Answers = {TAnswer::No};
    EXPECT_FALSE(f.shell.Shutdown(true));
    ASSERT_EQ(f.t.host.Questions.size(), 1u);
    EXPECT_EQ(f.t.host.Questions[0].Caption, "Quorvel");
    EXPECT_EQ(f.t.host.Questions[0].Text,
              "You are now connected to an IRC server. The connection will be closed. Continue?");
    EXPECT_TRUE(f.order.empty());
    // One window that a new client already has plus "#chan"; a refused shutdown must leave both.
    EXPECT_EQ(f.t.client.Windows().Count(), 2);
    EXPECT_FALSE(f.shell.ShutDownDone());
}

TEST(Shutdown, RunsItsStepsInOrderAndSavesBeforeTheWindowsAreTornDown) {
    ShellFixture f;
    f.t.client.State().Connected = true;
    f.t.client.Windows().Create("#chan");
    f.t.client.Windows().Create("bob");
    EXPECT_TRUE(f.shell.Shutdown(true));
    // "save:3" is the initial window plus "#chan" and "bob"; the count of 1 below shows that two
    // went afterwards.
    EXPECT_EQ(f.order, (std::vector<std::string>{"quit", "reader", "watch", "save:3", "sound", "plugins"}));
    EXPECT_EQ(f.t.client.Windows().Count(), 1);
    EXPECT_TRUE(f.t.Sent.empty()) << "no PART is sent for the closed tabs";
}

TEST(Shutdown, QuestionAndQuitFollowTheirSettings) {
    struct Case {
        bool connected, confirmExit, allowQuit, ask;
        size_t questions;
        const char* first;
    };
    const Case cases[] = {
        {false, true, true, true, 0, "reader"}, // disconnected: nothing to ask or quit
        {true, false, true, true, 0, "quit"},   // no confirmation wanted
        {true, true, false, true, 1, "close"},  // closed without a QUIT line
        {true, true, true, false, 0, "quit"},   // SIGTERM: no question, QUIT still sent
    };
    for (const auto& c : cases) {
        ShellFixture f;
        f.t.client.State().Connected = c.connected;
        f.t.client.Settings().ConfirmExit = c.confirmExit;
        f.t.client.Settings().AllowQuitMessage = c.allowQuit;
        // No answer is queued, yet the row with one question still expects true, so the host's
        // default reply has to let the shutdown go on.
        EXPECT_TRUE(f.shell.Shutdown(c.ask));
        EXPECT_EQ(f.t.host.Questions.size(), c.questions);
        // Has to be an assertion that ends the test, because front() on an empty vector is
        // undefined.
        ASSERT_FALSE(f.order.empty());
        EXPECT_EQ(f.order.front(), c.first);
    }
}

TEST(Shutdown, RunsOnce) {
    ShellFixture f;
    EXPECT_TRUE(f.shell.Shutdown(true));
    // Emptied so that whatever appears afterwards can only come from the second call, which still
    // reports success.
    f.order.clear();
    EXPECT_TRUE(f.shell.Shutdown(true));
    EXPECT_TRUE(f.order.empty());
}

TEST(FirstActivation, ConnectsOnceWithAutoConnect) {
    ShellFixture f;
    f.t.client.Settings().AutoConnect = true;
    f.shell.FirstActivationPending = true;
    f.shell.FirstActivation();
    f.shell.FirstActivation();
    EXPECT_EQ(f.order, std::vector<std::string>{"connect"});

    // Here AutoConnect keeps its default, so a pending activation alone must not connect.
    ShellFixture off;
    off.shell.FirstActivationPending = true;
    off.shell.FirstActivation();
    EXPECT_TRUE(off.order.empty());
}
