// A session against a real ngircd on 127.0.0.1: our client registers, auto-joins, and a second,
// scripted client joins, talks, gets voice, changes nick, asks for VERSION and is kicked. The
// client's windows and user lists must come out exact.
#include "protocol_fixture.h"
#include "support/ngircd_peer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs the client against a live IRC server over two loopback sockets. Lines from the first socket
// are read by PumpUntil and handed to the client, and whatever the client writes goes back through
// a test sink to the same socket. The second socket belongs to the scripted user, whose received
// lines are kept for checking the client's replies from the other end. The steps build on each
// other, so each one waits for its result to become visible before the next is sent.
int ConnectLocal(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One line-oriented connection.
struct Peer {
    // Peer owns this descriptor and closes it when destroyed, so a copy would close it twice. -1
    // means there is no connection.
    int fd = -1;
    std::string buffer;
    // Keeps every complete line since the start. Saw searches all of them, so a wait needs a text
    // that no earlier line contained.
    std::vector<std::string> lines;
    void Send(const std::string& line) {
        std::string out = line + "\r\n";
        (void)!write(fd, out.data(), out.size());
    }
    // Reads what is there; returns the complete lines that arrived.
    std::vector<std::string> Read() {
        std::vector<std::string> out;
        char buf[4096];
        // Returns at once when nothing has arrived. No data, a closed connection and an error all
        // count as nothing new.
        ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            buffer.append(buf, static_cast<size_t>(n));
        size_t p;
        // One read may hold several lines or end in the middle of one. From "A\r\nB" this takes
        // "A" and leaves "B" in the buffer until its line end arrives.
        while ((p = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, p);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            buffer.erase(0, p + 1);
            out.push_back(line);
            lines.push_back(line);
        }
        return out;
    }
    bool Saw(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    ~Peer() {
        if (fd >= 0)
            close(fd);
    }
};

class NgircdFlow : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        // Without the server program the whole test is skipped, not failed.
        if (system("command -v ngircd >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "ngircd is not installed";
        ASSERT_TRUE(server.Start());
        settings().Servers = {"127.0.0.1:" + std::to_string(server.Port())};
        client().Windows().SetCaption(0, "127.0.0.1");
        me.fd = ConnectLocal(server.Port());
        bob.fd = ConnectLocal(server.Port());
        ASSERT_GE(me.fd, 0);
        ASSERT_GE(bob.fd, 0);
        // Stands in for the client's own connection: each line is recorded for the tests and then
        // really sent to the server.
        client().Link().SetTestSink([this](const std::string& line) {
            t.Sent.push_back(line);
            me.Send(line);
            return true;
        });
    }

    // Hands our connection's lines to the client one at a time, as the reader does, until done.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            for (const auto& line : me.Read())
                Receive(line);
            // The returned lines are not needed here. Reading is what stores them in bob.lines,
            // where Saw looks.
            bob.Read();
            if (done())
                return true;
            pollfd fds[2] = {{me.fd, POLLIN, 0}, {bob.fd, POLLIN, 0}};
            // Sleeps until either socket has data, but at most 20 ms, so the loop neither spins
            // nor overshoots its time limit by much.
            poll(fds, 2, 20);
        }
        return false;
    }
    bool Showed(const std::string& window, const std::string& text) {
        for (const auto& s : shown)
            if (s.Window == window && s.Text == text)
                return true;
        return false;
    }

    // Declared before the peers, so it is destroyed after them and both connections close first.
    NgircdPeer server;
    Peer me, bob;
};

TEST_F(NgircdFlow, SessionKeepsWindowsAndUserListExact) {
    settings().AutoJoin = true;
    settings().Channels = {"#flow"};
    settings().HotChannels = {0};
    // Registration is sent by hand. The server's welcome then makes the client join #flow by
    // itself, and as the first one in it becomes operator, which the MODE and KICK below depend
    // on.
    me.Send("NICK me");
    me.Send("USER me 0 * :Me");
    ASSERT_TRUE(PumpUntil([&] { return Members("#flow") == std::vector<std::string>{"@me"}; }));
    EXPECT_EQ(client().ActiveWindowName, "#flow");
    EXPECT_EQ(state().Registration, TRegistration::Registered);

    bob.Send("NICK bob");
    bob.Send("USER bob 0 * :Bob");
    bob.Send("JOIN #flow");
    ASSERT_TRUE(PumpUntil([&] { return Members("#flow").size() == 2; }));
    bob.Send("PRIVMSG #flow :hello \x02world\x02");
    ASSERT_TRUE(
        PumpUntil([&] { return Showed("#flow", Tag(SlotOtherText) + "[#flow] <bob> hello \x02world\x02"); }));

    client().Link().WriteLine("MODE #flow +v bob");
    ASSERT_TRUE(PumpUntil([&] { return Members("#flow") == std::vector<std::string>{"+bob", "@me"}; }));
    bob.Send("NICK robert");
    ASSERT_TRUE(PumpUntil([&] { return Members("#flow") == std::vector<std::string>{"+robert", "@me"}; }));
    // The list already shows that the voice mark survived the nickname change. This checks the
    // announcement as well.
    EXPECT_TRUE(Showed("#flow", Tag(SlotNick) + "* bob is now known as robert"));

    bob.Send("PRIVMSG me :\x01VERSION\x01");
    ASSERT_TRUE(PumpUntil([&] { return bob.Saw("NOTICE robert :\x01VERSION Quorvel v3.97\x01"); }));

    // (A bare CR inside a request never reaches us through ngircd: it ends the sender's line.)
    bob.Send("PRIVMSG me :\x01PING 12345\x01");
    // This PING follows the VERSION request at once and is still answered, so the pause between
    // CTCP replies does not hold a PING back.
    ASSERT_TRUE(PumpUntil([&] { return bob.Saw("NOTICE robert :\x01PING 12345\x01"); }));

    client().Link().WriteLine("KICK #flow robert :enough");
    ASSERT_TRUE(PumpUntil([&] { return Members("#flow") == std::vector<std::string>{"@me"}; }));
    EXPECT_TRUE(Showed("#flow", Tag(SlotKick) + "* me kicks robert from channel #flow (enough\x03)"));

    client().Link().WriteLine("PART #flow :done");
    ASSERT_TRUE(PumpUntil([&] { return List("#flow") == nullptr; }));
    client().Link().WriteLine("PING :end");
    // The condition never holds, so this simply pumps for the full 200 ms to give the PONG time to
    // arrive. The result is of no interest.
    PumpUntil([&] { return false; }, 200);
    EXPECT_FALSE(Showed("127.0.0.1", "end")); // PONG replies show nothing
}

} // namespace
