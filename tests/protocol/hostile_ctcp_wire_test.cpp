// A CTCP PING whose argument carries a bare CR, from a scripted server through the real reader and
// line writer: the answer reaches the server as one line and nothing after it.
#include "app/client.h"
#include "protocol/server_link.h"
#include "support/fake_host.h"
#include "support/script_server.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(HostileCtcpOnTheWire, BareCarriageReturnStartsNoSecondCommand) {
    std::mutex lock;
    std::vector<std::string> after; // what the server read after the registration
    std::atomic<bool> done{false};
    ScriptServer server([&](ScriptConnection& conn) {
        std::string line;
        while (conn.ReadLine(line, 3000) && line.rfind("USER ", 0) != 0) {
        }
        conn.Send(":irc.test 001 ann :Welcome\r\n");
        conn.Send(std::string(":evil!e@h PRIVMSG ann :\x01PING 1\rQUIT :owned\x01\r\n"));
        conn.Send(":irc.test PING :mark\r\n"); // its PONG marks the end of the answer to the ping
        while (conn.ReadLine(line, 3000)) {
            std::lock_guard<std::mutex> g(lock);
            after.push_back(line);
            if (line.rfind("PONG", 0) == 0)
                break;
        }
        done = true;
        conn.WaitClosed(3000);
    });

    FakeHost host;
    TClient client(host);
    client.CreateServerWindow();
    client.Settings().Nickname = "ann";
    client.Settings().Servers = {server.Address()};
    client.Settings().ActiveServer = 0;
    client.Link().ConnectNow();
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }, 8000));
    client.Link().Disconnect();

    std::lock_guard<std::mutex> g(lock);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], "NOTICE evil :\x01PING 1QUIT :owned\x01");
    EXPECT_EQ(after[1], "PONG :mark");
}

} // namespace
