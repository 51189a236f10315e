#pragma once
// A loopback server of our own for what real peers never send: short or garbled SOCKS replies,
// resets, endless lines, silence. Each accepted connection runs the test's script on a thread of
// its own; the destructor ends every connection and waits for the scripts.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptConnection {
public:
    ScriptConnection(int fd, const std::atomic<bool>& stopping, std::function<void(int)> onClose)
        : m_fd(fd), m_stopping(stopping), m_onClose(std::move(onClose)) {}
    ~ScriptConnection();

    bool Send(const std::string& bytes);
    // Reads exactly n bytes; returns fewer on close, time-out or server stop.
    std::string Read(size_t n, int timeoutMs = 5000);
    // Reads up to LF (removed with a CR before it); false on close, time-out or stop.
    bool ReadLine(std::string& line, int timeoutMs = 5000);
    // Waits until the client has closed its side (or timeoutMs passed); true when closed.
    bool WaitClosed(int timeoutMs = 5000);
    // Closes with a TCP reset instead of an orderly close.
    void Reset();
    void Close();
    bool Stopping() const { return m_stopping.load(); }
    int Fd() const { return m_fd; }
    // Lines read so far by ReadLine, in order.
    std::vector<std::string> Lines;

private:
    int m_fd;
    const std::atomic<bool>& m_stopping;
    std::function<void(int)> m_onClose;
    std::string m_buffer;
};

class ScriptServer {
public:
    using Script = std::function<void(ScriptConnection&)>;
    explicit ScriptServer(Script script);
    ~ScriptServer();
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    int Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    int Accepted() const { return m_accepted.load(); }

private:
    void AcceptLoop();

    Script m_script;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::thread m_acceptThread;
    std::mutex m_lock;
    std::vector<std::thread> m_workers;
    std::vector<int> m_fds;
};
