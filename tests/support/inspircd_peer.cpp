/*
 * Runs an IRC server and the services linked to it as child processes, with their configurations,
 * certificates, logs and database in one temporary directory. Start writes the files, launches the
 * server, waits for its ports and then launches the services, whose log tells when the link is up.
 * RegisterAccount and AddCertificate then act as ordinary IRC clients through RawClient and talk
 * to NickServ, so they need a Start with services, and the account must exist before a certificate
 * is added. Stop ends the processes but keeps the directory and its logs; the destructor removes
 * them.
 */
#include "inspircd_peer.h"
#include "ngircd_peer.h"
#include "peer_process.h"

#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A file that does not exist yet reads as empty, so callers can poll a log before the daemon has
// created it.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Both daemons refuse to run as root: started as root, they drop to nobody first.
std::vector<std::string> AsNobody(std::vector<std::string> argv) {
    if (getuid() != 0)
        return argv;
    // --clear-groups drops root's supplementary groups, and "--" ends setpriv's own options so
    // that the daemon's flags are passed through to it.
    std::vector<std::string> wrapped = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                        "--"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

// Rereads the whole file each round, so text written before the call counts, and so does a line
// that was half written in the previous round.
bool WaitForText(const std::string& path, const std::string& text, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadAll(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Builds the InspIRCd configuration. The server and services names, the link port and the link
// password must agree with ServicesConfig, or the two daemons will not link. A tlsPort of 0 leaves
// out everything about TLS.
std::string ServerConfig(const std::string& dir, int port, int linkPort, int tlsPort, bool sts) {
    std::string p = std::to_string(port), l = std::to_string(linkPort);
    std::string modules;
    // spanningtree provides the server link; services_account and sasl connect client logins with
    // the services.
    for (const char* m : {"spanningtree", "services_account", "svshold", "cap", "sasl", "ircv3",
                          "ircv3_servertime", "ircv3_capnotify", "ircv3_msgid", "ircv3_ctctags",
                          "ircv3_accounttag", "ircv3_batch", "ircv3_chghost", "ircv3_invitenotify",
                          "ircv3_echomessage", "namesx", "uhnames", "chghost", "servprotect"})
        modules += "<module name=\"" + std::string(m) + "\">\n";
    // requestclientcert asks clients for a certificate, and sslinfo makes its fingerprint
    // available. The sha256 hash has to be the digest MakeClientCertificate computes, or a
    // fingerprint added to an account would never match.
    if (tlsPort > 0)
        modules += "<module name=\"ssl_gnutls\">\n<module name=\"sslinfo\">\n"
                   "<sslprofile name=\"Clients\" provider=\"gnutls\" certfile=\"" +
                   dir + "/server.pem\" keyfile=\"" + dir +
                   "/server.key\" hash=\"sha256\" requestclientcert=\"yes\">\n"
                   "<bind address=\"127.0.0.1\" port=\"" +
                   std::to_string(tlsPort) + "\" type=\"clients\" sslprofile=\"Clients\">\n";
    // The policy names the TLS port, so sts has no effect without one.
    if (tlsPort > 0 && sts)
        modules += "<module name=\"ircv3_sts\">\n<sts host=\"*\" port=\"" + std::to_string(tlsPort) +
                   "\" duration=\"300\">\n";
    // Host name and ident lookups are off so that logins do not wait for them, and the connection
    // limits and command rate are high because the test clients all come from one address. Raw
    // user traffic is kept out of the log, and flush="1" writes each entry at once, so ServerLog()
    // is current while the server runs.
    return "<config format=\"xml\">\n"
           "<server name=\"" +
           std::string(InspircdPeer::kServerName) +
           "\" description=\"Quorvel test server\" network=\"QuorvelNet\" id=\"0AA\">\n"
           "<admin name=\"Test\" nick=\"test\" email=\"test@localhost\">\n"
           "<path configdir=\"" +
           dir + "\" datadir=\"" + dir + "\" logdir=\"" + dir +
           "\">\n"
           "<pid file=\"" +
           dir +
           "/inspircd.pid\">\n"
           "<bind address=\"127.0.0.1\" port=\"" +
           p +
           "\" type=\"clients\">\n"
           "<bind address=\"127.0.0.1\" port=\"" +
           l +
           "\" type=\"servers\">\n"
           "<connect allow=\"*\" resolvehostnames=\"no\" useident=\"no\" timeout=\"60\" pingfreq=\"120\" "
           "localmax=\"100\" globalmax=\"100\" maxconnwarn=\"off\" limit=\"100\" threshold=\"100\" "
           "commandrate=\"100000\" fakelag=\"no\">\n"
           "<dns server=\"127.0.0.1\" timeout=\"1\">\n"
           "<log method=\"file\" type=\"* -USERINPUT -USEROUTPUT\" level=\"debug\" target=\"" +
           dir + "/inspircd.log\" flush=\"1\">\n" + modules + "<link name=\"" + InspircdPeer::kServicesName +
           "\" ipaddr=\"127.0.0.1\" port=\"" + l +
           "\" allowmask=\"127.0.0.0/8\" sendpass=\"linkpass\" recvpass=\"linkpass\">\n"
           "<uline server=\"" +
           InspircdPeer::kServicesName +
           "\" silent=\"yes\">\n"
           "<sasl target=\"" +
           InspircdPeer::kServicesName + "\">\n";
}

// Builds the Atheme configuration, the other end of the link. The uplink block must name the
// server as ServerConfig does, and the numeric "00A" must differ from the server's id "0AA", since
// ids are unique within a network.
std::string ServicesConfig(const std::string& dir, int linkPort) {
    std::string modules;
    for (const char* m :
         {"protocol/inspircd", "backend/opensex", "crypto/pbkdf2v2", "nickserv/main", "nickserv/register",
          "nickserv/identify", "nickserv/cert", "saslserv/main", "saslserv/plain", "saslserv/external"})
        modules += "loadmodule \"modules/" + std::string(m) + "\";\n";
    return modules +
           "serverinfo {\n"
           "  name = \"" +
           InspircdPeer::kServicesName +
           "\";\n"
           "  desc = \"Quorvel test services\";\n"
           "  numeric = \"00A\";\n"
           "  recontime = 2;\n"
           "  netname = \"QuorvelNet\";\n"
           "  hidehostsuffix = \"users.quorvel.test\";\n"
           "  adminname = \"Test\";\n"
           "  adminemail = \"test@localhost\";\n"
           "  registeremail = \"noreply@localhost\";\n"
           "  auth = none;\n"
           "  mta = \"/bin/false\";\n"
           "  loglevel = { all; };\n"
           "  maxlogins = 5;\n  maxusers = 5;\n  mdlimit = 30;\n  casemapping = ascii;\n"
           "};\n"
           "uplink \"" +
           InspircdPeer::kServerName +
           "\" {\n"
           "  host = \"127.0.0.1\";\n"
           "  port = " +
           std::to_string(linkPort) +
           ";\n"
           "  send_password = \"linkpass\";\n"
           "  receive_password = \"linkpass\";\n"
           "};\n"
           "general {\n"
           "  permissive_mode = no;\n  helpchan = \"#help\";\n  verbose_wallops = no;\n  join_chans = no;\n"
           "  leave_chans = no;\n  uflags = { };\n  cflags = { };\n  raw = no;\n  flood_msgs = 0;\n"
           "  flood_time = 10;\n  commit_interval = 5;\n  default_clone_allowed = 5;\n  default_clone_warn = "
           "4;\n"
           "  uplink_sendq_limit = 1048576;\n  language = \"en\";\n"
           "};\n"
           "nickserv {\n  nick = \"NickServ\";\n  user = \"NickServ\";\n  host = \"services.quorvel.test\";\n"
           "  real = \"Nickname Services\";\n  spam = no;\n  maxnicks = 5;\n  expire = 30;\n"
           "};\n"
           "saslserv {\n  nick = \"SaslServ\";\n  user = \"SaslServ\";\n  host = \"services.quorvel.test\";\n"
           "  real = \"SASL Authentication Agent\";\n"
           "};\n"
           "logfile \"" +
           dir + "/atheme.log\" { all; };\n";
}

// A plain client connection for set-up steps.
class RawClient {
public:
    // A failed connection leaves m_fd at -1, which makes Send and WaitFor return false, so callers
    // need no separate check.
    explicit RawClient(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~RawClient() {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Send(const std::string& line) {
        std::string l = line + "\r\n";
        // A partial write counts as failure; the rest of the line is not sent.
        return m_fd >= 0 && write(m_fd, l.data(), l.size()) == static_cast<ssize_t>(l.size());
    }
    // Reads until a line holds `text` (answering PINGs); false on close or time-out.
    bool WaitFor(const std::string& text, int timeoutMs) {
        // The deadline spans all reads. Lines are consumed up to and including the match, so
        // successive waits must follow the order in which the server sends its replies.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            size_t nl;
            // Buffered lines are handled before the socket is polled, because one read may have
            // brought in several. An incomplete line stays in m_buf: after "a\nb", "a" is examined
            // and "b" waits for its line end.
            while ((nl = m_buf.find('\n')) != std::string::npos) {
                std::string line = m_buf.substr(0, nl);
                m_buf.erase(0, nl + 1);
                // The token is sent back as received: "PING :abc" is answered with "PONG :abc". A
                // client that leaves PINGs unanswered gets disconnected.
                if (line.rfind("PING ", 0) == 0)
                    Send("PONG " + line.substr(5));
                if (line.find(text) != std::string::npos)
                    return true;
            }
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - std::chrono::steady_clock::now())
                                            .count());
            if (m_fd < 0 || left <= 0)
                return false;
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, left) <= 0)
                return false;
            char buf[4096];
            ssize_t n = read(m_fd, buf, sizeof buf);
            // 0 means the server closed the connection, a negative value that the read failed.
            if (n <= 0)
                return false;
            m_buf.append(buf, static_cast<size_t>(n));
        }
    }

private:
    int m_fd = -1;
    // Received bytes not yet examined; kept between WaitFor calls so that lines after a match are
    // not lost.
    std::string m_buf;
};

} // namespace

