#pragma once
// The listening side of a DCC send: a socket on the chosen address and port and one thread that
// accepts the peer and runs the transfer loop. The first block goes out at once, each further block
// after one 4-byte acknowledgement, and the connection closes when the size is reached. Everything
// the window shows is handed to the main thread as queued calls of the callbacks below; progress
// at most every 100 ms.
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct TSendJob {
    QString Path;
    int64_t Start = 0; // resume position
    int64_t Size = 0;  // the size offered
    int BlockSize = 2048;
};

class TDccServer : public QObject {
    Q_OBJECT
public:
    // bytesSent and percent are written by the transfer thread and read by the main thread.
    TDccServer(std::atomic<int64_t>& bytesSent, std::atomic<int>& percent);
    ~TDccServer() override;

    // Binds address:port and starts the thread. False when the socket cannot listen.
    bool Listen(const std::string& address, int port, const TSendJob& job);
    // Closes the listening socket and any connection and waits for the thread.
    void Stop();
    // Ends the running connection (its file is closed); the socket keeps listening.
    void DropConnection();
    bool Listening() const { return m_thread.joinable(); }
    // The port actually bound (useful when 0 was asked for).
    int BoundPort() const { return m_boundPort; }

    // Main-thread callbacks.
    std::function<void()> OnConnected;    // a peer connected and the file is open
    std::function<void()> OnProgress;     // bytes went out (coalesced)
    std::function<void()> OnComplete;     // the size was reached; connection and socket are closed
    std::function<void()> OnDisconnected; // the peer went away
    std::function<void()> OnFileError;    // the file could not be opened, positioned or read
    std::function<void()> OnError;        // the connection failed

    // Connections turned away because one was already running (for tests and the log).
    std::atomic<int> Refused{0};

private:
    enum class TEvent { Connected, Complete, Disconnected, FileError, Error };
    enum class TEnd { Complete, Ended };
    void Run(TSendJob job, int listenFd, int wakeFd, unsigned generation);
    // The lockstep on one accepted connection, until it completes or ends; closes dataFd.
    TEnd Serve(const TSendJob& job, int dataFd, int listenFd, unsigned generation);
    // Wakes a transfer waiting on its connection (the connection is shut down).
    void WakeConnection();
    void DropHandled();
    void Post(TEvent event, unsigned generation);
    void PostProgress(unsigned generation);

    std::atomic<int64_t>& m_bytesSent;
    std::atomic<int>& m_percent;
    std::thread m_thread;
    int m_wakeFd = -1;
    int m_boundPort = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_drop{false};
    std::mutex m_dropMutex;
    std::condition_variable m_dropDone;
    unsigned m_dropAsked = 0, m_dropHandled = 0;
    bool m_running = false; // guarded by m_dropMutex
    // The connection being served, so the main thread can wake it; guarded by m_connMutex.
    std::mutex m_connMutex;
    int m_dataFd = -1;
    std::atomic<bool> m_progressPosted{false};
    unsigned m_generation = 0;
};
