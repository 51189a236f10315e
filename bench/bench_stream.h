#pragma once
// What several benchmarks share: the loopback stream of a 2,000-nick channel and its coloured
// lines, sending all of a text, a process's memory figures, an Xvfb of the bench's own, and the
// client's settings for the loopback server.
#include "config/settings.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace bench {

// The welcome, the JOIN of #bench and a NAMES reply of 2,000 nicks (every tenth an operator).
inline std::string ChannelHeader() {
    std::string s = ":irc.bench.test 001 ann :Welcome to the bench network ann!ann@127.0.0.1\r\n";
    s += ":ann!ann@127.0.0.1 JOIN :#bench\r\n";
    std::string names;
    for (int i = 0; i < 2000; ++i) {
        names += (i % 10 == 0 ? "@" : "") + std::string("user") + std::to_string(i) + " ";
        if (names.size() > 400 || i == 1999) {
            s += ":irc.bench.test 353 ann = #bench :" + names + "\r\n";
            names.clear();
        }
    }
    s += ":irc.bench.test 366 ann #bench :End of NAMES list\r\n";
    return s;
}

// Channel line number i from one of eight speakers, with colour and bold codes; `extra` goes
// right after the number.
inline std::string ChannelLine(int i, std::string_view extra = {}) {
    static const char* nicks[] = {"alice", "bob", "carol", "dave", "erin", "frank", "grace", "heidi"};
    const std::string n = nicks[i % 8];
    return ":" + n + "!~" + n + "@host" + std::to_string(i % 97) + ".example PRIVMSG #bench :line " +
           std::to_string(i) + std::string(extra) +
           " \x03"
           "04red\x03 and \x02"
           "bold\x02 \x03"
           "12,08blue on yellow\x03 plain text\r\n";
}

inline bool SendAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A listening socket on 127.0.0.1 at a port the system picks; -1 when there is none.
inline int ListenLoopback(int& port, int backlog = 4) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// A connection to 127.0.0.1:port; -1 when it fails.
inline int ConnectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A figure of /proc/PID/status in kB ("VmRSS:", "VmHWM:"); 0 when there is none.
inline long StatusKb(pid_t pid, const char* key) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key) + 1);
    return 0;
}

// Xvfb on :display, local connections only; returns once its socket is there (or after 5 s).
inline pid_t StartXvfb(int display) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string d = ":" + std::to_string(display);
        execlp("Xvfb", "Xvfb", d.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string sock = "/tmp/.X11-unix/X" + std::to_string(display);
    for (int i = 0; i < 100; ++i) {
        struct stat st {};
        if (::stat(sock.c_str(), &st) == 0)
            return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pid;
}

// Xvfb on a display of this process's own, with Qt pointed at it; the Xvfb process.
inline pid_t StartXvfbForQt() {
    const int display = 90 + static_cast<int>(getpid() % 100);
    const pid_t xvfb = StartXvfb(display);
    ::setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return xvfb;
}

// One server, the loopback one on port, as "ann", without reconnects or logs.
inline void UseLoopbackServer(TSettings& s, int port) {
    s.Servers = {"127.0.0.1:" + std::to_string(port)};
    s.ServerCount = 1;
    s.ActiveServer = 0;
    s.Nickname = "ann";
    s.Reconnect = false;
    s.SaveLog = false;
}

} // namespace bench
