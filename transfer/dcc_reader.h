#pragma once
// TDccReader: reads a DCC receive connection and hands every piece to the main thread, waiting
// until the main thread has written and acknowledged it, so data is written in arrival order and
// only by the main thread.
#include <QByteArray>
#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TDccReader : public QThread {
    Q_OBJECT
public:
    // context lives on the main thread; onData and onEnd run there.
    TDccReader(int fd, QObject* context, std::function<void(const QByteArray&)> onData,
               std::function<void()> onEnd);
    ~TDccReader() override;

    // Tells the thread to end; it does not wait.
    void Terminate();

    // The data of the last read.
    QByteArray Data;
    qint64 DataLength = 0;

protected:
    void run() override;

private:
    struct THandOff {
        std::mutex Mutex;
        std::condition_variable Done;
        bool Processed = false;
    };
    int m_fd;
    int m_wakeFd;
    QObject* m_context;
    std::function<void(const QByteArray&)> m_onData;
    std::function<void()> m_onEnd;
    std::atomic<bool> m_stop{false};
    std::shared_ptr<THandOff> m_handOff = std::make_shared<THandOff>();
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

// Connects to address:port within timeoutMs; the descriptor (non-blocking) or -1.
int ConnectWithTimeout(const std::string& address, int port, int timeoutMs);
