/*
 * Runs microsocks as a child process for a test: Start ends an earlier instance, spawns a new one
 * and returns true once it accepts connections.
 */
#include "socks_peer.h"

#include "peer_process.h"

SocksPeer::~SocksPeer() {
    Stop();
    RemoveTree(m_dir);
}

bool SocksPeer::Start(const std::string& user, const std::string& pass) {
    Stop();
    if (m_dir.empty())
        m_dir = MakeTempDir("quorvel-socks");
    // Picked anew by each Start, so Port() and Address() must be read again afterwards.
    m_port = FreeLocalPort();
    // -i 127.0.0.1 always: its default listens on every interface.
    std::vector<std::string> argv = {"microsocks", "-i", "127.0.0.1", "-p", std::to_string(m_port)};
    if (!user.empty()) {
        argv.insert(argv.end(), {"-u", user, "-P", pass});
    }
    m_pid = SpawnProcess(argv, m_dir + "/microsocks.log");
    if (m_pid <= 0)
        return false;
    if (!WaitForPort(m_port, 5000)) {
        Stop();
        return false;
    }
    return true;
}

void SocksPeer::Stop() {
    if (m_pid > 0)
        StopProcess(m_pid);
    m_pid = -1;
}
