/*
 * Runs an ngircd child process for a test out of a temporary directory of its own. Start settles
 * the ports, writes the configuration and, for TLS, the certificates, then hands over to Restart,
 * which spawns the server and waits for its ports. Options and directory outlive a Stop, so
 * Restart can bring the server back on the same ports. The destructor stops the process before it
 * deletes the directory.
 */
#include "ngircd_peer.h"

#include "peer_process.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

// Three openssl runs: a self-signed CA, a key with a signing request for the server, then the
// certificate signed by that CA. The last run reads files of the first two, so the first failure
// ends it with false.
bool MakeTestCertificates(const std::string& dir, const std::string& subjectAltName) {
    const std::string log = dir + "/openssl.log";
    // EC keys: made in milliseconds, unlike RSA.
    const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                         "-nodes"};
    std::vector<std::string> ca = {"openssl", "req", "-x509"};
    ca.insert(ca.end(), ec.begin(), ec.end());
    ca.insert(ca.end(), {"-keyout", dir + "/ca.key", "-out", dir + "/ca.pem", "-days", "2", "-subj",
                         "/CN=Quorvel Test CA"});
    if (!RunCommand(ca, log))
        return false;
    std::vector<std::string> csr = {"openssl", "req"};
    csr.insert(csr.end(), ec.begin(), ec.end());
    csr.insert(csr.end(), {"-keyout", dir + "/server.key", "-out", dir + "/server.csr", "-subj",
                           "/CN=Quorvel test server"});
    if (!RunCommand(csr, log))
        return false;
    // The request carries no subjectAltName, so the signing step takes it from this extension
    // file.
    WriteTextFile(dir + "/ext.cnf", "subjectAltName=" + subjectAltName + "\n");
    if (!RunCommand({"openssl", "x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem", "-CAkey",
                     dir + "/ca.key", "-CAcreateserial", "-out", dir + "/server.pem", "-days", "2",
                     "-extfile", dir + "/ext.cnf"},
                    log))
        return false;
    // ca.key is left out: only openssl reads it here.
    for (auto f : {"/ca.pem", "/server.pem", "/server.key"})
        chmod((dir + f).c_str(), 0644);
    return true;
}

NgircdPeer::~NgircdPeer() {
    Stop();
    RemoveTree(m_dir);
}

std::string NgircdPeer::Log() const {
    std::ifstream f(m_dir + "/ngircd.log");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

namespace {
const char* const kFfdhe2048 = "-----BEGIN DH PARAMETERS-----\n"
                               "MIIBCAKCAQEA//////////+t+FRYortKmq/cViAnPTzx2LnFg84tNpWp4TZBFGQz\n"
                               "+8yTnc4kmz75fS/jY2MMddj2gbICrsRhetPfHtXV/WVhJDP1H18GbtCFY2VVPe0a\n"
                               "87VXE15/V8k1mE8McODmi3fipona8+/och3xWKE2rec1MKzKT0g6eXq8CrGCsyT7\n"
                               "YdEIqUuyyOP7uWrat2DX9GgdT0Kj3jlN9K5W7edjcrsZCwenyO4KbXCeAvzhzffi\n"
                               "7MA0BM0oNC9hkXL+nOmFg/+OTxIy7vKBg8P+OxtMb61zO7X8vC7CIAXFjvGDfRaD\n"
                               "ssbzSibBsu/6iGtCOGEoXJf//////////wIBAg==\n"
                               "-----END DH PARAMETERS-----\n";

} // namespace

bool NgircdPeer::Start(const NgircdOptions& options) {
    m_options = options;
    if (m_dir.empty())
        m_dir = MakeTempDir("quorvel-ngircd");
    if (m_dir.empty())
        return false;
    // Picked ports are stored in m_options, so Restart and Port() see the real number and not 0.
    if (!m_options.Port)
        m_options.Port = FreeLocalPort();
    if (m_options.Tls && !m_options.TlsPort)
        m_options.TlsPort = FreeLocalPort();
    // The server drops to "nobody" when started as root: its pid directory must be writable.
    std::string run = m_dir + "/run";
    mkdir(run.c_str(), 0777);
    // mkdir's mode is narrowed by the umask (0777 under umask 022 gives 0755), so chmod sets it in
    // full.
    chmod(run.c_str(), 0777);
    std::string conf = "[Global]\n"
                       "Name = " +
                       std::string(kServerName) +
                       "\n"
                       "Info = Quorvel test server\n"
                       "Listen = 127.0.0.1\n"
                       "Ports = " +
                       std::to_string(m_options.Port) +
                       "\n"
                       "PidFile = " +
                       run +
                       "/ngircd.pid\n"
                       "MotdPhrase = " +
                       m_options.Motd + "\n";
    if (!m_options.Password.empty())
        conf += "Password = " + m_options.Password + "\n";
    // No penalty delays and no PAM, DNS or ident lookups, so a test's login does not wait for
    // them.
    conf += "[Limits]\nMaxPenaltyTime = 0\nMaxNickLength = 30\nPingTimeout = 120\n"
            "[Options]\nPAM = no\nDNS = no\nIdent = no\n";
    if (m_options.Tls) {
        if (!MakeTestCertificates(m_dir, m_options.SubjectAltName))
            return false;
        // Without a DHFile ngircd computes fresh 2048-bit parameters at every start, which takes
        // seconds on a busy machine; the published ffdhe2048 group (RFC 7919) serves as well.
        WriteTextFile(m_dir + "/dh.pem", kFfdhe2048);
        conf += "[SSL]\nCertFile = " + m_dir + "/server.pem\nKeyFile = " + m_dir +
                "/server.key\nDHFile = " + m_dir + "/dh.pem\nPorts = " + std::to_string(m_options.TlsPort) +
                "\n";
    }
    WriteTextFile(m_dir + "/ngircd.conf", conf);
    return Restart();
}

bool NgircdPeer::Restart() {
    Stop();
    // -n keeps ngircd in the foreground: a daemon would fork away, and m_pid would no longer be
    // the server's pid.
    m_pid = SpawnProcess({"ngircd", "-n", "-f", m_dir + "/ngircd.conf"}, m_dir + "/ngircd.log");
    if (m_pid <= 0)
        return false;
    // The ports are tried in turn with 5000 ms each, so a TLS start may take about 10 seconds to
    // fail.
    bool up = WaitForPort(m_options.Port, 5000) && (!m_options.Tls || WaitForPort(m_options.TlsPort, 5000));
    if (!up)
        Stop();
    return up;
}

// The reset to -1 makes a second call harmless: a reaped pid may already belong to another
// process.
void NgircdPeer::Stop() {
    if (m_pid > 0)
        StopProcess(m_pid);
    m_pid = -1;
}
