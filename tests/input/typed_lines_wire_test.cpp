// Typed lines over a real connection: what a scripted loopback server receives, line by line.
#include "app/client.h"
#include "input/command_processor.h"
#include "input/menu_commands.h"
#include "protocol/server_link.h"
#include "support/fake_host.h"
#include "support/script_server.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Polls until pred holds or the time is up. Events have to be processed here because the client
// lives on this thread and would otherwise not get on with its work. The condition is tested
// before the deadline, so one that has just come true still counts.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Welcomes the client, then records every line after registration until the client quits,
// answers the quit the way a server does and closes.
class QuitRecorder {
public:
    QuitRecorder()
        : server([this](ScriptConnection& conn) {
              std::string line;
              // Reads past the registration lines up to USER without recording them, so the list
              // starts with what the test typed.
              while (conn.ReadLine(line, 3000) && line.rfind("USER ", 0) != 0) {
              }
              // This welcome moves the client to Registered, which the test waits for before
              // typing.
              conn.Send(":irc.test 001 ann :Welcome\r\n");
              while (conn.ReadLine(line, 5000)) {
                  {
                      // The inner block releases the lock before the script answers or reads
                      // again, so Lines() is not held up by a slow read.
                      std::lock_guard<std::mutex> g(lock);
                      lines.push_back(line);
                  }
                  // Both spellings are needed: a typed command keeps its case, so "/quit" arrives
                  // as "quit".
                  if (line.size() >= 4 &&
                      (line.compare(0, 4, "QUIT") == 0 || line.compare(0, 4, "quit") == 0)) {
                      conn.Send("ERROR :Closing Link\r\n");
                      conn.Close();
                      return;
                  }
              }
          }) {}

    // Returns a copy made under the lock, as the script may still be adding lines.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> g(lock);
        return lines;
    }

    std::mutex lock;
    std::vector<std::string> lines;
    // Must stay the last member: the script uses lock and lines, which therefore exist before the
    // server is built and outlast it on destruction.
    ScriptServer server;
};

TEST(TypedLinesOnTheWire, ArriveAsSingleProtocolLines) {
    QuitRecorder peer;
    FakeHost host;
    TClient client(host);
    client.CreateServerWindow();
    client.Settings().Nickname = "ann";
    client.Settings().Servers = {peer.server.Address()};
    client.Settings().QuitMessage = "bye";
    client.Link().Connect1Click();
    ASSERT_TRUE(client.State().Connected);
    // Connected is already set when Connect1Click returns, but registration needs the server's
    // answer and so a running event loop.
    ASSERT_TRUE(WaitUntil([&] { return client.State().Registration == TRegistration::Registered; }));

    auto type = [&](const std::string& text, TShiftState shift = 0) {
        host.InputLine = text;
        client.Commands().SubmitInputLine(shift);
    };
    client.ActiveWindowName = "#a";
    type("hello");
    type("psst", ssCtrl);
    type("/me waves");
    // The line break is taken out, so the QUIT behind it stays part of the message instead of
    // becoming a command of its own.
    type("two\r\nQUIT :not now");
    // Yields the empty entry in the expected list: the line break is sent with nothing before it.
    client.Commands().ExecuteCommandLine("/F ");
    // The length 10 is given because the text holds a zero byte at which a plain literal would
    // end. The byte is dropped and "xy" remains.
    client.Commands().ExecuteCommandLine(std::string("/WHOIS x\0y", 10));
    client.MenuNick = "bob";
    OpClick(client.InputContext());
    type("/quit");
    EXPECT_FALSE(client.State().Connected);
    EXPECT_TRUE(client.State().UserDisconnect);

    const std::vector<std::string> expected = {"PRIVMSG #a :hello",
                                               "NOTICE #a :psst",
                                               "PRIVMSG #a :\x01"
                                               "ACTION waves\x01",
                                               "PRIVMSG #a :twoQUIT :not now",
                                               "",
                                               "WHOIS xy",
                                               "MODE #a +o bob",
                                               "quit :bye"};
    // The server may still be reading when "/quit" returns, so the test waits for enough lines.
    // Using >= lets surplus lines reach the comparison below and fail there.
    ASSERT_TRUE(WaitUntil([&] { return peer.Lines().size() >= expected.size(); }, 3000));
    EXPECT_EQ(peer.Lines(), expected);
}

} // namespace
