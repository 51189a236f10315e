#include "protocol/reader_thread.h"

#include "protocol/server_connection.h"

#include <QMetaObject>
#include <QPointer>

TServerReader::TServerReader(std::shared_ptr<TSocketChannel> channel,
                             const std::atomic<bool>& socksNegotiating, QObject* receiver,
                             std::function<void(const std::string&)> deliver, std::function<void()> closed)
    : m_channel(std::move(channel)), m_socksNegotiating(socksNegotiating), m_receiver(receiver),
      m_deliver(std::move(deliver)), m_closed(std::move(closed)) {}

TServerReader::~TServerReader() {
    Stop();
    wait();
}

void TServerReader::Stop() {
    m_stop.store(true);
    if (m_channel)
        m_channel->Shutdown();
}

void TServerReader::SyncLines(std::vector<std::string>& lines) {
    // Runs on the main thread; the reader waits until it returns.
    QMetaObject::invokeMethod(
        m_receiver,
        [this, &lines] {
            for (const std::string& line : lines) {
                if (m_stop.load())
                    return;
                try {
                    m_deliver(line);
                } catch (...) {
                    // A failure while handling one line drops that line only.
                }
            }
        },
        Qt::BlockingQueuedConnection);
}

void TServerReader::run() {
    TLineSplitter splitter;
    std::vector<std::string> lines;
    std::string buf;
    while (!m_stop.load()) {
        if (m_channel->IsShut())
            break;
        if (m_socksNegotiating.load()) {
            // The proxy exchange has not succeeded: nothing is read until the user disconnects.
            m_channel->WaitWake(1000);
            continue;
        }
        buf.clear();
        auto r = m_channel->Read(buf, -1);
        if (r == TSocketChannel::TReadResult::Data) {
            lines.clear();
            splitter.Feed(buf.data(), buf.size(), lines);
            std::erase_if(lines, [](const std::string& l) { return l.empty(); });
            if (!lines.empty() && !m_stop.load()) {
                FLine = lines.back();
                SyncLines(lines);
            }
            continue;
        }
        if (r == TSocketChannel::TReadResult::Woken || m_stop.load())
            break;
        // Closed, reset or failed under the reader: the main thread handles the disconnection.
        if (r == TSocketChannel::TReadResult::Closed || r == TSocketChannel::TReadResult::Error) {
            if (!m_stop.load()) {
                auto closed = m_closed;
                auto* self = this;
                QMetaObject::invokeMethod(
                    m_receiver,
                    [self, closed] {
                        if (!self->Stopped() && closed)
                            closed();
                    },
                    Qt::BlockingQueuedConnection);
            }
            break;
        }
    }
}