// Makes a key and a signing request, has the CA sign it, then optionally reads the fingerprint
// back. The CA's ca.pem and ca.key must already be in dir. -nodes leaves the key unencrypted, so
// no step stops to ask for a passphrase.
bool MakeClientCertificate(const std::string& dir, const std::string& commonName, std::string* fingerprint) {
    const std::string log = dir + "/client-openssl.log";
    if (!RunCommand({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", dir + "/client.key", "-out", dir + "/client.csr", "-subj",
                     "/CN=" + commonName},
                    log))
        return false;
    // -CAcreateserial creates the CA's serial number file if there is none yet.
    if (!RunCommand({"openssl", "x509", "-req", "-in", dir + "/client.csr", "-CA", dir + "/ca.pem", "-CAkey",
                     dir + "/ca.key", "-CAcreateserial", "-out", dir + "/client.crt", "-days", "2"},
                    log))
        return false;
    // A null fingerprint skips this step; the PEM file is still written.
    if (fingerprint) {
        // The file passed to RunCommand for its output is read back below as the result.
        const std::string out = dir + "/client.fp";
        if (!RunCommand({"openssl", "x509", "-in", dir + "/client.crt", "-noout", "-fingerprint", "-sha256"},
                        out))
            return false;
        // "sha256 Fingerprint=AB:CD:..." -> "abcd..."
        std::string text = ReadAll(out);
        fingerprint->clear();
        // Starts after "=" because the label itself contains hex digits, such as the "a256" in
        // "sha256". Colons and the line end are dropped by the digit test.
        for (char ch : text.substr(text.find('=') + 1))
            if (isxdigit(static_cast<unsigned char>(ch)))
                fingerprint->push_back(static_cast<char>(tolower(static_cast<unsigned char>(ch))));
    }
    return WriteTextFile(dir + "/client.pem", ReadAll(dir + "/client.crt") + ReadAll(dir + "/client.key"));
}

