#pragma once
// A real IRC server for tests: ngircd on 127.0.0.1, plain and optionally TLS with a certificate
// signed by a CA made for the test (point SSL_CERT_FILE at CaFile() to trust it).
#include <string>
#include <sys/types.h>

// A CA (ca.pem, ca.key) and a server certificate (server.pem, server.key) in dir for the given
// subjectAltName; false when openssl fails.
bool MakeTestCertificates(const std::string& dir, const std::string& subjectAltName);

struct NgircdOptions {
    bool Tls = false;
    std::string SubjectAltName = "DNS:localhost,IP:127.0.0.1";
    std::string Password; // server password (PASS) when not empty
    int Port = 0;         // 0: pick a free one
    int TlsPort = 0;
    std::string Motd = "Welcome to the Quorvel test server";
};

class NgircdPeer {
public:
    NgircdPeer() = default;
    ~NgircdPeer();
    NgircdPeer(const NgircdPeer&) = delete;
    NgircdPeer& operator=(const NgircdPeer&) = delete;

    // Writes the configuration (and certificates) and starts the server; true once it accepts.
    bool Start(const NgircdOptions& options = {});
    // Stops the server by its pid (SIGTERM); the directory stays for a restart on the same ports.
    void Stop();
    // Starts it again with the same options and ports.
    bool Restart();
    bool Running() const { return m_pid > 0; }

    int Port() const { return m_options.Port; }
    int TlsPort() const { return m_options.TlsPort; }
    std::string CaFile() const { return m_dir + "/ca.pem"; }
    std::string Dir() const { return m_dir; }
    std::string Log() const;
    static constexpr const char* kServerName = "irc.quorvel.test";

private:
    NgircdOptions m_options;
    std::string m_dir;
    pid_t m_pid = -1;
};
