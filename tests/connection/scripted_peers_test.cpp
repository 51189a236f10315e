// What real peers never send: scripted servers and proxies on the loopback interface.
#include "connection_fixture.h"
#include "protocol/reader_thread.h"
#include "support/script_server.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sys/socket.h>

namespace {

// Reads the client's registration lines (PASS optional) into conn.Lines.
void ReadRegistration(ScriptConnection& conn) {
    // USER closes the registration, so the loop ends there. rfind with position 0 can match only
    // at the start of the line, which makes it a prefix test. If no line comes within the time
    // given to ReadLine, the loop ends too, and a client that sends too little fails the test
    // instead of blocking the script.
    std::string line;
    while (conn.ReadLine(line, 3000))
        if (line.rfind("USER ", 0) == 0)
            return;
}

// Carries what a script saw to the test body. The two run concurrently, so both sides go through
// the lock. Declare it before the server whose script refers to it, so that it is destroyed after
// that server.
struct Recorded {
    std::mutex lock;
    std::vector<std::string> lines;
    std::string bytes;
    void Set(const std::vector<std::string>& l) {
        std::lock_guard<std::mutex> g(lock);
        lines = l;
    }
    // Returns a copy made under the lock, so the caller can compare or index it while a script
    // stores a new list.
    std::vector<std::string> Get() {
        std::lock_guard<std::mutex> g(lock);
        return lines;
    }
};

// A proxy that accepts the greeting (method 0) and answers the connect request with `reply`, then
// sends `after` and keeps the connection open until the client closes it.
ScriptServer::Script Proxy(std::string reply, std::string after = "", Recorded* rec = nullptr) {
    // The script runs after this function has returned, so the strings are captured by value;
    // references to the parameters would dangle. Only the pointer is shared, and what it points to
    // must outlive the server.
    return [reply, after, rec](ScriptConnection& conn) {
        // Three bytes are a whole greeting that offers one method: version, method count, method.
        std::string greeting = conn.Read(3);
        conn.Send(std::string("\x05\x00", 2));
        // A connect request for an IPv4 address has ten bytes: four of header, four of address and
        // two of port.
        std::string request = conn.Read(10);
        if (rec) {
            std::lock_guard<std::mutex> g(rec->lock);
            rec->bytes = greeting + request;
        }
        conn.Send(reply);
        if (!after.empty())
            conn.Send(after);
        // Holding the connection open means that whatever the client does next follows from the
        // reply, not from a close.
        conn.WaitClosed(10000);
    };
}

} // namespace

// One server takes three connections in turn. The cases differ only in the password and in where
// it goes, so a difference in the recorded lines comes from these two settings.
TEST(Registration, LinesExactlyAsWritten) {
    Recorded rec;
    ScriptServer server([&](ScriptConnection& conn) {
        ReadRegistration(conn);
        rec.Set(conn.Lines);
        conn.WaitClosed();
    });
    struct Case {
        std::string pass;
        bool nickServerPass;
        std::vector<std::string> expected;
    } cases[] = {
        {"", false, {"CAP LS 302", "NICK ann", "USER ann \"ann@example.org\" \"127.0.0.1\" :Ann Tester"}},
        {"pw",
         false,
         {"PASS pw", "CAP LS 302", "NICK ann", "USER ann \"ann@example.org\" \"127.0.0.1\" :Ann Tester"}},
        // With NickServerPass the password goes to NickServ after the welcome instead.
        {"pw", true, {"CAP LS 302", "NICK ann", "USER ann \"ann@example.org\" \"127.0.0.1\" :Ann Tester"}},
    };
    for (const auto& cs : cases) {
        // Drops the lines of the previous connection. A case with as many lines as the one before
        // it would otherwise be satisfied at once by the old record.
        rec.Set({});
        NetClient c;
        c.SetServer(server.Address());
        c.client.Settings().Pass = cs.pass;
        c.client.Settings().NickServerPass = cs.nickServerPass;
        c.client.Link().Connect1Click();
        ASSERT_TRUE(c.client.State().Connected);
        // The script stores its list in one go after USER, so the size jumps from zero to the
        // final count and a half-filled list is never compared.
        ASSERT_TRUE(WaitFor([&] { return rec.Get().size() == cs.expected.size(); }, 3000));
        EXPECT_EQ(rec.Get(), cs.expected);
        // The password travels to the server but must not be echoed in the window, whichever way
        // it is sent.
        EXPECT_FALSE(c.Shows("pw"));
    }
}

