#pragma once
// TDccReader: reads a DCC receive connection and hands every piece to the main thread, waiting
// until the main thread has written and acknowledged it, so data is written in arrival order and
// only by the main thread. With WriteInto (before start) the thread itself acknowledges each
// piece as it arrives and writes the pieces, in order and in large runs, to their place in the
// file, so a block's round trip waits neither for the main thread nor for the disk; the main
// thread hears of the progress, coalesced, and is the only one to touch the file once the thread
// has ended (everything acknowledged is written by then).
#include <QByteArray>
#include <QObject>
#include <QThread>

#include <cstdint>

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

    // Before start(): pieces are written to fileFd at position `received` onwards (nothing beyond
    // `size`) and acknowledged on the thread; the last acknowledgement goes out once the file is
    // complete. onProgress(written, failed) runs on the main thread, at most every 20 ms and once
    // more when the peer pauses or ends; failed means the file could not be written (the thread
    // has ended). The thread ends by itself once `size` is reached; onEnd is then not called.
    void WriteInto(int fileFd, int64_t received, int64_t size,
                   std::function<void(int64_t received, bool failed)> onProgress);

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
    int m_fileFd = -1;
    int64_t m_size = 0;
    std::function<void(int64_t, bool)> m_onProgress;
    std::shared_ptr<std::atomic<int64_t>> m_received = std::make_shared<std::atomic<int64_t>>(0);
    std::shared_ptr<std::atomic<bool>> m_progressPosted = std::make_shared<std::atomic<bool>>(false);
    void RunWriting();
    void PostProgress(bool failed, bool always);
    std::shared_ptr<THandOff> m_handOff = std::make_shared<THandOff>();
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

// Connects to address:port within timeoutMs; the descriptor (non-blocking) or -1.
int ConnectWithTimeout(const std::string& address, int port, int timeoutMs);
