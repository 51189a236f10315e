// The client certificate of ClientCert offered in the TLS handshake: to OpenSSL's own test server,
// which asks for one and writes the subject it got into its log.
#include "connection/connection_fixture.h"
#include "support/inspircd_peer.h"
#include "support/ngircd_peer.h"
#include "support/peer_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

} // namespace

TEST(ClientCert, OfferedInTheHandshakeAndAnUnusableFileFailsTheConnection) {
    std::string dir = MakeTempDir("quorvel-cert");
    ASSERT_TRUE(MakeTestCertificates(dir, "DNS:localhost,IP:127.0.0.1"));
    ASSERT_TRUE(MakeClientCertificate(dir, "Quorvel client ann", nullptr));
    const int port = FreeLocalPort();
    const std::string log = dir + "/s_server.log";
    // -Verify: the handshake needs a client certificate; -rev: no terminal input is read.
    pid_t server = SpawnProcess({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port),
                                 "-cert", dir + "/server.pem", "-key", dir + "/server.key", "-CAfile",
                                 dir + "/ca.pem", "-Verify", "1", "-rev"},
                                log);
    ASSERT_GT(server, 0);
    ASSERT_TRUE(WaitForPort(port, 5000));
    ScopedEnv trust("SSL_CERT_FILE", dir + "/ca.pem");
    struct Case {
        std::string cert;
        bool connects;
    } cases[] = {{dir + "/client.pem", true}, {dir + "/missing.pem", false}, {dir + "/ca.pem", false}};
    for (const auto& cs : cases) {
        NetClient c;
        c.SetServer("127.0.0.1:" + std::to_string(port));
        c.client.Settings().UseSSL = true;
        c.client.Settings().ClientCert = cs.cert;
        c.client.Link().Connect1Click();
        EXPECT_EQ(c.client.State().Connected, cs.connects) << cs.cert;
        if (cs.connects)
            EXPECT_TRUE(WaitFor([&] { return ReadAll(log).find("Quorvel client ann") != std::string::npos; }))
                << ReadAll(log);
        c.client.Link().Disconnect();
    }
    StopProcess(server);
    RemoveTree(dir);
}