// Follows a connection through the proxy from the greeting to the registration. The request
// carries the resolved address, while the USER line still carries the host as it was set, not the
// address and not the proxy.
TEST(Registration, ThroughProxyCarriesServerHostAndResolvedAddress) {
    Recorded rec;
    ScriptServer proxy([&](ScriptConnection& conn) {
        std::string bytes = conn.Read(3);
        conn.Send(std::string("\x05\x00", 2));
        bytes += conn.Read(10);
        {
            // Stored before the reply goes out, and so before the lines are set under the same
            // lock. Once Get has returned three lines, the bytes are complete, which is why the
            // test body can read them without locking.
            std::lock_guard<std::mutex> g(rec.lock);
            rec.bytes = bytes;
        }
        // The reply and the server's first line arrive in one piece.
        conn.Send(std::string("\x05\x00\x00\x01\x7f\x00\x00\x01\x1a\x0b", 10) +
                  ":irc.test NOTICE * :hello from the server\r\n");
        ReadRegistration(conn);
        rec.Set(conn.Lines);
        conn.WaitClosed();
    });
    // The name is looked up by the client; where the machine has no "localhost" (a bare root
    // without /etc/hosts) the address stands in for it, and the rest holds the same.
    const std::string host = LocalhostResolves() ? "localhost" : "127.0.0.1";
    NetClient c;
    // Port 6668 is 0x1A0C, so the request must end in 1a 0c. The proxy's reply ends in 1a 0b,
    // which is 6667, and the two cannot be mistaken for each other.
    c.SetServer(host + ":6668");
    c.client.Settings().EnableSocks = true;
    c.client.Settings().SocksHost = proxy.Address();
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.client.State().Connected);
    ASSERT_TRUE(WaitFor([&] { return rec.Get().size() == 3; }, 3000));
    EXPECT_EQ(rec.Get()[2], "USER ann \"ann@example.org\" \"" + host + "\" :Ann Tester");
    // Greeting without authentication, then CONNECT to 127.0.0.1:6668 (resolved by the client).
    EXPECT_EQ(rec.bytes, std::string("\x05\x01\x00\x05\x01\x00\x01\x7f\x00\x00\x01\x1a\x0c", 13));
    // The bytes after the proxy's reply are the server's: they reach the window as a line.
    EXPECT_TRUE(c.WaitShows("hello from the server"));
    // These are the last two bytes of the proxy's reply. Finding them in the window would mean
    // that the reply was not fully taken off the stream before the server's text began.
    EXPECT_FALSE(c.Shows("\x1a\x0b"));
}

// Code 5 has a text that is put into the error line. Code 10 has none, so the line stays bare, and
// so it does for a reply that holds nothing but the version byte.
TEST(Socks, ReplyCodesAndShortReplies) {
    struct Case {
        std::string reply;
        std::string line;
    } cases[] = {
        {std::string("\x05\x05\x00\x01\0\0\0\0\0\0", 10), "***SOCKS request error: connection refused***"},
        {std::string("\x05\x0a\x00\x01\0\0\0\0\0\0", 10), "***SOCKS request error***"},
        {std::string("\x05", 1), "***SOCKS request error***"},
    };
    for (const auto& cs : cases) {
        // Lines the proxy sends after a refused request are never read.
        ScriptServer proxy(Proxy(cs.reply, ":irc.test NOTICE ann :should-not-show\r\n"));
        NetClient c;
        c.SetServer("127.0.0.1:6667");
        c.client.Settings().EnableSocks = true;
        c.client.Settings().SocksHost = proxy.Address();
        c.client.Link().Connect1Click();
        EXPECT_TRUE(c.Shows(cs.line)) << c.ServerText();
        // A refusal is not a disconnection: the connection to the proxy stays up and the
        // negotiating flag stays set. That state is what makes the next click a disconnect.
        EXPECT_TRUE(c.client.State().Connected);
        EXPECT_TRUE(c.client.State().SocksNegotiating.load());
        EXPECT_FALSE(c.host.BusyCursor);
        // With a reader in place, the silence checked below is not simply due to nobody being
        // there to read.
        ASSERT_NE(c.client.Link().Reader(), nullptr);
        // Lets the event loop run, so that a line wrongly handed on would have time to reach the
        // window before the check.
        Pump(200);
        EXPECT_FALSE(c.Shows("should-not-show"));
        // "Connect" now disconnects; nothing reconnects.
        c.client.Settings().Reconnect = true;
        // Reconnect was switched on just before, so this shows that leaving on purpose starts no
        // countdown even when the setting asks for one.
        c.client.Link().Connect1Click();
        EXPECT_FALSE(c.client.State().Connected);
        EXPECT_FALSE(c.client.Link().CountdownRunning());
    }
}

