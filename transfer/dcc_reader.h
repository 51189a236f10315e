#pragma once
// TDccReader: the thread of a DCC receive connection. It reads what arrives, acknowledges each
// piece at once and writes it to its place in the file while the acknowledgement travels, so a
// block's round trip waits neither for the main thread nor for the disk. The main thread hears
// of the progress, coalesced, and is the only one to touch the file once the thread has ended
// (everything acknowledged is written by then).
#include <QObject>
#include <QThread>

#include <cstdint>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class TDccReader : public QThread {
    Q_OBJECT
public:
    // Pieces from the connection fd are written to fileFd at position `received` onwards (nothing
    // beyond `size`). context lives on the main thread; the callbacks run there.
    // onProgress(written, failed) comes at most every 100 ms and once more when the peer pauses or
    // ends; failed means the file could not be written (the thread has ended). The thread ends by
    // itself once `size` is reached (the last acknowledgement goes out once the file is complete);
    // onEnd then does not come. onEnd: the peer closed the connection first.
    TDccReader(int fd, int fileFd, int64_t received, int64_t size, QObject* context,
               std::function<void(int64_t received, bool failed)> onProgress, std::function<void()> onEnd);
    ~TDccReader() override;

    // Tells the thread to end (it stops reading the connection) and does not wait; what was
    // acknowledged is written before it ends. The connection must stay open until wait() returns.
    void Terminate();

protected:
    void run() override;

private:
    void PostProgress(bool failed, bool always);

    int m_fd;
    int m_fileFd;
    int64_t m_size;
    QObject* m_context;
    std::function<void(int64_t, bool)> m_onProgress;
    std::function<void()> m_onEnd;
    std::atomic<bool> m_stop{false};
    std::shared_ptr<std::atomic<int64_t>> m_received = std::make_shared<std::atomic<int64_t>>(0);
    std::shared_ptr<std::atomic<bool>> m_progressPosted = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

// Connects to address:port within timeoutMs; the descriptor (non-blocking) or -1.
int ConnectWithTimeout(const std::string& address, int port, int timeoutMs);