InspircdPeer::~InspircdPeer() {
    // The daemons write into the directory, so they are stopped before it is removed.
    Stop();
    if (!m_dir.empty())
        RemoveTree(m_dir);
}

std::string InspircdPeer::ServerLog() const {
    // inspircd.log is written by the server itself, while inspircd.out holds the output captured
    // from the process, which helps when it fails before opening its log.
    return ReadAll(m_dir + "/inspircd.log") + ReadAll(m_dir + "/inspircd.out");
}

std::string InspircdPeer::ServicesLog() const {
    return ReadAll(m_dir + "/atheme.out") + ReadAll(m_dir + "/atheme.log");
}

bool InspircdPeer::Start(bool tls, bool sts, bool services) {
    // A directory from an earlier Start is used again.
    if (m_dir.empty())
        m_dir = MakeTempDir("quorvel-inspircd");
    if (m_dir.empty())
        return false;
    // The daemons write their pid, logs and database here as nobody.
    chmod(m_dir.c_str(), 0777);
    m_port = FreeLocalPort();
    m_linkPort = FreeLocalPort();
    // Clients and the services need separate listeners, so a repeated number is drawn again.
    if (m_linkPort == m_port)
        m_linkPort = FreeLocalPort();
    if (tls) {
        m_tlsPort = FreeLocalPort();
        // The server configuration refers to server.pem and server.key, so they must exist before
        // the server starts.
        if (!MakeTestCertificates(m_dir, "DNS:localhost,IP:127.0.0.1"))
            return false;
    }
    WriteTextFile(m_dir + "/inspircd.conf", ServerConfig(m_dir, m_port, m_linkPort, m_tlsPort, sts));
    WriteTextFile(m_dir + "/atheme.conf", ServicesConfig(m_dir, m_linkPort));
    // Gives the services a database file with no accounts in it.
    WriteTextFile(m_dir + "/services.db", "");
    // The files belong to the user running the test, but the daemons may run as nobody, who must
    // read the configurations and rewrite the database.
    for (const char* f : {"/inspircd.conf", "/atheme.conf", "/services.db"})
        chmod((m_dir + f).c_str(), 0666);
    // --nofork keeps the server in the spawned process, so m_server is the pid that Stop has to
    // end.
    m_server =
        SpawnProcess(AsNobody({"inspircd", "--nofork", "--nopid", "--config", m_dir + "/inspircd.conf"}),
                     m_dir + "/inspircd.out");
    // The link port is awaited too, since the services connect to it next. Each port gets up to 10
    // seconds, and a failure stops whatever was started.
    if (m_server <= 0 || !WaitForPort(m_port, 10000) || !WaitForPort(m_linkPort, 10000) ||
        (tls && !WaitForPort(m_tlsPort, 10000))) {
        Stop();
        return false;
    }
    if (!services)
        return true;
    // -n keeps the services in the foreground, so m_services stays the right pid.
    m_services = SpawnProcess(AsNobody({"atheme-services", "-n", "-c", m_dir + "/atheme.conf", "-D", m_dir,
                                        "-l", m_dir + "/atheme.log", "-p", m_dir + "/atheme.pid"}),
                              m_dir + "/atheme.out");
    // The services have no port of their own to wait for, so their log is watched instead. Before
    // the synching is done, clients may not find NickServ on the network yet.
    if (m_services <= 0 || !WaitForText(m_dir + "/atheme.log", "finished synching with uplink", 15000)) {
        Stop();
        return false;
    }
    return true;
}