TEST(Socks, MethodAndAuthenticationRefused) {
    // A proxy that wants a method we did not offer.
    ScriptServer picky([](ScriptConnection& conn) {
        conn.Read(3);
        // In SOCKS5, method 0xFF means that none of the offered methods is acceptable.
        conn.Send(std::string("\x05\xff", 2));
        conn.WaitClosed();
    });
    NetClient c;
    c.SetServer("127.0.0.1:6667");
    c.client.Settings().EnableSocks = true;
    c.client.Settings().SocksHost = picky.Address();
    c.client.Link().Connect1Click();
    EXPECT_TRUE(c.Shows("***SOCKS negotiation error: requested method is not supported***"));

    // Authentication refused, short.
    ScriptServer refusing([](ScriptConnection& conn) {
        conn.Read(3);
        // Method 2 is user name and password, so the client goes on to send its credentials.
        conn.Send(std::string("\x05\x02", 2));
        // The authentication request is version, user length, "bob", password length and "secret":
        // 1 + 1 + 3 + 1 + 6 = 12 bytes. Reading all of it keeps the answer from coming before the
        // request is complete.
        conn.Read(1 + 1 + 3 + 1 + 6);
        // Only the version byte is sent and the status byte is left out. The client must take the
        // missing status as a refusal.
        conn.Send(std::string("\x01", 1));
        conn.WaitClosed();
    });
    NetClient d;
    d.SetServer("127.0.0.1:6667");
    d.client.Settings().EnableSocks = true;
    d.client.Settings().SocksHost = refusing.Address();
    d.client.Settings().EnableSocksAuth = true;
    d.client.Settings().SocksUser = "bob";
    d.client.Settings().SocksPass = "secret";
    d.client.Link().Connect1Click();
    EXPECT_TRUE(d.Shows("***SOCKS authentication error***"));
    EXPECT_FALSE(d.Shows("secret"));
}

TEST(Socks, SilentOrClosingProxyNeverHangs) {
    ScriptServer silent([](ScriptConnection& conn) { conn.WaitClosed(10000); });
    NetClient c;
    c.SetServer("127.0.0.1:6667");
    c.client.Settings().EnableSocks = true;
    c.client.Settings().SocksHost = silent.Address();
    // The proxy stays silent for up to ten seconds, so a return within the three seconds allowed
    // below can only come from this limit of 300 ms.
    c.client.Link().SocksTimeoutMs = 300;
    // Connect1Click returns only when the negotiation has ended, so the time around the call is
    // the time the user would wait.
    auto t0 = std::chrono::steady_clock::now();
    c.client.Link().Connect1Click();
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_TRUE(c.Shows("requested method is not supported"));
    c.client.Link().Connect1Click();

    // A proxy that closes at once: the error line, then the connection check notices the close.
    ScriptServer closing([](ScriptConnection& conn) { conn.Close(); });
    NetClient d;
    d.SetServer("127.0.0.1:6667");
    d.client.Settings().EnableSocks = true;
    d.client.Settings().SocksHost = closing.Address();
    d.client.Link().Connect1Click();
    EXPECT_TRUE(d.Shows("requested method is not supported"));
    // Called directly, so the test does not depend on when the check would run by itself.
    d.client.Link().ConnectionCheck();
    EXPECT_FALSE(d.client.State().Connected);
    EXPECT_EQ(d.Count("***DISCONNECTED***"), 1);
}

// "abc" gives no port, so the click ends before anything starts. The empty list of cursor changes
// shows that the busy cursor was not even switched on and off again.
TEST(Socks, ProxyAddressWithoutPortNumberDoesNothing) {
    NetClient c;
    c.client.Settings().EnableSocks = true;
    c.client.Settings().SocksHost = "127.0.0.1:abc";
    c.client.Link().Connect1Click();
    EXPECT_FALSE(c.client.State().Connected);
    EXPECT_FALSE(c.client.State().Connecting);
    EXPECT_FALSE(c.Shows("DISCONNECTED"));
    EXPECT_TRUE(c.host.BusyCursorChanges.empty());
}

