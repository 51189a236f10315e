// A failed connect says why in the server window, after the disconnection line.
#include "connection_fixture.h"
#include "support/ngircd_peer.h"
#include "support/peer_process.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port nobody listens on (bound once to learn a free one, then closed).
int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
    socklen_t len = sizeof sin;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len);
    ::close(fd);
    return ntohs(sin.sin_port);
}

// The text after the disconnection line.
std::string AfterDisconnected(NetClient& c) {
    std::string text = c.ServerText();
    size_t at = text.find("***DISCONNECTED***");
    return at == std::string::npos ? std::string() : text.substr(at);
}

TEST(ConnectFailure, RefusedIsSaidAfterTheDisconnectionLine) {
    NetClient c;
    const int port = ClosedPort();
    c.SetServer("127.0.0.1:" + std::to_string(port));
    c.client.Link().Connect1Click();
    EXPECT_FALSE(c.client.State().Connected);
    EXPECT_EQ(c.Count("***DISCONNECTED***"), 1);
    EXPECT_NE(
        AfterDisconnected(c).find("Connection to 127.0.0.1:" + std::to_string(port) + " failed: refused"),
        std::string::npos)
        << c.ServerText();
}

TEST(ConnectFailure, AnUntrustedCertificateIsSaidWithItsReason) {
    NgircdOptions o;
    o.Tls = true;
    NgircdPeer server;
    ASSERT_TRUE(server.Start(o)) << server.Log();
    // Another CA, which did not sign the server's certificate.
    std::string other = MakeTempDir("quorvel-otherca");
    ASSERT_TRUE(MakeTestCertificates(other, "DNS:localhost"));
    {
        ScopedEnv ca("SSL_CERT_FILE", other + "/ca.pem");
        NetClient c;
        c.SetServer("localhost:" + std::to_string(server.TlsPort()));
        c.client.Settings().UseSSL = true;
        c.client.Link().Connect1Click();
        EXPECT_FALSE(c.client.State().Connected);
        const std::string reason = c.client.Link().Connection().LastError();
        EXPECT_NE(AfterDisconnected(c).find("failed: the TLS certificate was rejected (" + reason + ")"),
                  std::string::npos)
            << c.ServerText();
    }
    RemoveTree(other);
}

} // namespace
