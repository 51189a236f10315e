#pragma once
// A real SOCKS5 proxy for tests: microsocks on 127.0.0.1, optionally with user name and password.
#include <string>
#include <sys/types.h>

class SocksPeer {
public:
    SocksPeer() = default;
    ~SocksPeer();
    SocksPeer(const SocksPeer&) = delete;
    SocksPeer& operator=(const SocksPeer&) = delete;

    // user empty: no authentication.
    bool Start(const std::string& user = "", const std::string& pass = "");
    void Stop();
    int Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    int m_port = 0;
    pid_t m_pid = -1;
    std::string m_dir;
};