TEST(ServerClose, ResetMidSessionGivesOneDisconnection) {
    ScriptServer server([](ScriptConnection& conn) {
        ReadRegistration(conn);
        conn.Send(":irc.test 001 ann :Welcome to the scripted server\r\n");
        // A reset can throw away data the client has not read yet. The pause lets the welcome line
        // arrive first.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        conn.Reset();
    });
    NetClient c;
    c.SetServer(server.Address());
    c.client.Settings().Reconnect = true;
    c.client.Settings().ReconnectTime = 100;
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.WaitShows("Welcome to the scripted server"));
    ASSERT_TRUE(WaitFor([&] { return !c.client.State().Connected; }, 3000));
    // Neither the connection check nor a failing write adds a second handling.
    c.client.Link().ConnectionCheck();
    // The connection is already gone, so the write reports failure, and it must not queue a second
    // disconnection. The pump that follows would run one if it were queued.
    EXPECT_FALSE(c.client.Link().WriteLine("PING :x"));
    Pump(100);
    EXPECT_EQ(c.Count("***DISCONNECTED***"), 1);
    EXPECT_TRUE(c.client.Link().CountdownRunning());
}

TEST(ServerClose, FailedWriteDisconnects) {
    ScriptServer server([](ScriptConnection& conn) {
        ReadRegistration(conn);
        conn.WaitClosed();
    });
    NetClient c;
    c.SetServer(server.Address());
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.client.State().Connected);
    // The sending side breaks while the reading side stays quiet: only the write can notice.
    ::shutdown(c.client.Link().Connection().Channel()->Fd(), SHUT_WR);
    EXPECT_FALSE(c.client.Link().WriteLine("PRIVMSG #x :hello"));
    // The disconnection runs from the event loop, not inside the write.
    EXPECT_TRUE(c.client.State().Connected);
    // Needs the event loop to run: the failed write has only scheduled the disconnection.
    ASSERT_TRUE(WaitFor([&] { return !c.client.State().Connected; }, 2000));
    EXPECT_EQ(c.Count("***DISCONNECTED***"), 1);
}

TEST(Reader, EndlessLineIsCutAndReadingGoesOn) {
    ScriptServer server([](ScriptConnection& conn) {
        ReadRegistration(conn);
        // Sixteen chunks of 64 KiB make one line of 1 MiB with no break in it. The first break
        // comes with the text sent after the loop.
        std::string chunk(64 * 1024, 'x');
        for (int i = 0; i < 16; ++i)
            conn.Send(chunk);
        conn.Send("\r\n:irc.test NOTICE ann :after the flood\r\n");
        conn.WaitClosed();
    });
    NetClient c;
    c.SetServer(server.Address());
    c.client.Link().Connect1Click();
    // This line can appear only if the discarded tail ended at the first line break and reading
    // went on behind it.
    ASSERT_TRUE(c.WaitShows("after the flood"));
    // The longest line shown must lie between 8703 bytes (8191 + 512) and the splitter's bound
    // plus a small prefix. The lower limit catches a cut made too early, the upper one a missing
    // cut.
    auto lines = c.ServerView().Lines();
    size_t longest = 0;
    for (const auto& l : lines)
        longest = std::max(longest, l.size());
    EXPECT_GE(longest, size_t{8191 + 512});
    EXPECT_LE(longest, kMaxLineLength + 8); // room for what the pipeline puts in front
}