bool InspircdPeer::RegisterAccount(const std::string& nick, const std::string& password) {
    RawClient c(m_port);
    c.Send("NICK " + nick);
    c.Send("USER " + nick + " 0 * :" + nick);
    // 001 is the welcome reply; until it arrives the client is not logged on and cannot message
    // NickServ.
    if (!c.WaitFor(" 001 ", 10000))
        return false;
    c.Send("PRIVMSG NickServ :REGISTER " + password + " " + nick + "@example.org");
    bool ok = c.WaitFor("registered", 10000);
    c.Send("QUIT :done");
    // The server answers QUIT with ERROR as it closes the connection. Waiting for it means the
    // nick is free again when this returns; a time-out here does not change the result.
    c.WaitFor("ERROR", 3000);
    return ok;
}

bool InspircdPeer::AddCertificate(const std::string& nick, const std::string& password,
                                  const std::string& fingerprint) {
    RawClient c(m_port);
    // Connects under a nick of its own, such as "bob_cert" for "bob", so it does not clash with a
    // client already using the account's nick. IDENTIFY therefore has to name the account.
    c.Send("NICK " + nick + "_cert");
    c.Send("USER cert 0 * :cert");
    if (!c.WaitFor(" 001 ", 10000))
        return false;
    c.Send("PRIVMSG NickServ :IDENTIFY " + nick + " " + password);
    // CERT ADD applies to the account the client is logged in to, so it must wait for this
    // confirmation.
    if (!c.WaitFor("You are now identified", 10000))
        return false;
    c.Send("PRIVMSG NickServ :CERT ADD " + fingerprint);
    bool ok = c.WaitFor("Added fingerprint", 10000);
    c.Send("QUIT :done");
    c.WaitFor("ERROR", 3000);
    return ok;
}

// The services go first, so they do not lose their uplink and try to reconnect while being
// stopped. Resetting each pid to -1 makes a second call, such as the destructor's, harmless: a pid
// that the system may have reused is not signalled.
void InspircdPeer::Stop() {
    if (m_services > 0)
        StopProcess(m_services);
    m_services = -1;
    if (m_server > 0)
        StopProcess(m_server);
    m_server = -1;
}
