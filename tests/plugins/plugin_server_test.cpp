// A plugin at work over a real ngircd: switched on again by the welcome, it answers another
// user's "!hello" through the client's own 100 ms timer.
#include "connection/connection_fixture.h"
#include "plugins/plugins.h"
#include "support/ngircd_peer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A second user on a plain socket, read without blocking so the client's event loop keeps running.
class RawUser {
public:
    ~RawUser() {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Connect(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return false;
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        return true;
    }
    void Send(const std::string& line) {
        std::string l = line + "\r\n";
        ASSERT_EQ(write(m_fd, l.data(), l.size()), static_cast<ssize_t>(l.size()));
    }
    // Everything received so far.
    const std::string& Read() {
        char buf[4096];
        for (;;) {
            ssize_t n = read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            m_in.append(buf, static_cast<size_t>(n));
        }
        return m_in;
    }
    bool Has(const std::string& part) { return Read().find(part) != std::string::npos; }

private:
    int m_fd = -1;
    std::string m_in;
};

TEST(PluginOverServer, TheGreeterIsSwitchedOnAtTheWelcomeAndAnswers) {
    QTemporaryDir home;
    ScopedEnv env("QUORVEL_HOME", home.path().toStdString());
    ASSERT_TRUE(QDir(home.path()).mkpath("Plugins"));
    ASSERT_TRUE(QFile::copy(QUORVEL_BINARY_DIR "/plugins/greeter.so", home.path() + "/Plugins/greeter.so"));

    NgircdPeer server;
    ASSERT_TRUE(server.Start()) << server.Log();
    NetClient c;
    auto& s = c.client.Settings();
    s.PluginPath = "Plugins\\";
    s.EnablePlugin = true;
    s.LastBots = "greeter.so";
    s.LastPlugins = {"greeter.so"};
    c.client.Plugins().ScanPlugins();
    c.SetServer("127.0.0.1:" + std::to_string(server.Port()));
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.client.State().Connected);
    ASSERT_TRUE(WaitFor([&] { return c.client.Plugins().ItemTicked(0); })) << c.ServerText();
    EXPECT_TRUE(c.client.Plugins().QueueTimerActive());
    c.client.Link().WriteLine("JOIN #t");

    RawUser bob;
    ASSERT_TRUE(bob.Connect(server.Port()));
    bob.Send("NICK bob");
    bob.Send("USER bob 0 * :Bob");
    bob.Send("JOIN #t");
    ASSERT_TRUE(WaitFor([&] { return bob.Has(" 366 bob #t"); })) << bob.Read();
    // The client is in the channel once it sees bob arrive there.
    ASSERT_TRUE(WaitFor([&] {
        int i = c.client.Windows().Find("#t");
        return i >= 0 && c.client.Windows().At(i).UserList &&
               c.client.Windows().At(i).UserList->IndexOf("bob") >= 0;
    })) << c.ServerText();
    bob.Send("PRIVMSG #t :!hello");
    EXPECT_TRUE(WaitFor([&] { return bob.Has("PRIVMSG #t :Hello, bob!"); })) << bob.Read();

    // Off again: the timer keeps polling but the greeter no longer answers.
    c.client.Plugins().DisablePluginByName("greeter");
    EXPECT_FALSE(c.client.Plugins().ItemTicked(0));
    c.client.Link().Connect1Click();
    EXPECT_FALSE(c.client.Plugins().QueueTimerActive());
}

} // namespace