// The server keeps sending without pause, so lines are very likely still under way when the client
// disconnects. None of them may be added behind the disconnection line.
TEST(Reader, NothingDeliveredAfterDisconnect) {
    ScriptServer server([](ScriptConnection& conn) {
        ReadRegistration(conn);
        std::string batch;
        for (int i = 0; i < 200; ++i)
            batch += ":irc.test NOTICE ann :line " + std::to_string(i) + "\r\n";
        // Send fails once the client has closed, and that ends the script.
        while (conn.Send(batch))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    NetClient c;
    c.SetServer(server.Address());
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.WaitShows("line 199"));
    c.client.Link().Connect1Click();
    // Taken before the event loop runs again. Lines that were still queued at the disconnection
    // would be delivered during the pump below and change the length.
    int after = c.ServerView().Length();
    EXPECT_TRUE(c.ServerView().LastLine().find("***DISCONNECTED***") != std::string::npos);
    Pump(300);
    EXPECT_EQ(c.ServerView().Length(), after);
}

TEST(Reader, LinesRightBeforeTheCloseAreShownBeforeTheDisconnection) {
    // Small pieces, the last one followed at once by the close: the reader meets the end while it
    // gathers, and still hands every line on first.
    ScriptServer server([](ScriptConnection& conn) {
        ReadRegistration(conn);
        conn.Send(":irc.test 001 ann :Welcome to the scripted server\r\n");
        // Separates the welcome from the pieces, so the pieces and the close come as a burst of
        // their own.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 0; i < 5; ++i)
            conn.Send(":irc.test NOTICE ann :piece " + std::to_string(i) + "\r\n");
        conn.Close();
    });
    NetClient c;
    c.SetServer(server.Address());
    c.client.Link().Connect1Click();
    ASSERT_TRUE(WaitFor([&] { return c.Shows("***DISCONNECTED***"); }, 3000));
    const std::string text = c.ServerText();
    // Zero works as a start because the welcome text stands before the first piece. Each offset
    // must then exceed the last, which proves the order as well as the presence.
    size_t previous = 0;
    for (int i = 0; i < 5; ++i) {
        const size_t at = text.find("piece " + std::to_string(i));
        ASSERT_NE(at, std::string::npos) << i;
        EXPECT_GT(at, previous);
        previous = at;
    }
    EXPECT_LT(previous, text.find("***DISCONNECTED***"));
    EXPECT_EQ(c.Count("***DISCONNECTED***"), 1);
}

TEST(Reader, SilentServerIsLeftPromptly) {
    ScriptServer server([](ScriptConnection& conn) { conn.WaitClosed(10000); });
    NetClient c;
    c.SetServer(server.Address());
    c.client.Link().Connect1Click();
    ASSERT_TRUE(c.client.State().Connected);
    // Gives the reader time to settle into waiting for data that never comes, which is the state
    // the disconnect has to break.
    Pump(100);
    auto t0 = std::chrono::steady_clock::now();
    c.client.Link().Connect1Click();
    EXPECT_FALSE(c.client.State().Connected);
    // The server would hold the connection for ten seconds, so a short time here means the client
    // did not wait for the other side.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
}

TEST(Connect, RefusedPortIsAFailedConnect) {
    int port;
    {
        // The server lives only long enough to be given a port. When the scope ends nobody listens
        // there any more, and connecting to it is refused.
        ScriptServer gone([](ScriptConnection&) {});
        port = gone.Port();
    }
    NetClient c;
    c.SetServer("127.0.0.1:" + std::to_string(port));
    c.client.Settings().Reconnect = true;
    c.client.Link().Connect1Click();
    EXPECT_FALSE(c.client.State().Connected);
    EXPECT_FALSE(c.client.State().Connecting);
    EXPECT_EQ(c.Count("***DISCONNECTED***"), 1);
    EXPECT_EQ(c.host.StatusTexts[1], " Disconnected");
    EXPECT_FALSE(c.host.BusyCursor);
    // Unlike a disconnect by click, a failed connect starts the countdown when Reconnect is on.
    EXPECT_TRUE(c.client.Link().CountdownRunning());
}

TEST(Tls, AServerThatAcceptsAndStallsDoesNotFreezeTheWindow) {
    // Accepts, then never answers the handshake.
    ScriptServer server([](ScriptConnection& conn) { conn.WaitClosed(5000); });
    NetClient c;
    c.SetServer(server.Address());
    c.client.Settings().UseSSL = true;
    // Shorter than the five seconds the server holds the connection, so the client's own limit
    // ends the handshake and not a close from the other side.
    c.client.Link().ConnectTimeoutMs = 1500;
    bool returned = false, timerRanDuringConnect = false;
    // The flag becomes true only if the timer fires while Connect1Click is still running, that is,
    // if the event loop is served during the handshake. With a blocked loop the timer would fire
    // later, in the pump, find returned already set and leave the flag false.
    QTimer::singleShot(20, [&] { timerRanDuringConnect = !returned; });
    c.client.Link().Connect1Click();
    returned = true;
    // Also lets a late timer fire while the locals it refers to still exist.
    Pump(50);
    EXPECT_TRUE(timerRanDuringConnect);
    EXPECT_FALSE(c.client.State().Connected);
    EXPECT_EQ(c.client.Link().Connection().LastError(), "TLS handshake timed out");
    EXPECT_TRUE(c.Shows("***DISCONNECTED***"));
}
