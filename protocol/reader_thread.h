#pragma once
// TServerReader: reads the server connection and hands what it read to the main thread by a blocking
// call, so lines are dispatched strictly in order, one at a time, and never while the previous
// call is still running. Lines that arrived together (or within 2 ms of a small read) are handed
// over in one call and dispatched one after the other there; after Stop() nothing more is
// dispatched.
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSocketChannel;

class TServerReader : public QThread {
    Q_OBJECT
public:
    // deliver runs on the main thread (receiver's thread) for each line, in order; closed runs
    // there once when the connection has ended under the reader.
    TServerReader(std::shared_ptr<TSocketChannel> channel, const std::atomic<bool>& socksNegotiating,
                  QObject* receiver, std::function<void(const std::string&)> deliver,
                  std::function<void()> closed);
    ~TServerReader() override;

    // Main thread: no line is dispatched after this returns; the thread ends soon after.
    void Stop();
    bool Stopped() const { return m_stop.load(); }

    // The last line read (for inspection; the hand-off passes lines directly).
    std::string FLine;

protected:
    void run() override;

private:
    void SyncLines(std::vector<std::string>& lines);

    std::shared_ptr<TSocketChannel> m_channel;
    const std::atomic<bool>& m_socksNegotiating;
    QObject* m_receiver;
    std::function<void(const std::string&)> m_deliver;
    std::function<void()> m_closed;
    std::atomic<bool> m_stop{false};
};
