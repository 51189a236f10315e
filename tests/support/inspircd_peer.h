#pragma once
// A real IRCv3 network for tests: InspIRCd 3 on 127.0.0.1 linked to Atheme services over a local
// server link, so SASL logins are checked against real accounts. Both are started by the test in a
// temporary directory, run as "nobody", and stopped by their pids.
#include <string>
#include <sys/types.h>

// A client certificate for the CA in dir (made by MakeTestCertificates) with its key in one PEM file,
// dir + "/client.pem"; its SHA-256 fingerprint in lower-case hex goes to *fingerprint.
bool MakeClientCertificate(const std::string& dir, const std::string& commonName, std::string* fingerprint);

class InspircdPeer {
public:
    InspircdPeer() = default;
    ~InspircdPeer();
    InspircdPeer(const InspircdPeer&) = delete;
    InspircdPeer& operator=(const InspircdPeer&) = delete;

    // Writes both configurations, starts the server and the services, and waits until the services
    // have finished synching with the server; true once a client can log in.
    // With tls, a second client port speaks TLS with a certificate of a test CA (CaFile()) and
    // passes client certificate fingerprints on to the services. With sts as well, the server
    // offers an STS policy of 300 seconds for the TLS port. Without services, only the server runs.
    bool Start(bool tls = false, bool sts = false, bool services = true);
    void Stop();

    // Registers an account with NickServ over a client connection of its own (auth = none makes
    // it usable at once); true when NickServ confirms it.
    bool RegisterAccount(const std::string& nick, const std::string& password);

    int Port() const { return m_port; }
    int TlsPort() const { return m_tlsPort; }
    std::string CaFile() const { return m_dir + "/ca.pem"; }
    // Adds a certificate fingerprint (SHA-256, hex) to an account, identified by its password.
    bool AddCertificate(const std::string& nick, const std::string& password, const std::string& fingerprint);
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string Dir() const { return m_dir; }
    std::string ServerLog() const;
    std::string ServicesLog() const;
    static constexpr const char* kServerName = "irc.quorvel.test";
    static constexpr const char* kServicesName = "services.quorvel.test";

private:
    std::string m_dir;
    int m_port = 0;
    int m_linkPort = 0;
    int m_tlsPort = 0;
    pid_t m_server = -1;
    pid_t m_services = -1;
};
